#pragma once
// Fixtures of the run tests: a Runner over sessions of the test's own, with
// a scripted statement review, a stop flag the test controls and a report
// folder.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/db.h"
#include "common/settings.h"
#include "engine/exec_page.h"
#include "engine/runner.h"
#include "engine/statement_exec.h"
#include "engine/statement_review_host.h"
#include "engine/table_progress.h"
#include "project/rule.h"
#include "project/rule_collection.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace runtest {

// The statement dialog as a script: records what it was shown, lets
// `script` change the checks and choose (by default: Execute with everything
// checked), and records what the execution told it.
class ScriptedReviewer : public StatementReviewHost {
 public:
  ReviewChoice ChooseStatements(StatementReview& review, ExecutionPage* page) override;
  UiServices& ExecutionUi() override { return ui; }
  void ExecutionProgress(const std::string& status, int32_t position) override;
  void ExecutionDone(const ExecCounts& done) override;

  // Called with the review; may change the checks; returns the choice.
  std::function<ReviewChoice(StatementReview&)> script;
  int calls = 0;
  int doneCalls = 0;
  std::vector<std::string> shown;     // the statements of the last review
  std::vector<std::string> statuses;  // the status texts of the last execution
  std::vector<int32_t> positions;     // its progress positions
  ExecCounts counts;                  // its final counts
  ScriptedUi ui;  // the dialog's own messages
};

// A cleaning rule: IF `check` (with `value`) on table.column THEN `action`
// with `params`.
Rule CleanRule(const std::string& table, const std::string& column, int32_t check,
               const std::string& value, int32_t action, const std::string& params = "");

// The review texts of `statements`.
std::vector<std::string> Texts(const std::vector<BoundStatement>& statements);

struct RunBench {
  RunBench(int32_t dsType, const std::string& connection_string);

  int32_t Verify(const std::string& report = "", int32_t format = 2, int32_t run_one = -1);
  int32_t Clean(const std::string& report = "", int32_t format = 2, int32_t run_one = -1);
  void SetRules(const std::vector<Rule>& rules);
  // The lines of a tab-separated report file (CR LF ends removed).
  static std::vector<std::string> ReportLines(const std::string& path);
  // The texts of page line `line`, joined with "|".
  std::string PageLine(int32_t line) const;

  std::unique_ptr<CDB> main;
  std::unique_ptr<CDB> lookup;
  RuleCollection rules;
  Settings settings;
  ScriptedUi ui;
  ExecutionPage page;
  ScriptedReviewer reviewer;
  int32_t console = 0;
  std::atomic<int32_t> stop{0};
  // The sessions of the workers of a run with jobs > 1 (Rebuild applies a
  // change); empty: the run reads on `main` alone.
  WorkerSessionFn workerSession;
  // Makes the runner anew with `display` as the console's progress display
  // (empty: none is shown, as for a console run into a pipe), its scans
  // reading every column when `every_column` is set and SQLite's integers
  // as text only when `integers_as_text` is.
  void Rebuild(TableProgressFn display, bool every_column = false, bool integers_as_text = false);
  TempDir dir;
  std::unique_ptr<Runner> runner;
};

}  // namespace runtest
