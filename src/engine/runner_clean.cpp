// The cleaning run: the rules whose condition holds perform their actions on
// the current row's new values, and every change becomes a statement in
// `statements`, executed at the run end.

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "engine/exec_page.h"
#include "engine/runner.h"
#include "engine/statement_gen.h"
#include "project/rule_collection.h"

namespace {

// The new-NULL flag of a column that a "set NULL" made NULL (1 is a column
// read as NULL). It stays in force for the rest of the row.
constexpr int32_t kSetNullByRule = 2;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimRight(std::string_view t) {
  while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
  return t;
}

std::string_view TrimLeft(std::string_view t) {
  while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
  return t;
}

// `text` with every "%VALUE%" replaced by `value` (nothing put in is looked
// at again).
void ReplaceValueMarker(std::string_view text, std::string_view value, std::string& out) {
  static constexpr std::string_view kMarker = "%VALUE%";
  out.clear();
  size_t from = 0;
  for (size_t at = text.find(kMarker); at != std::string_view::npos;
       at = text.find(kMarker, from)) {
    out.append(text.substr(from, at - from));
    out.append(value);
    from = at + kMarker.size();
  }
  out.append(text.substr(from));
}

}  // namespace

int32_t Runner::RunCleaning(ExecutionPage* run_page, int32_t run_one, int32_t format,
                            const std::string& report_file) {
  runOne = run_one;
  reportFormat = format;
  StartRun(run_page, 1);
  RunScans(!report_file.empty());
  FinishRun(run_page, 1, report_file);
  return 0;
}

void Runner::CleanScan(size_t i, bool reporting, int32_t& interval) {
  if (!BeginRunTable(i)) return;
  const bool progress = ShowsProgress();
  OrderPlanByColumn();
  CDB& db = *main_;
  int32_t row = 0;
  bool terminated = false;
  while (!terminated && !Stopped() && FetchRow()) {
    ++row;
    ++rowsRead;
    ReadRow(0);
    terminated = CleanRow(row, reporting);
    if (terminated) {
      // The table's cleaning ends with this rule: the rest of this scan,
      // and every later scan of the table (rules with different row filters
      // scan it apart; the workers keep a table's scans together).
      for (size_t j = i + 1; j < tables.size(); ++j)
        if (tables[j] == tables[i] && j < scanEnded_.size()) scanEnded_[j] = 1;
    }
    if (!terminated && progress && rowsRead % interval == 0) ShowProgress(interval);
  }
  NoteBrokenScan(static_cast<int32_t>(i));
  db.CloseCursor(0);
  // The progress updates come every `interval` rows: the table's line gets
  // its final figures once its scan has ended.
  ReportProgress(ProgressStep::kEnded);
  LogUndecidedRules();
  AddScanTotals();
}

void Runner::OrderPlanByColumn() {
  // The rules are taken column by column, in the order of the columns, and
  // per column in the order of the rule list.
  columnOrder_.clear();
  for (size_t k = 0; k < plan.size(); ++k)
    if (plan[k].column >= 0) columnOrder_.push_back(k);
  std::stable_sort(columnOrder_.begin(), columnOrder_.end(),
                   [&](size_t a, size_t b) { return plan[a].column < plan[b].column; });
}

bool Runner::CleanRow(int32_t row, bool reporting) {
  for (size_t k : columnOrder_) {
    if (Stopped()) break;
    PlannedRule& entry = plan[k];
    ++checks;
    const int32_t held = CheckPlanned(entry);
    if (held == 0) continue;
    if (held == kUndecided) {
      // No action on a row the condition could not decide.
      if (reporting) ReportUndecided(entry, row);
      continue;
    }
    // The value as read, before the action changes the row's new values.
    NoteWrongValue(entry);
    PerformAction(entry, reporting, row);
    ++entry.hits;
    // A rule with `terminate` ends the row's cleaning and the table's.
    if (entry.rule->terminate == 1) return true;
  }
  return false;
}

