#pragma once
// The preview of the rule editors: the rule as it stands in the editor, run
// over the first rows of its table (with its row filter) by the engine's own
// row source, conditions and actions, changing nothing.
//
// A verification rule is decided on each row, as a verification run decides
// it; a cleaning rule performs its action on the row's new values and makes
// its statements, as a cleaning run does, but the statements are never
// executed and no report is written. The counts are those a one-rule run over
// the same rows would give: rows checked (the rows the rule was decided on)
// and rows reported (verification: found wrong; cleaning: acted on). The
// first rows reported are kept with their key values, value as read and
// (cleaning) new value, as a report would list them.
//
// What the preview reads: a count and a "select *" of the table on the main
// session (statement 0), of which it fetches at most the row limit and then
// closes the scan, and the lookup queries of the rule as a run runs them.
// Every session it reads on (main, lookup, the rule's own connection) is
// read-only meanwhile (engine/read_only_session.h): a row filter or lookup
// query that would write fails with the database's message, and the preview
// reads nothing when a session cannot be made read-only. What cannot
// run (a table, column or row filter that cannot be read, a formula that does
// not evaluate, a lookup query that fails, a pattern search stopped at a
// limit) comes back as error texts; the preview never shows a message box.
//
// Not thread-safe; runs on the caller's thread.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runner.h"
#include "reports/report_record.h"

struct Rule;

struct RulePreview {
  static constexpr int32_t kRowLimit = 1000;  // rows read at most
  static constexpr size_t kShownRows = 20;    // reported rows kept at most

  int32_t rowsRead = 0;       // rows fetched from the table
  int64_t rowsChecked = 0;    // rows the rule was decided on
  int64_t rowsReported = 0;   // found wrong (verification) / acted on (cleaning)
  int64_t undecidedRows = 0;  // a pattern search could not decide
  bool tableRead = false;     // the table's rows could be read
  // The key column names of the rows (the rule's Key, or the primary key).
  std::string keyNames;
  // The first reported rows, as report records (undecided rows included,
  // their applied rule saying so).
  std::vector<ReportRecord> rows;
  // Cleaning: the review texts of the statements the rows would get, the
  // first kShownRows of them, and their number.
  std::vector<std::string> statements;
  int64_t statementCount = 0;
  // Why something could not be decided, one text each ("" none): the run's
  // failure lines (FailureMessages) and the undecided rows.
  std::vector<std::string> errors;
};

// Previews `rule` (its kind by isVeldra; it is previewed also when not
// enabled) with the sessions, settings, value library, pattern limits and
// stop request of `host`; host.rules, host.ui, host.reviewer, the console
// flag and the progress are not used. Reads at most `row_limit` rows, fewer
// when the stop request is set.
RulePreview PreviewRule(const Rule& rule, const RunnerHost& host,
                        int32_t row_limit = RulePreview::kRowLimit);
