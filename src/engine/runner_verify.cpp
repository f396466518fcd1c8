// The verification run, and the run end that both kinds of run share: the
// report, the statements of a cleaning run, the timing text and the final
// figures of the page.

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/log.h"
#include "common/silent_ui.h"
#include "common/settings.h"
#include "common/ui_services.h"
#include "engine/exec_page.h"
#include "engine/runner.h"
#include "engine/scan_records.h"
#include "engine/scan_workers.h"
#include "engine/statement_exec.h"
#include "engine/statement_review_host.h"
#include "project/rule_collection.h"

namespace {

// The progress interval a run starts with, in rows.
constexpr int32_t kFirstInterval = 100;

}  // namespace

bool Runner::Stopped() const {
  return host_.stopRequested && host_.stopRequested->load(std::memory_order_relaxed) != 0;
}

bool Runner::BeginRunTable(size_t i) {
  lastTableRead_ = PrepareTable(static_cast<int32_t>(i)) != 0;
  if (!lastTableRead_) return false;
  progressTable_ = i;
  ReportProgress(ProgressStep::kBegun);
  reportKeysSet_ = false;
  LogKeyFallbacks();
  PrepareRuleTexts();
  return true;
}

void Runner::PrepareRuleTexts() {
  ruleTexts_.resize(plan.size());
  for (size_t k = 0; k < plan.size(); ++k) {
    const Rule& r = *plan[k].rule;
    ruleTexts_[k] = r.note.empty() ? r.Describe() : r.note;
  }
}

void Runner::SetReportKeys(const Rule& rule) {
  const std::string& names = KeyColumnNames(rule);
  if (reportKeysSet_ && names == reportKeys_) return;
  ReportKeyColumns(names);
  reportKeys_ = names;
  reportKeysSet_ = true;
}

void Runner::LogUndecidedRules() {
  if (deferUndecided_) return;
  for (size_t k = 0; k < plan.size(); ++k) {
    const PlannedRule& entry = plan[k];
    if (entry.undecidedRows == 0) continue;
    const Rule& r = *entry.rule;
    LogUndecidedRule(entry.undecidedRows, entry.firstLimit,
                     ruleTexts_[k] + " on " + r.table + "." + r.column);
  }
}

void Runner::LogUndecidedRule(int64_t rows, SearchStatus first, const std::string& context) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Undecided rows: %lld (a pattern search stopped at a limit, first: %s)",
                static_cast<long long>(rows), SearchStatusName(first));
  theLog.Bug(text, context.c_str(), "Runner", __LINE__);
}

void Runner::MakeAppliedRule(const PlannedRule& entry) {
  const size_t k = static_cast<size_t>(&entry - plan.data());
  appliedRuleText.assign(ruleTexts_[k]);
  if (conditions_.Compared() == 1) {
    appliedRuleText += " (";
    appliedRuleText += conditions_.ComparisonValue();
    appliedRuleText += ')';
  }
}

bool Runner::ShowsProgress() const { return !ConsoleMode() || host_.tableProgress; }

void Runner::ReportProgress(ProgressStep step) {
  RunProgress* displays[2];
  size_t count = 0;
  if (page && !ConsoleMode()) {
    pageProgress_.SetPage(page);
    displays[count++] = &pageProgress_;
  }
  if (host_.tableProgress && progressTable_ < tables.size()) displays[count++] = &consoleProgress_;
  if (count == 0) return;
  ScanProgress p;
  p.kind = runKind;
  if (progressTable_ < tables.size()) p.table = tables[progressTable_];
  p.pageLine = progressItem;
  p.rowsRead = rowsRead;
  p.rowsTotal = rowCount;
  p.checks = checks;
  p.hits = hits;
  for (size_t k = 0; k < count; ++k) {
    switch (step) {
      case ProgressStep::kBegun:
        displays[k]->ScanBegun(p);
        break;
      case ProgressStep::kRead:
        displays[k]->ScanRead(p);
        break;
      case ProgressStep::kEnded:
        displays[k]->ScanEnded(p);
        break;
    }
  }
}

void Runner::ShowProgress(int32_t& interval) {
  timer.Stop();
  double rate = 0;
  timer.PerSecond(rowsRead, &rate);
  // Refresh about once a second on fast scans (the window), about ten times
  // a second on the console: the interval grows to the rows read in that
  // time.
  if (ConsoleMode()) rate /= 10;
  if (rate > interval) interval = rate >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
  ReportProgress(ProgressStep::kRead);
  Pump();
}

