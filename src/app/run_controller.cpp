#include "app/run_controller.h"

#include <utility>

#include "app/app_model.h"
#include "app/engine_runs.h"
#include "app/node_sessions.h"
#include "app/program_settings.h"
#include "common/db.h"
#include "common/sessions.h"
#include "common/ui_services.h"
#include "engine/runner.h"

RunController::RunController(AppModel& model, std::function<CDB*()> main_session,
                             std::function<CDB*()> lookup_session)
    : model_(model),
      mainSession_(std::move(main_session)),
      lookupSession_(std::move(lookup_session)) {}

// Defined here because the header only declares Runner, and destroying the unique_ptr needs the
// complete type.
RunController::~RunController() = default;

Runner& RunController::TheRunner() {
  if (!runner_) {
    RunnerHost host;
    host.rules = &model_.rules;
    // Empty functions would let the engine fall back to the program's
    // sessions: hand it functions that give null instead.
    host.mainSession = mainSession_ ? mainSession_ : [] { return static_cast<CDB*>(nullptr); };
    host.lookupSession =
        lookupSession_ ? lookupSession_ : [] { return static_cast<CDB*>(nullptr); };
    host.ui = &model_.Ui();
    host.settings = &model_.Settings();
    host.consoleMode = &consoleMode_;
    host.stopRequested = &stop_;
    host.libraryPath = model_.libraryPath;
    // The controller forwards to the reviewer the window sets later.
    host.reviewer = this;
    // A run on several workers (the setting Jobs) gives each a session on
    // a cluster node, or one connected like the main session.
    host.workerSession = [this](size_t worker, std::string& error) -> std::unique_ptr<CDB> {
      if (nodeSessions_) return nodeSessions_(worker, error);
      return SessionLike(mainSession_ ? mainSession_() : nullptr, error);
    };
    runner_ = std::make_unique<Runner>(std::move(host));
  }
  return *runner_;
}

ReviewChoice RunController::ChooseStatements(StatementReview& review, ExecutionPage* page) {
  // The reviewer is the one of this review's whole life: the window cannot
  // change it during the review's modal loop, but a test could.
  activeReviewer_ = reviewer_;
  return activeReviewer_ ? activeReviewer_->ChooseStatements(review, page) : ReviewChoice::kCancel;
}

UiServices& RunController::ExecutionUi() {
  // Falls back on the model's services outside a review, when activeReviewer_ is null.
  return activeReviewer_ ? activeReviewer_->ExecutionUi() : model_.Ui();
}

void RunController::ExecutionProgress(const std::string& status, int32_t position) {
  if (activeReviewer_) activeReviewer_->ExecutionProgress(status, position);
}

void RunController::ExecutionDone(const ExecCounts& counts) {
  if (activeReviewer_) activeReviewer_->ExecutionDone(counts);
  // Released only after the call above has been forwarded; the next review then takes whichever
  // reviewer is set by that time.
  activeReviewer_ = nullptr;
}

void RunController::SetRunning(bool running) {
  running_ = running;
  // Cleared before the callback runs, so a Stop called from inside the callback as a run begins is
  // not lost.
  stop_ = 0;
  if (onRunningChanged) onRunningChanged(running);
}

void RunController::Stop() {
  // Ignored while idle, so StopRequested does not report a stop that belongs to no run.
  if (running_) stop_ = 1;
}

RunStart RunController::RunAll(int32_t kind) {
  if (running_) return RunStart::kRefusedRunning;
  Run(kind, -1);
  const bool written = outcome_.reportWritten;
  if (written) {
    // runner_ cannot be null here, because Run has just gone through TheRunner.
    const std::string& name = runner_->reportName;
    if (kind == 0)
      model_.properties.SetLastVerifyReport(name);
    else
      model_.properties.SetLastClearReport(name);
  }
  if (quitAfterRun_) quitDue_ = true;
  return RunStart::kRan;
}

RunStart RunController::RunOne(int32_t kind, int32_t index) {
  if (running_) return RunStart::kRefusedRunning;
  const RuleList& list = kind == 0 ? model_.verifyList : model_.cleanList;
  // Checks the edited list, not the committed rules, because Run commits that list only
  // afterwards.
  if (index < 0 || static_cast<size_t>(index) >= list.rules.size()) {
    model_.Ui().Message(run_text::kNoSelectedRule, run_text::kRuleCaption, MsgIcon::kError,
                        MsgButtons::kOk);
    return RunStart::kNoSelectedRule;
  }
  Run(kind, index);
  return RunStart::kRan;
}

RulePreview RunController::Preview(const Rule& rule) {
  if (running_) {
    RulePreview refused;
    refused.errors.emplace_back(run_text::kPreviewWhileRunning);
    return refused;
  }
  // A separate host without rules, page services or reviewer: the rule comes from the caller, and
  // neither the Runner nor outcome_ is touched.
  RunnerHost host;
  host.mainSession = mainSession_ ? mainSession_ : [] { return static_cast<CDB*>(nullptr); };
  host.lookupSession =
      lookupSession_ ? lookupSession_ : [] { return static_cast<CDB*>(nullptr); };
  host.settings = &model_.Settings();
  host.stopRequested = &stop_;
  host.libraryPath = model_.libraryPath;
  // The preview lets the window work between its steps: no run may start
  // inside it on the same session.
  SetRunning(true);
  RulePreview preview = PreviewRule(rule, host);
  SetRunning(false);
  return preview;
}

void RunController::Run(int32_t kind, int32_t index) {
  const bool verification = kind == 0;
  (verification ? model_.verifyList : model_.cleanList).CommitTo(model_.rules);
  model_.Ui().ShowPage(verification ? run_text::kVerificationPage : run_text::kCleaningPage);
  SetRunning(true);
  const ProjectProperties& p = model_.properties;
  const std::string report = ResolveReportPath(
      model_.CurrentPath(), verification ? p.GetVerifyReport(0) : p.GetClearReport(0));
  Runner& runner = TheRunner();
  // The workers' sessions on the cluster's nodes, for this run; the nodes
  // skipped are shown in one message (and logged, each).
  std::string skipped;
  const std::unique_ptr<NodeSessions> nodes =
      ProbeClusterNodes(model_.Connection(), model_.Nodes(), [&skipped](const std::string& text) {
        skipped += (skipped.empty() ? "" : "\n") + text;
      });
  if (!skipped.empty()) model_.Ui().Message(skipped, app_text::kTitle, MsgIcon::kWarning, MsgButtons::kOk);
  ExecutionPage& page = Page(kind);
  // The console run sets the same limit (app/engine_runs.cpp): both write
  // their reports through the Runner's one writer. A cleaning report is the
  // record of the values its statements overwrite: it lists every change.
  runner.report.SetRecordLimit(verification ? p.maxReportRows : 0);
  runner.jobs = setting::JobsOf(model_.Settings());
  nodeSessions_ = nodes && nodes->ReachableCount() > 0 ? nodes->Hook() : nullptr;
  if (verification)
    runner.RunVerification(&page, index, p.GetVerifyFormat(), report);
  else
    runner.RunCleaning(&page, index, p.GetClearFormat(), report);
  nodeSessions_ = nullptr;
  outcome_ = runner.outcome;
  SetRunning(false);
}
