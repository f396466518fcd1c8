/*
 * Builds the one-line result of a console run by appending parts to a single string, from counts
 * that RunOutcome already holds. Row, rule and statement counts go through GroupedNumber, and the
 * time goes through Seconds. The run's kind decides the wording and whether a statement part
 * appears.
 */
#include "app/console_summary_line.h"

#include <charconv>
#include <vector>

namespace {

// "1 rule", "2 rules": the count grouped, the noun in the plural unless 1.
std::string Count(int64_t n, const char* singular, const char* plural) {
  return GroupedNumber(n) + " " + (n == 1 ? singular : plural);
}

std::string Seconds(double seconds) {
  // Written as a negated test so that NaN, which fails every comparison, becomes 0 along with
  // negative times.
  if (!(seconds >= 0)) seconds = 0;
  char text[32];
  // to_chars never looks at the locale.
  const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
  return std::string(text, end.ec == std::errc() ? end.ptr : text) + " s";
}

}  // namespace

// Digits are collected lowest first and then read backwards. For 1234567 the buffer gets 7 6 5 , 4
// 3 2 , 1 and comes out as 1,234,567. The longest magnitude has 19 digits and 6 commas, so 32
// characters suffice.
std::string GroupedNumber(int64_t n) {
  // The magnitude as unsigned, so that the smallest int64_t has one too.
  uint64_t m = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char digits[32];
  int len = 0;
  do {
    // A comma takes a slot too, so groups repeat every four positions: commas land at 3, 7, 11.
    if (len % 4 == 3) digits[len++] = ',';
    digits[len++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  std::string out = n < 0 ? "-" : "";
  while (len > 0) out += digits[--len];
  return out;
}

std::string SummaryLine(const RunOutcome& o, double seconds) {
  const bool cleaning = o.kind == 1;
  std::string line = std::string(RunKindName(o.kind)) + ": " + Count(o.rules, "rule", "rules") + ", " +
                     Count(o.rowsRead, "row", "rows") + ", " +
                     (cleaning ? Count(o.wrongRows, "change", "changes")
                               : Count(o.wrongRows, "wrong value", "wrong values")) +
                     " in " + Count(o.rulesWithHits, "rule", "rules") + ", ";
  // A rollback outranks skipped execution, and a run that made no statements ends at "0
  // statements" without a colon part.
  if (cleaning) {
    line += Count(o.statementsMade, "statement", "statements");
    if (o.rolledBack)
      line += ": rolled back, nothing was changed";
    else if (o.executionSkipped)
      line += ": not executed";
    else if (o.statementsMade > 0)
      line += ": " + GroupedNumber(o.executed) + " executed, " + GroupedNumber(o.refused) + " refused";
    line += ", ";
  }
  const int64_t errors = static_cast<int64_t>(FailureMessages(o).size());
  line += Count(errors, "error", "errors") + ", ";
  if (o.stopped) line += "stopped, ";
  line += Seconds(seconds);
  if (o.reportWritten)
    line += "; report " + o.reportPath;
  else if (o.reportAsked)
    line += "; report not written";
  return line;
}
