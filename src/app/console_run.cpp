#include "app/console_run.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app_model.h"
#include "app/command_line.h"
#include "app/console_output.h"
#include "common/log.h"
#include "project/project_keys.h"
#include "reports/report_writer.h"

namespace {

void ToStderrAndLog(const std::string& text) {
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
  const ReportStatus status = writer.WriteProjectReport(file, model.rules, model.properties);
  if (status == ReportStatus::kWritten) return true;
  ToStderrAndLog("veldra: the project report could not be " +
                 std::string(status == ReportStatus::kNotCreated ? "created" : "written") + ": " +
                 file);
  return false;
}

}  // namespace

int ConsoleRun(AppModel& model, const CommandLine& cmd, ConsoleOutput& console,
               const ConsoleRuns& runs) {
  console.Open();
  console.Write(" QOR Data Veldra (console mode)...\n\n");
  int code = 0;
  if (!cmd.missingProject.empty()) {
    // Without a named project the start project would be the last one
    // (LastFile), whose rules would then clean that project's database: a
    // typing error must never run somebody else's job.
    const std::string text = "veldra: project file not found: " + cmd.missingProject +
                             " (no project was loaded and no rules were run)";
    std::fprintf(stderr, "%s\n", text.c_str());
    theLog.Bug(text.c_str(), nullptr, nullptr, 0);
  } else {
    model.OpenStartProject(cmd.startProject);
    ReportUnknownKeys(model.CurrentPath());
    const bool report_failed =
        !cmd.projectReport.empty() && !WriteProjectReportFile(model, cmd.projectReport);
    if (cmd.clearing != 0) code = runs.cleaning ? runs.cleaning(model) : 0;
    if (cmd.verification != 0) code = runs.verification ? runs.verification(model) : 0;
    // A report that was asked for and is missing is a failure of the job,
    // whatever the runs gave.
    if (report_failed && code < 2) code = 2;
  }
  const std::string result = "Result code is " + std::to_string(code);
  theLog.Bug(result.c_str(), nullptr, nullptr, 0);
  // A line end, unlike the window system's console, so the shell's prompt
  // starts on a line of its own.
  console.Write(result, true);
  console.Close();
  return code;
}
