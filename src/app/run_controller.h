#pragma once
// RunController: the window's runs without widgets. It owns the program's
// one Runner (made at the first run, so the value library is opened once),
// the data of both execution pages (verification and cleaning), the stop
// flag the runs poll, and forwards a cleaning run's statements to the
// reviewer the window sets. It fills RunnerHost completely: the runs read
// no global session, console flag or stop flag.
//
// A run of all rules and a run of one rule both commit the model's rule
// lists, show the kind's execution page and switch the running state on for
// their duration; while it is on, a second run is refused (the window
// processes events during a run, so a run command can arrive from inside
// one). Stop only sets the flag; switching the running state on or off
// clears it. After a run of all rules the project properties' last report
// becomes the file this run wrote, and is left as it was when the report
// was not written.
//
// A run reads on as many workers as the setting Jobs says (engine/
// scan_workers.h), each on a session of its own (on the cluster's nodes
// when the project names reachable ones, else connected like the main
// session); the window's thread keeps the window working and writes the
// execution page meanwhile.
//
// Not thread-safe; everything runs on the window's thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/exec_page.h"
#include "engine/rule_preview.h"
#include "engine/run_outcome.h"
#include "engine/statement_review_host.h"
#include "engine/worker_session.h"

class AppModel;
class CDB;
class Runner;
struct Rule;

// Texts and numbers of the run commands.
namespace run_text {
inline constexpr char kNoSelectedRule[] = "No selected rule";
inline constexpr char kRuleCaption[] = "Rule";
inline constexpr char kPreviewWhileRunning[] = "A run is in progress: the preview reads nothing.";
// The main window's page numbers of the two execution pages.
inline constexpr int kVerificationPage = 1;
inline constexpr int kCleaningPage = 3;
}  // namespace run_text

// What became of a run command.
enum class RunStart {
  kRan,             // the run took place (its outcome: LastOutcome)
  kRefusedRunning,  // another run is on: nothing was done
  kNoSelectedRule,  // run one without such a rule: the message was shown
};

class RunController : private StatementReviewHost {
 public:
  // `model` is borrowed and must outlive the controller. The two functions
  // give the main and the lookup session, asked for anew at every table and
  // query (null: no session).
  RunController(AppModel& model, std::function<CDB*()> main_session,
                std::function<CDB*()> lookup_session);
  ~RunController() override;
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;

  // The execution page of `kind` (0 verification, 1 cleaning; any other
  // value gives the cleaning page).
  ExecutionPage& Page(int32_t kind) { return kind == 0 ? verifyPage_ : cleanPage_; }

  // Where a cleaning run's statements are reviewed (the statement dialog):
  // it chooses, the run executes the checked ones and records them in the
  // outcome and the report. Borrowed; null (the default): nothing is
  // executed.
  void SetReviewer(StatementReviewHost* reviewer) { reviewer_ = reviewer; }

  // A run of all enabled rules of `kind` (0 verification, 1 cleaning).
  RunStart RunAll(int32_t kind);
  // A run of rule `index` (0-based among the rules of `kind` in its list).
  // An index that names no rule shows "No selected rule" (caption "Rule",
  // error icon) and runs nothing.
  RunStart RunOne(int32_t kind, int32_t index);

  bool Running() const { return running_; }
  // Called with the new state whenever the running state switches (the
  // window enables and disables its commands); may be empty.
  std::function<void(bool running)> onRunningChanged;

  // Asks the current run to end at its next test (nothing when none is on).
  void Stop();
  bool StopRequested() const { return stop_ != 0; }

  // Quit after run (the command line's -q): once set, QuitDue becomes true
  // when a run of all rules ends, and the window then closes.
  void SetQuitAfterRun(bool quit) { quitAfterRun_ = quit; }
  bool QuitDue() const { return quitDue_; }

  // The rule editors' preview of `rule` (engine/rule_preview.h) on the
  // controller's sessions, settings and value library. The running state is
  // on while it reads (the window processes events meanwhile, and Stop ends
  // it early); while a run is on nothing is read and the preview holds the
  // one error run_text::kPreviewWhileRunning.
  RulePreview Preview(const Rule& rule);

  // What the last run ended with (empty before the first).
  const RunOutcome& LastOutcome() const { return outcome_; }

 private:
  // The runner's reviewer: forwards to the window's (reviewer_); without
  // one the review is cancelled and nothing is executed.
  ReviewChoice ChooseStatements(StatementReview& review, ExecutionPage* page) override;
  UiServices& ExecutionUi() override;
  void ExecutionProgress(const std::string& status, int32_t position) override;
  void ExecutionDone(const ExecCounts& counts) override;
  Runner& TheRunner();
  void SetRunning(bool running);
  // The run itself; `index` -1 for all rules.
  void Run(int32_t kind, int32_t index);

  AppModel& model_;
  std::function<CDB*()> mainSession_;
  std::function<CDB*()> lookupSession_;
  std::unique_ptr<Runner> runner_;
  ExecutionPage verifyPage_;
  ExecutionPage cleanPage_;
  StatementReviewHost* reviewer_ = nullptr;
  // The reviewer of the review in progress (from ChooseStatements to
  // ExecutionDone).
  StatementReviewHost* activeReviewer_ = nullptr;
  // The flags handed to the Runner: never console mode, and the stop flag.
  const int32_t consoleMode_ = 0;
  std::atomic<int32_t> stop_{0};
  bool running_ = false;
  bool quitAfterRun_ = false;
  bool quitDue_ = false;
  RunOutcome outcome_;
  // The workers' sessions on the cluster's nodes during a run; empty: each
  // connects like the main session.
  WorkerSessionFn nodeSessions_;
};
