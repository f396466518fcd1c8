#include "app/console_run.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>

#include "app/app_model.h"
#include "app/command_line.h"
#include "app/console_output.h"
#include "common/log.h"
#include "common/stop_request.h"

namespace {

constexpr int kResultOk = 0;
constexpr int kResultHits = 1;
constexpr int kResultFailed = 2;

// One failure: once to standard error and once to the log.
void Fail(const std::string& text) {
  std::fprintf(stderr, "veldra: %s\n", text.c_str());
  theLog.Bug(text.c_str(), nullptr, nullptr, 0);
}

// The worse of two result codes (2 over 1 over 0).
int Worse(int a, int b) { return a > b ? a : b; }

// The result code of one finished run, its failures told.
int Judge(const RunOutcome& outcome, bool failOnHits) {
  for (const std::string& line : FailureMessages(outcome))
    Fail(std::string(RunKindName(outcome.kind)) + ": " + line);
  if (outcome.Failed()) return kResultFailed;
  if (failOnHits && outcome.kind == 0 && outcome.wrongRows > 0) return kResultHits;
  return kResultOk;
}

int RunAll(AppModel& model, const CommandLine& cmd, const ConsoleRuns& runs) {
  if (!cmd.missingProject.empty()) {
    // Without a named project the start project would be the last one
    // (LastFile), whose rules would then clean that project's database: a
    // typing error must never run somebody else's job.
    Fail("project file not found: " + cmd.missingProject +
         " (no project was loaded and no rules were run)");
    return kResultFailed;
  }
  model.OpenStartProject(cmd.startProject);
  if (cmd.clearing == 0 && cmd.verification == 0) return kResultOk;
  std::error_code ec;
  if (model.CurrentPath().empty()) {
    Fail("no project to run: name a project file (see --help)");
    return kResultFailed;
  }
  if (!std::filesystem::is_regular_file(model.CurrentPath(), ec)) {
    Fail("project file not found: " + model.CurrentPath() + " (no rules were run)");
    return kResultFailed;
  }
  if (model.LoadedNoProject()) {
    Fail("not a project file: " + model.CurrentPath() + " (no rules were run)");
    return kResultFailed;
  }
  ConsoleRunOptions options;
  options.allOrNothing = cmd.allOrNothing;
  int code = kResultOk;
  struct Step {
    int32_t asked;
    const std::function<RunOutcome(AppModel&, const ConsoleRunOptions&)>* run;
  };
  const Step steps[] = {{cmd.clearing, &runs.cleaning}, {cmd.verification, &runs.verification}};
  for (const Step& step : steps) {
    if (step.asked == 0 || stopRequested != 0) continue;
    if (!*step.run) continue;
    const RunOutcome outcome = (*step.run)(model, options);
    if (!outcome.connectionError.empty()) {
      // The runs have no database: the later one would say the same.
      code = Worse(code, Judge(outcome, cmd.failOnHits));
      break;
    }
    code = Worse(code, Judge(outcome, cmd.failOnHits));
  }
  return code;
}

}  // namespace

int ConsoleRun(AppModel& model, const CommandLine& cmd, ConsoleOutput& console,
               const ConsoleRuns& runs) {
  InstallStopSignals();
  console.Open();
  console.Write(" QOR Data Veldra (console mode)...\n\n");
  int code = RunAll(model, cmd, runs);
  if (stopRequested != 0) {
    theLog.Bug("Run interrupted", nullptr, nullptr, 0);
    std::fputs("veldra: run interrupted\n", stderr);
    code = 128 + (stopSignal != 0 ? static_cast<int>(stopSignal) : SIGINT);
  }
  const std::string result = "Result code is " + std::to_string(code);
  theLog.Bug(result.c_str(), nullptr, nullptr, 0);
  // A line end, unlike the window system's console, so the shell's prompt
  // starts on a line of its own.
  console.Write(result, true);
  console.Close();
  return code;
}
