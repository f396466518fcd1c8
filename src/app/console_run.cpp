#include "app/console_run.h"

#include <string>

#include "app/app_model.h"
#include "app/command_line.h"
#include "app/console_output.h"
#include "common/log.h"

int ConsoleRun(AppModel& model, const CommandLine& cmd, ConsoleOutput& console,
               const ConsoleRuns& runs) {
  console.Open();
  console.Write(" QOR Data Veldra (console mode)...\n\n");
  model.OpenStartProject(cmd.startProject);
  int code = 0;
  if (cmd.clearing != 0) code = runs.cleaning ? runs.cleaning(model) : 0;
  if (cmd.verification != 0) code = runs.verification ? runs.verification(model) : 0;
  const std::string result = "Result code is " + std::to_string(code);
  theLog.Bug(result.c_str(), nullptr, nullptr, 0);
  // A line end, unlike the window system's console, so the shell's prompt
  // starts on a line of its own.
  console.Write(result, true);
  console.Close();
  return code;
}