int32_t Runner::RunVerification(ExecutionPage* run_page, int32_t run_one, int32_t format,
                                const std::string& report_file) {
  runOne = run_one;
  reportFormat = format;
  StartRun(run_page, 0);
  // A verification report is written once, at the end: its records go out
  // as they are found, so that memory stays flat however many there are.
  // They spill beside the report, onto the disk that is to hold it (not a
  // temporary folder that may live in memory).
  if (!report_file.empty()) {
    const std::filesystem::path folder =
        std::filesystem::path(DateAndTimeMacros(report_file, "", "")).parent_path();
    report.SetSpillFolder(folder.empty() ? std::string(".") : folder.string());
  }
  report.StreamRecords(0);
  RunScans(!report_file.empty());
  FinishRun(run_page, 0, report_file);
  return 0;
}

bool Runner::RunScan(size_t i, bool reporting, int32_t& interval) {
  if (i >= tables.size()) return false;
  if (runKind == 1) {
    if (i < scanEnded_.size() && scanEnded_[i]) return false;
    CleanScan(i, reporting, interval);
  } else {
    VerifyScan(i, reporting, interval);
  }
  return true;
}

void Runner::RunScans(bool reporting) {
  lastTableRead_ = false;
  scanEnded_.assign(tables.size(), 0);
  LogDivert divert(&runLog_);
  runLog_.BeginRun();
  if (jobs > 1 && host_.workerSession && !tables.empty()) {
    ScanWorkers workers(*this, jobs);
    if (workers.Run(reporting)) return;
  }
  int32_t interval = kFirstInterval;
  for (size_t i = 0; i < tables.size() && !Stopped(); ++i) RunScan(i, reporting, interval);
}

void Runner::VerifyScan(size_t i, bool reporting, int32_t& interval) {
  if (!BeginRunTable(i)) return;
  const bool progress = ShowsProgress();
  CDB& db = *main_;
  const std::string& table = tables[i];
  int32_t row = 0;
  while (!Stopped() && FetchRow()) {
    ++row;
    ReadRow(1);
    for (PlannedRule& entry : plan) {
      if (Stopped()) break;
      VerifyPlanned(entry, row, table, reporting);
    }
    if (progress && rowsRead % interval == 0) ShowProgress(interval);
    ++rowsRead;
  }
  NoteBrokenScan(static_cast<int32_t>(i));
  db.CloseCursor(0);
  // The progress updates come every `interval` rows: the table's line gets
  // its final figures once its scan has ended.
  ReportProgress(ProgressStep::kEnded);
  LogUndecidedRules();
  AddScanTotals();
}

void Runner::ReportKeyColumns(std::string_view keys) {
  if (capture_)
    capture_->SetKeyColumns(keys);
  else
    reportOut_->SetKeyColumns(keys);
}

void Runner::ReportRecordRule(uint32_t index) {
  if (capture_)
    capture_->SetRecordRule(index);
  else
    reportOut_->SetRecordRule(index);
}

void Runner::ReportRecord(uint32_t row, std::string_view table, std::string_view column,
                          std::string_view value, std::string_view newValue,
                          std::string_view appliedRule, std::string_view where,
                          std::string_view keyValues, bool valueNull, bool newValueNull) {
  if (capture_) {
    capture_->AddRecord(row, table, column, value, newValue, appliedRule, where, keyValues,
                        valueNull, newValueNull);
    if (captureFull_ && capture_->HeldBytes() > captureLimit_) captureFull_();
  } else
    reportOut_->AddRecord(row + reportRowOffset_, table, column, value, newValue, appliedRule,
                          where, keyValues, valueNull, newValueNull);
}

size_t Runner::ReportedCount() const {
  return capture_ ? capture_->RecordCount() : reportOut_->RecordCount();
}