void Runner::PerformAction(const PlannedRule& entry, bool reporting, int32_t row) {
  const Rule& r = *entry.rule;
  const size_t c = static_cast<size_t>(entry.column);
  const std::string_view read = rowValues[c];
  const bool wasNull = rowNull[c] != 0;
  const std::string_view valueText = wasNull ? std::string_view("NULL") : read;
  const std::string& table = tableFullName;
  const size_t firstStatement = statements.size();

  // The action text: the parameter with "%VALUE%" replaced by the value as
  // read. A custom statement places the value as SQL data instead (below).
  if (r.Action != kActCustomSql) ReplaceValueMarker(r.ActParams, valueText, actionText_);

  bool update = true;
  std::string_view customStatement;
  switch (r.Action) {
    case kActReplaceValue:
      newValues[c].assign(actionText_);
      // The column gets a value of its own, also when it was read as NULL,
      // unless a "set NULL" of the same row is in force.
      if (newNull[c] != kSetNullByRule) newNull[c] = 0;
      ++hits;
      break;
    case kActSetNull:
      newNull[c] = kSetNullByRule;
      ++hits;
      break;
    case kActDoNothing:
      update = false;
      break;
    case kActReplaceFirst:
    case kActReplaceAll:
      // A NULL holds no text to replace in: it stays NULL.
      if (!wasNull)
        hits += ReplaceSubstring(newValues[c], read, r.value, actionText_,
                                 r.Action == kActReplaceAll ? 1 : 0);
      KeepReadNull(c);
      break;
    case kActDeleteRow:
      MakeDelete(table);
      update = false;
      ++hits;
      break;
    case kActCustomSql: {
      // "%WHERE%" is the current row's where text, "%VALUE%" its value; both
      // go in as SQL data wherever the user's text puts them.
      const bool wantsWhere = r.ActParams.find("%WHERE%") != std::string::npos;
      where_.clear();
      if (wantsWhere) {
        where_ = " where ";
        AppendWhere(where_);
      }
      TemplateSlot slots[2];
      slots[0].marker = "%VALUE%";
      slots[0].text = read;
      slots[0].isNull = wasNull;
      slots[1].marker = "%WHERE%";
      slots[1].text = where_;
      slots[1].isSql = true;
      if (FillSqlTemplate(r.ActParams, slots, 2, Dialect(), statement_)) {
        // The user's statement runs as its text.
        statements.emplace_back().text = statement_;
        // statement_ keeps the text: MakeUpdate builds in a buffer of its own.
        customStatement = statement_;
        ++hits;
      } else {
        theLog.Bug("The custom SQL statement was not made: a value cannot be placed safely",
                   r.ActParams.c_str(), "Runner", __LINE__);
      }
      break;
    }
    case kActTrimRight:
      newValues[c].assign(TrimRight(read));
      KeepReadNull(c);
      ++hits;
      break;
    case kActTrimLeft:
      newValues[c].assign(TrimLeft(read));
      KeepReadNull(c);
      ++hits;
      break;
    case kActTrimBoth:
      newValues[c].assign(TrimLeft(TrimRight(read)));
      KeepReadNull(c);
      ++hits;
      break;
    case kActWriteLog:
      theLog.Bug(actionText_.c_str(), nullptr, nullptr, 0);
      update = false;
      ++hits;
      break;
    default:
      // An unknown action changes nothing; the column's update is still made.
      break;
  }
  if (update) MakeUpdate(table, static_cast<int32_t>(c));

  if (!reporting) return;
  MakeAppliedRule(entry);
  std::string_view newValue;
  bool newValueNull = false;
  if (r.Action == kActDeleteRow) {
    newValue = "The row will be removed from the table.";
  } else if (r.Action == kActCustomSql) {
    actionText_ = "The value will be assigned to: ";
    actionText_.append(customStatement);
    newValue = actionText_;
  } else {
    newValueNull = newNull[c] != 0;
    newValue = newValueNull ? std::string_view("NULL") : std::string_view(newValues[c]);
  }
  SetReportKeys(r);
  ReportRecord(static_cast<uint32_t>(row), r.table, r.column,
               wasNull ? std::string_view("NULL") : read, newValue, appliedRuleText, r.where,
               MakeKeyValues(r), wasNull, newValueNull);
  // The statements of this action belong to its record: a refusal marks it.
  for (size_t s = firstStatement; s < statements.size(); ++s)
    statements[s].record = static_cast<int64_t>(ReportedCount() - 1);
}

void Runner::KeepReadNull(size_t c) {
  // The value as read decides, not what an earlier rule of the row made of
  // it (a replace-to gives a NULL a value; a trim after it works on the NULL
  // again). A "set NULL" of the row stays in force.
  if (newNull[c] != kSetNullByRule) newNull[c] = rowNull[c] != 0 ? 1 : 0;
}

void Runner::ReportUndecided(const PlannedRule& entry, int32_t row) {
  const Rule& r = *entry.rule;
  const size_t c = static_cast<size_t>(entry.column);
  MakeAppliedRule(entry);
  actionText_ = UndecidedText();
  actionText_ += ": no action.";
  SetReportKeys(r);
  ReportRecord(static_cast<uint32_t>(row), r.table, r.column,
               rowNull[c] ? std::string_view("NULL") : std::string_view(rowValues[c]),
               actionText_, appliedRuleText, r.where, MakeKeyValues(r), rowNull[c] != 0);
}
