#include "app/engine_runs.h"

#include <filesystem>
#include <memory>

#include "app/app_model.h"
#include "app/node_sessions.h"
#include "app/program_settings.h"
#include "common/console_mode.h"
#include "common/sessions.h"
#include "common/stop_request.h"
#include "engine/runner.h"

namespace {

// A worker's session: a new one connected like the main session.
std::unique_ptr<CDB> OpenWorkerSession(size_t, std::string& error) {
  return SessionLike(MainSession.get(), error);
}

// The one Runner of the program, made at the first run.
struct EngineState {
  std::unique_ptr<Runner> runner;
  // The progress callback of the current run (ConsoleRunOptions::progress).
  TableProgressFn progress;
  // The workers' sessions of the current run on the cluster's nodes; empty:
  // each connects like the main session.
  WorkerSessionFn nodeSessions;

  Runner& For(AppModel& model) {
    if (!runner) {
      RunnerHost host;
      host.rules = &model.rules;
      host.ui = &model.Ui();
      host.settings = &model.Settings();
      host.libraryPath = model.libraryPath;
      // The console run's sessions and flags are the program's: the
      // sessions the command line connected, console mode, and the stop
      // request the signal handler sets.
      host.mainSession = [] { return MainSession.get(); };
      host.lookupSession = [] { return LookupSession.get(); };
      host.consoleMode = &consoleMode;
      host.stopRequested = &stopRequested;
      host.workerSession = [this](size_t worker, std::string& error) {
        return nodeSessions ? nodeSessions(worker, error) : OpenWorkerSession(worker, error);
      };
      // The runner lives inside this state: a plain pointer, no cycle.
      host.tableProgress = [this](const TableProgress& p) {
        if (progress) progress(p);
      };
      runner = std::make_unique<Runner>(std::move(host));
    }
    return *runner;
  }
};

}  // namespace

std::string ResolveReportPath(const std::string& project_path, const std::string& report) {
  if (report.empty() || project_path.empty()) return report;
  const std::filesystem::path p(report);
  if (p.is_absolute()) return report;
  return (std::filesystem::path(project_path).parent_path() / p).lexically_normal().string();
}

ConsoleRuns MakeEngineRuns() {
  auto state = std::make_shared<EngineState>();
  ConsoleRuns runs;
  runs.cleaning = [state](AppModel& model, const ConsoleRunOptions& options) {
    const std::string report = ResolveReportPath(model.CurrentPath(), model.properties.GetClearReport(0));
    Runner& runner = state->For(model);
    // The workers' sessions on the cluster's nodes, for this run.
    const std::unique_ptr<NodeSessions> nodes = ProbeClusterNodes(model.Connection(), model.Nodes(), options.tell);
    state->progress = options.progress;
    state->nodeSessions = nodes && nodes->ReachableCount() > 0 ? nodes->Hook() : nullptr;
    runner.allOrNothing = options.allOrNothing ? 1 : 0;
    runner.jobs = options.jobs;
    // A cleaning report is the record of the values its statements
    // overwrite: it lists every change.
    runner.report.SetRecordLimit(0);
    runner.RunCleaning(nullptr, -1, model.properties.GetClearFormat(), report);
    state->progress = nullptr;
    state->nodeSessions = nullptr;
    if (runner.outcome.reportWritten) model.properties.SetLastClearReport(runner.reportName);
    return runner.outcome;
  };
  runs.verification = [state](AppModel& model, const ConsoleRunOptions& options) {
    const std::string report = ResolveReportPath(model.CurrentPath(), model.properties.GetVerifyReport(0));
    Runner& runner = state->For(model);
    const std::unique_ptr<NodeSessions> nodes = ProbeClusterNodes(model.Connection(), model.Nodes(), options.tell);
    state->progress = options.progress;
    state->nodeSessions = nodes && nodes->ReachableCount() > 0 ? nodes->Hook() : nullptr;
    runner.report.SetRecordLimit(model.properties.maxReportRows);
    runner.jobs = options.jobs;
    runner.RunVerification(nullptr, -1, model.properties.GetVerifyFormat(), report);
    state->progress = nullptr;
    state->nodeSessions = nullptr;
    if (runner.outcome.reportWritten) model.properties.SetLastVerifyReport(runner.reportName);
    return runner.outcome;
  };
  return runs;
}
