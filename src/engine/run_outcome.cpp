/*
 * Judges what a run ended with and puts it into words. FailureMessages gathers failures that share
 * a cause into one line each, built from the subject, the rule list and the reason, and then adds
 * the report and execution lines. FailureReason words a single failure and also supplies the tail
 * of the lines that start with the rules. The functions only read the outcome and keep no state
 * between calls.
 */
#include "engine/run_outcome.h"

#include <cstddef>

bool RunOutcome::Failed() const {
  // A stopped run does not fail for that alone, and a missing report counts only when one was
  // asked for.
  return !connectionError.empty() || !failures.empty() || (reportAsked && !reportWritten) ||
         refused > 0 || rolledBack || executionSkipped;
}

const RuleFailure* RunOutcome::FailureOf(int32_t number) const {
  for (const RuleFailure& f : failures)
    if (f.number == number) return &f;
  return nullptr;
}

const char* RunKindName(int32_t kind) { return kind == 1 ? "cleaning" : "verification"; }

namespace {

// An empty reason adds no colon, so the line ends with the text itself.
std::string WithReason(std::string text, const std::string& reason) {
  if (!reason.empty()) text += ": " + reason;
  return text;
}

// The part of a message that a group of rules shares.
std::string Subject(const RuleFailure& f) {
  // Without a default, a compiler can warn about a cause that has no case; the return after the
  // switch serves values outside the enum.
  switch (f.cause) {
    case RuleFailureCause::kTableNotFound:
      return "table '" + f.table + "' not found";
    case RuleFailureCause::kTableUnreadable:
      return "table '" + f.table + "' could not be read";
    case RuleFailureCause::kColumnNotFound:
      return "column '" + f.column + "' not found in table '" + f.table + "'";
    case RuleFailureCause::kRowFilter:
      return "the row filter failed";
    case RuleFailureCause::kFilterRefused:
      return "the row filter was refused (it holds a statement separator ';' outside literals "
             "and comments)";
    case RuleFailureCause::kFormula:
      return "formula error";
    case RuleFailureCause::kLookup:
      return "the lookup query failed";
    case RuleFailureCause::kDateValue:
      return "a compared value is not a date in the session's date format";
    case RuleFailureCause::kScanBroken:
      return "table '" + f.table + "' was not read to its end";
  }
  return "the rule could not run";
}

// Causes whose message names the table or column first and the rules after.
bool NamesObjectFirst(RuleFailureCause cause) {
  return cause == RuleFailureCause::kTableNotFound || cause == RuleFailureCause::kTableUnreadable ||
         cause == RuleFailureCause::kColumnNotFound || cause == RuleFailureCause::kScanBroken;
}

// One number gives "rule 5", several give "rules 3, 4". An empty list would give a bare "rules ",
// but the caller passes at least one number.
std::string RuleList(const std::vector<int32_t>& numbers) {
  std::string text = numbers.size() == 1 ? "rule " : "rules ";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

}  // namespace

std::string FailureReason(const RuleFailure& f) {
  // "formula error 80: TEXT": the reason starts with the evaluator's code.
  if (f.cause == RuleFailureCause::kFormula)
    return f.reason.empty() ? std::string("formula error") : "formula error " + f.reason;
  return WithReason(Subject(f), f.reason);
}

std::vector<std::string> FailureMessages(const RunOutcome& outcome) {
  std::vector<std::string> lines;
  if (!outcome.connectionError.empty())
    lines.push_back("cannot connect to the database: " + outcome.connectionError);

  // Group the rules by cause, table, column (where the cause names it) and
  // reason, in the order first found.
  std::vector<bool> done(outcome.failures.size(), false);
  // Failures of rules 3 (carz missing), 5 (another cause) and 4 (carz missing, same reason) give
  // the line for rules 3, 4 first, then the one for rule 5. The inner scan starts at i, so a group
  // holds at least its own first failure.
  for (size_t i = 0; i < outcome.failures.size(); ++i) {
    if (done[i]) continue;
    const RuleFailure& f = outcome.failures[i];
    std::vector<int32_t> numbers;
    for (size_t j = i; j < outcome.failures.size(); ++j) {
      const RuleFailure& g = outcome.failures[j];
      // The table counts even where the message does not name it: one filter error on two tables
      // gives two lines.
      if (done[j] || g.cause != f.cause || g.table != f.table || g.reason != f.reason) continue;
      // For other causes the column is ignored, so one formula error on several columns of a table
      // stays one line.
      if (f.cause == RuleFailureCause::kColumnNotFound && g.column != f.column) continue;
      done[j] = true;
      numbers.push_back(g.number);
    }
    if (NamesObjectFirst(f.cause)) {
      // FailureReason would put the reason before the rule list, so the line is assembled from
      // Subject here.
      lines.push_back(WithReason(Subject(f) + " (" + RuleList(numbers) + ")", f.reason));
    } else {
      lines.push_back(RuleList(numbers) + ": " + FailureReason(f));
    }
  }

  if (outcome.reportAsked && !outcome.reportWritten)
    lines.push_back(WithReason("the report cannot be written: " + outcome.reportPath,
                               outcome.reportError));
  if (outcome.executionSkipped)
    lines.push_back("nothing was executed: the cleaning report is the only record of the old "
                    "values and it was not written");
  if (outcome.refused > 0)
    lines.push_back(std::to_string(outcome.refused) +
                    (outcome.refused == 1 ? " statement was refused" : " statements were refused") +
                    (outcome.firstRefusal.empty() ? std::string() : ", the first: " + outcome.firstRefusal));
  if (outcome.rolledBack) lines.push_back("the execution was rolled back: nothing was changed");
  return lines;
}
