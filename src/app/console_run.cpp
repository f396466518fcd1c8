#include "app/console_run.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/command_line.h"
#include "app/console_output.h"
#include "app/console_progress.h"
#include "app/console_summary_line.h"
#include "app/job_summary.h"
#include "app/program_settings.h"
#include "common/log.h"
#include "common/stop_request.h"
#include "project/project_keys.h"
#include "reports/report_writer.h"

namespace {

// The messages of the console run under way, for its summary files (null
// outside ConsoleRun).
std::vector<std::string>* toldMessages = nullptr;

void Tell(const std::string& text) {
  if (toldMessages) toldMessages->push_back(text);
}

void ToStderrAndLog(const std::string& text) {
  Tell(text);
  std::fprintf(stderr, "%s\n", text.c_str());
  theLog.Bug(text.c_str(), nullptr, nullptr, 0);
}

// A key the loader does not read leaves its setting at the default without
// a sign: said once per load, so that "colChek=5" is not a silent "colCheck=0".
void ReportUnknownKeys(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
  for (const UnknownProjectKey& k : FindUnknownProjectKeys(path))
    ToStderrAndLog("veldra: " + path + ": " + DescribeUnknownKey(k));
}

// "--project-report FILE": the project report of the rules as loaded. False
// (with the cause on standard error and in the log) when it was not written.
bool WriteProjectReportFile(AppModel& model, const std::string& file) {
  ReportWriter writer;
  if (model.Connected()) writer.SetConnection(model.Connection().ConInfo());
  const ReportStatus status = writer.WriteProjectReport(file, model.rules, model.properties);
  if (status == ReportStatus::kWritten) return true;
  ToStderrAndLog("veldra: the project report could not be " +
                 std::string(status == ReportStatus::kNotCreated ? "created" : "written") + ": " +
                 file);
  return false;
}

constexpr int kResultOk = 0;
constexpr int kResultHits = 1;
constexpr int kResultFailed = 2;

// One failure: once to standard error and once to the log.
void Fail(const std::string& text) {
  Tell("veldra: " + text);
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

// The runs asked for by `cmd`; each one's outcome and result code go into
// `job`.
int RunAll(AppModel& model, const CommandLine& cmd, const ConsoleRuns& runs, JobSummary& job) {
  if (!cmd.missingProject.empty()) {
    // Without a named project the start project would be the last one
    // (LastFile), whose rules would then clean that project's database: a
    // typing error must never run somebody else's job.
    Fail("project file not found: " + cmd.missingProject +
         " (no project was loaded and no rules were run)");
    return kResultFailed;
  }
  model.OpenStartProject(cmd.startProject);
  ReportUnknownKeys(model.CurrentPath());
  // Logged by the load already.
  for (const std::string& problem : model.NodeProblems()) {
    const std::string text = "veldra: " + model.CurrentPath() + ": " + problem;
    Tell(text);
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  // A report that was asked for and is missing is a failure of the job,
  // whatever the runs give; the runs still take place.
  const int reportCode = !cmd.projectReport.empty() && !WriteProjectReportFile(model, cmd.projectReport)
                             ? kResultFailed
                             : kResultOk;
  if (cmd.clearing == 0 && cmd.verification == 0) return reportCode;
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
  // The command line wins over the setting.
  options.jobs = cmd.jobs > 0 ? cmd.jobs : setting::JobsOf(model.Settings());
  // The probe logs its messages itself.
  options.tell = [](const std::string& text) {
    Tell("veldra: " + text);
    std::fprintf(stderr, "veldra: %s\n", text.c_str());
  };
  // A progress line only where a person watches: in a pipe or a log file its
  // rewritten lines would be noise.
  ConsoleProgressLine progress(stderr);
  if (!cmd.quiet && isatty(fileno(stderr)) != 0)
    options.progress = [&progress](const TableProgress& p) { progress.Show(p); };
  int code = reportCode;
  struct Step {
    int32_t asked;
    const std::function<RunOutcome(AppModel&, const ConsoleRunOptions&)>* run;
  };
  const Step steps[] = {{cmd.clearing, &runs.cleaning}, {cmd.verification, &runs.verification}};
  for (const Step& step : steps) {
    if (step.asked == 0 || stopRequested != 0) continue;
    if (!*step.run) continue;
    const auto started = std::chrono::steady_clock::now();
    const RunOutcome outcome = (*step.run)(model, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    const int runCode = Judge(outcome, cmd.failOnHits);
    job.runs.push_back({outcome, runCode});
    code = Worse(code, runCode);
    // After the run's failures, so that its last line sums it up.
    if (!cmd.quiet) std::fprintf(stderr, "%s\n", SummaryLine(outcome, took.count()).c_str());
    // The runs have no database: the later one would say the same.
    if (!outcome.connectionError.empty()) break;
  }
  return code;
}

// "--summary" and "--junit": written whatever the result; a file that cannot
// be written is a failure (result 2 unless the run was stopped).
int WriteSummaries(const CommandLine& cmd, JobSummary& job, int code) {
  struct Target {
    const std::string& path;
    const char* what;
    std::string (*text)(const JobSummary&);
  };
  const Target targets[] = {{cmd.summaryFile, "summary", &SummaryJson},
                            {cmd.junitFile, "JUnit file", &SummaryJUnit}};
  for (const Target& t : targets) {
    if (t.path.empty()) continue;
    std::string error;
    if (WriteSummaryFile(t.path, t.text(job), error)) continue;
    Fail("the " + std::string(t.what) + " could not be written: " + t.path +
         (error.empty() ? "" : ": " + error));
    if (code < 128) code = Worse(code, kResultFailed);
    job.result = code;
  }
  return code;
}

}  // namespace

int ConsoleRun(AppModel& model, const CommandLine& cmd, ConsoleOutput& console,
               const ConsoleRuns& runs) {
  InstallStopSignals();
  JobSummary job;
  job.started = std::chrono::system_clock::now();
  job.version = CLog::Version();
  toldMessages = &job.messages;
  console.Open();
  console.Write(" QOR Data Veldra (console mode)...\n\n");
  int code = RunAll(model, cmd, runs, job);
  if (stopRequested != 0) {
    theLog.Bug("Run interrupted", nullptr, nullptr, 0);
    Tell("veldra: run interrupted");
    std::fputs("veldra: run interrupted\n", stderr);
    code = 128 + (stopSignal != 0 ? static_cast<int>(stopSignal) : SIGINT);
  }
  job.ended = std::chrono::system_clock::now();
  // A project named but missing is named too: that is what failed.
  job.project = model.CurrentPath().empty() ? cmd.missingProject : model.CurrentPath();
  job.connection = model.Connection().ConInfo();
  job.result = code;
  code = WriteSummaries(cmd, job, code);
  toldMessages = nullptr;
  const std::string result = "Result code is " + std::to_string(code);
  theLog.Bug(result.c_str(), nullptr, nullptr, 0);
  // A line end, unlike the window system's console, so the shell's prompt
  // starts on a line of its own.
  console.Write(result, true);
  console.Close();
  return code;
}