void Runner::VerifyPlanned(PlannedRule& entry, int32_t row, const std::string& table,
                           bool reporting) {
  // A rule whose column is not in the result does nothing.
  if (entry.column < 0) return;
  const int32_t held = CheckPlanned(entry);
  // A wrong row is counted in `hits`; an undecided one is not wrong (its
  // count is logged per rule), but it is reported, its applied rule saying
  // that nothing was decided.
  if (held == 0) {
    ++hits;
    ++entry.hits;
    NoteWrongValue(entry);
  }
  if (reporting && (held == 0 || held == kUndecided)) {
    const Rule& r = *entry.rule;
    const size_t c = static_cast<size_t>(entry.column);
    SetReportKeys(r);
    ReportRecordRule(static_cast<uint32_t>(entry.result));
    // A record the report will only count needs no texts.
    if (!capture_ && reportOut_->CountUnlisted(table, r.where)) {
      ++checks;
      return;
    }
    MakeAppliedRule(entry);
    if (held == kUndecided) appliedRuleText.insert(0, UndecidedText() + ": ");
    ReportRecord(static_cast<uint32_t>(row), table, r.column,
                 rowNull[c] ? std::string_view("NULL") : std::string_view(rowValues[c]), "",
                 appliedRuleText, r.where, MakeKeyValues(r), rowNull[c] != 0);
  }
  ++checks;
}

void Runner::AddScanTotals() {
  outcome.rowsRead += rowsRead;
  outcome.wrongRows += hits;
  for (const PlannedRule& entry : plan) {
    if (entry.hits > 0) ++outcome.rulesWithHits;
    if (entry.result >= outcome.ruleResults.size()) continue;
    RuleResult& result = outcome.ruleResults[entry.result];
    result.rowsChecked += entry.checks;
    result.wrongRows += entry.hits;
  }
}

void Runner::NoteWrongValue(const PlannedRule& entry) {
  if (entry.result >= outcome.ruleResults.size() || entry.column < 0) return;
  std::vector<std::string>& values = outcome.ruleResults[entry.result].firstWrongValues;
  if (values.size() >= RuleResult::kFirstWrongValues) return;
  const size_t c = static_cast<size_t>(entry.column);
  values.emplace_back(rowNull[c] ? std::string_view("NULL") : std::string_view(rowValues[c]));
}

std::vector<ReportRule> Runner::SummaryRules() const {
  std::vector<ReportRule> rules;
  rules.reserve(outcome.ruleResults.size());
  for (const RuleResult& result : outcome.ruleResults) {
    ReportRule& r = rules.emplace_back();
    r.number = result.number;
    r.table = result.table;
    r.column = result.column;
    r.description = result.description;
    r.rowsChecked = result.rowsChecked;
    r.wrongRows = result.wrongRows;
    if (const RuleFailure* f = outcome.FailureOf(result.number)) {
      r.couldNotRun = true;
      r.failure = FailureReason(*f);
    }
  }
  return rules;
}

void Runner::FinishRun(ExecutionPage* run_page, int32_t kind, const std::string& report_file) {
  const bool console = ConsoleMode();
  outcome.stopped = Stopped();
  if (kind == 1) outcome.statementsMade = static_cast<int64_t>(statements.size());
  if (!Stopped()) {
    bool written = true;
    if (!report_file.empty()) {
      // Every record carries the key names of its rule (SetReportKeys), so
      // the writer's text for records without any is not used.
      reportName = DateAndTimeMacros(report_file, "", "");
      outcome.reportAsked = true;
      outcome.reportPath = reportName;
      std::vector<std::string> failed;
      for (const RuleFailure& f : outcome.failures)
        failed.push_back("rule " + std::to_string(f.number) + " on " + f.table + "." + f.column +
                         ": " + FailureReason(f));
      report.SetFailedRules(std::move(failed));
      // The summary of a verification report comes from the run's per-rule
      // counters, complete whatever the report lists.
      if (kind == 0) report.SetRules(SummaryRules());
      written = report.WriteExecutionReport(reportName, "", kind) == ReportStatus::kWritten;
      outcome.reportWritten = written;
      if (!written) outcome.reportError = report.LastError();
    }
    if (kind == 1) {
      // The window keeps its way: the statements go to the review whatever
      // became of the report.
      if (written || !console) {
        ExecuteRunStatements(run_page);
      } else if (!statements.empty()) {
        // The report is the only record of the old values: without it no
        // statement of a console run runs.
        outcome.executionSkipped = true;
        theLog.Bug("The statements were not executed: the cleaning report was not written",
                   reportName.c_str(), "Runner", __LINE__);
      }
    }
  }

  timer.Stop();
  const double seconds = timer.Seconds();
  // The count is the rows read in the last table; the texts say "rules".
  char text[96];
  std::snprintf(text, sizeof text, "Project executed: %5.2f seconds, %d rules", seconds, rowsRead);
  std::string timing = text;
  if (seconds > 0.1) timing += " or " + timer.PerSecond(rowsRead) + " rules per second.";
  theLog.Bug(timing.c_str(), nullptr, nullptr, 0);

  // A last table that could not be read keeps its line as it stands.
  if (!console && run_page && (lastTableRead_ || Stopped())) {
    if (lastTableRead_) {
      run_page->SetText(progressItem, 2, std::to_string(rowsRead));
      run_page->SetText(progressItem, 3, std::to_string(checks));
    }
    run_page->SetText(progressItem, 4, Stopped() ? std::string("Cancelled") : std::to_string(hits));
  }

  // Only the report this run wrote: a file of its name may be left from an
  // earlier run.
  if (!Stopped() && !console && !report_file.empty() && outcome.reportWritten && host_.settings &&
      host_.settings->getInt("OpenReport") != 0 && host_.ui) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(reportName, ec)) host_.ui->OpenWithDefaultApp(reportName);
  }
}

