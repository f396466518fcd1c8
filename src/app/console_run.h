#pragma once
// The console run (switch "c"): no window. It writes a banner, opens the
// start project (which applies the connection stored in it), runs the
// cleaning rules when "r" was given and then the verification rules when
// "v" was given, and writes "Result code is N" to the log and the console.
// When the command line named a project file that does not exist, nothing
// is loaded (not the last project either) and nothing runs: a message naming
// the file goes to standard error and the log, and the result line follows
// with the code 0.
//
// Entries of the loaded project file that are not project keys are named on
// standard error and in the log, each with the nearest known key
// (project/project_keys.h). With "--project-report FILE" the project report
// of the loaded rules is written before any run; a report that cannot be
// written is named on standard error and in the log, and the result code is
// 2 (the runs still take place).

#include <functional>

class AppModel;
class ConsoleOutput;
struct CommandLine;

// The runs a console run can start; each returns its result code. An empty
// function is a run that is not available in this build: it does nothing
// and gives 0.
struct ConsoleRuns {
  std::function<int(AppModel&)> cleaning;
  std::function<int(AppModel&)> verification;
};

// Returns the result code (0 after any finished run, 2 when the project
// report was asked for and not written).
int ConsoleRun(AppModel& model, const CommandLine& cmd, ConsoleOutput& console,
               const ConsoleRuns& runs);
