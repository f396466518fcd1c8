// Runner::Preview: the first rows of one scan with the runs' per-row steps
// (VerifyPlanned, CleanRow), without the run end: no report is written and
// no statement is executed; the sessions it reads on cannot change data.

#include <cstdio>

#include "engine/read_only_session.h"
#include "engine/rule_preview.h"
#include "engine/runner.h"

void Runner::Preview(int32_t kind, int32_t row_limit, RulePreview& out) {
  out = RulePreview();
  runOne = -1;
  reportFormat = 0;
  StartRun(nullptr, kind);
  lastTableRead_ = false;

  // The rule's SQL (its row filter, its lookup queries and what they call)
  // runs on sessions that cannot change data.
  CDB* scan = ScanSession();
  CDB* lookup = LookupDb();
  ReadOnlySession scanGuard(scan);
  ReadOnlySession lookupGuard(lookup != scan ? lookup : nullptr);
  conditions_.SetReadOnlyLookups(true);
  bool safe = true;
  for (const ReadOnlySession* g : {&scanGuard, &lookupGuard}) {
    const CDB* db = g->Session();
    if (db && db->Connected != 0 && !g->Active()) {
      out.errors.push_back("The preview reads nothing: the session cannot be made read-only (" +
                           db->LastError + ")");
      safe = false;
    }
  }

  std::vector<std::string> undecided;
  if (safe && !tables.empty() && BeginRunTable(0)) {
    out.tableRead = true;
    CDB& db = *main_;
    const std::string& table = tables[0];
    if (kind == 1) OrderPlanByColumn();
    int32_t row = 0;
    bool terminated = false;
    while (!terminated && rowsRead < row_limit && !Stopped() && FetchRow()) {
      ++row;
      // The report (never written) keeps the first rows reported.
      const bool reporting = report.RecordCount() < RulePreview::kShownRows;
      if (kind == 0) {
        ReadRow(1);
        for (PlannedRule& entry : plan) VerifyPlanned(entry, row, table, reporting);
        ++rowsRead;
      } else {
        ++rowsRead;
        ReadRow(0);
        terminated = CleanRow(row, reporting);
      }
    }
    // A fetch that failed is no end of the table: the preview says so.
    NoteBrokenScan(0);
    db.CloseCursor(0);
    LogUndecidedRules();
    AddScanTotals();
    for (const PlannedRule& entry : plan) {
      out.undecidedRows += entry.undecidedRows;
      if (entry.undecidedRows == 0) continue;
      char text[160];
      std::snprintf(text, sizeof text,
                    "%lld rows undecided: a pattern search stopped at a limit (%s)",
                    static_cast<long long>(entry.undecidedRows), SearchStatusName(entry.firstLimit));
      undecided.emplace_back(text);
    }
    if (!plan.empty()) out.keyNames = KeyColumnNames(*plan.front().rule);
  }
  ReleaseLookupSessions();
  conditions_.SetReadOnlyLookups(false);

  out.rowsRead = rowsRead;
  if (!outcome.ruleResults.empty()) {
    out.rowsChecked = outcome.ruleResults.front().rowsChecked;
    out.rowsReported = outcome.ruleResults.front().wrongRows;
  }
  for (size_t i = 0; i < report.RecordCount(); ++i) out.rows.push_back(report.Record(i));
  out.statementCount = static_cast<int64_t>(statements.size());
  for (size_t i = 0; i < statements.size() && i < RulePreview::kShownRows; ++i)
    out.statements.push_back(statements[i].text);
  for (std::string& line : FailureMessages(outcome)) out.errors.push_back(std::move(line));
  for (std::string& line : undecided) out.errors.push_back(std::move(line));
  // The statements were made to be looked at, never to run.
  statements.clear();
}
