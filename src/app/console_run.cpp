#include "app/console_run.h"

#include <cstdio>
#include <string>

#include "app/app_model.h"
#include "app/command_line.h"
#include "app/console_output.h"
#include "common/log.h"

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
    if (cmd.clearing != 0) code = runs.cleaning ? runs.cleaning(model) : 0;
    if (cmd.verification != 0) code = runs.verification ? runs.verification(model) : 0;
  }
  const std::string result = "Result code is " + std::to_string(code);
  theLog.Bug(result.c_str(), nullptr, nullptr, 0);
  // A line end, unlike the window system's console, so the shell's prompt
  // starts on a line of its own.
  console.Write(result, true);
  console.Close();
  return code;
}