void Runner::ExecuteRunStatements(ExecutionPage* run_page) {
  CDB* db = ScanSession();
  if (!db) {
    if (!statements.empty())
      theLog.Bug("The statements were not executed: no database session",
                 "Runner::FinishRun", "Runner", __LINE__);
    return;
  }
  ExecOptions options;
  options.allOrNothing =
      allOrNothing != 0 || (host_.settings && host_.settings->getInt("AllOrNothing") != 0);
  options.stop = host_.stopRequested;
  if (ConsoleMode()) {
    // Each refusal is logged; the console run tells the outcome once.
    SilentUi silent;
    const ExecCounts counts =
        ExecuteStatements(*db, statements, nullptr, silent, "Runner", {}, options);
    RecordExecution(counts);
    return;
  }
  if (!host_.reviewer) {
    if (!statements.empty())
      theLog.Bug("The statements were not executed: nothing to review them with",
                 "Runner::FinishRun", "Runner", __LINE__);
    return;
  }
  // The reviewer only asks; the run executes what was left checked, so the
  // outcome and the report record a reviewed execution as a console one.
  StatementReview review(statements);
  if (host_.reviewer->ChooseStatements(review, run_page) != ReviewChoice::kExecute) return;
  StatementReviewHost& reviewer = *host_.reviewer;
  const ExecCounts counts = ExecuteStatements(
      *db, statements, &review.Checks(), reviewer.ExecutionUi(), "ShowAndExec",
      [&](int32_t index, const ExecCounts& before) {
        reviewer.ExecutionProgress(ExecStatusText(index, before.ok, before.rejected), index + 1);
      },
      options);
  RecordExecution(counts);
  reviewer.ExecutionDone(counts);
}

void Runner::RecordExecution(const ExecCounts& counts) {
  outcome.executed = counts.ok;
  outcome.refused = static_cast<int64_t>(counts.refused.size());
  outcome.firstRefusal = counts.firstRefusal;
  outcome.rolledBack = counts.rolledBack;
  if (counts.stopped) outcome.stopped = true;
  if (counts.rolledBack) {
    theLog.Bug("The execution was rolled back: nothing was changed", nullptr, "Runner", __LINE__);
  }
  if (reportName.empty() || !outcome.reportWritten) return;
  // The report, written before the execution, is completed with what the
  // execution did: it must not claim changes that did not happen.
  for (size_t k = 0; k < counts.refused.size(); ++k) {
    const int64_t record = statements[counts.refused[k]].record;
    if (record >= 0 && static_cast<size_t>(record) < report.RecordCount())
      report.MarkRecord(static_cast<size_t>(record),
                        "Not changed, the statement was refused (" + counts.refusals[k] + ")");
  }
  std::string text;
  if (counts.rolledBack) {
    text = "Rolled back: nothing was changed";
    if (counts.stopped) text += " (the run was interrupted)";
  } else {
    text = "Statements: " + std::to_string(counts.ok) + " executed, " +
           std::to_string(counts.refused.size()) + " refused";
    if (counts.stopped) text += "; the run was interrupted before the rest";
  }
  report.SetOutcome(text, counts.rolledBack);
  const bool written = report.WriteExecutionReport(reportName, "", 1) == ReportStatus::kWritten;
  if (!written) {
    outcome.reportWritten = false;
    outcome.reportError = report.LastError();
  }
}
