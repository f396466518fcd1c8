#pragma once
// The console run (switch "c"): no window. It writes a banner, opens the
// start project (which applies the connection stored in it), runs the
// cleaning rules when "r" was given and then the verification rules when
// "v" was given, and writes "Result code is N" to the log and the console.
//
// The result code is the process's exit status:
//   0    every run asked for ran to its end and nothing failed (wrong rows
//        found by a verification run are no failure, unless failOnHits);
//   1    failOnHits, and a verification run found wrong rows;
//   2    something could not be done: the named project file is missing or
//        is no project, the connection cannot be opened, a rule could not
//        run, a report asked for was not written, a statement was refused,
//        the execution was rolled back or left out;
//   128 + the signal (130 SIGINT, 143 TERM): the run was stopped by it. The
//        stop request is set, an open execution is rolled back, "Run
//        interrupted" is logged, and no later run starts.
// Each failure goes once to standard error ("veldra: KIND: MESSAGE", the
// messages of FailureMessages in engine/run_outcome.h) and to the log.
// After them each run ends with its summary line on standard error
// (app/console_summary_line.h), unless the command line has "--quiet".
// When standard error is a terminal (and not "--quiet"), each table's
// progress line is drawn there while the runs read it
// (app/console_progress.h); otherwise there is no progress output.
// When the command line named a project file that does not exist, nothing
// is loaded (not the last project either) and nothing runs.
//
// Entries of the loaded project file that are not project keys are named on
// standard error and in the log, each with the nearest known key
// (project/project_keys.h), and so are the problems of its cluster node
// entries (project/cluster_nodes.h). A cluster node that cannot be reached
// when a run starts is named on standard error and in the log; the run goes
// on over the other nodes. With "--project-report FILE" the project report
// of the loaded rules is written before any run; a report that cannot be
// written is named on standard error and in the log, and the result code is
// 2 (the runs still take place).

#include <functional>
#include <string>

#include "engine/run_outcome.h"
#include "engine/table_progress.h"

class AppModel;
class ConsoleOutput;
struct CommandLine;

// What the command line asks of the runs.
struct ConsoleRunOptions {
  bool allOrNothing = false;  // a refused statement rolls back the execution
  // The most workers a run reads its tables on ("--jobs", else the setting
  // Jobs); 1 reads on the main session alone.
  int32_t jobs = 1;
  // Told how far each table has got; empty: no progress is shown.
  TableProgressFn progress;
  // Told each warning of a run's start that is no failure (a cluster node
  // that is skipped): standard error and the log. Empty: only the log.
  std::function<void(const std::string&)> tell;
};

// The runs a console run can start; each returns what it ended with. An
// empty function is a run that is not available in this build: it does
// nothing, and its outcome is that of a run without rules.
struct ConsoleRuns {
  std::function<RunOutcome(AppModel&, const ConsoleRunOptions&)> cleaning;
  std::function<RunOutcome(AppModel&, const ConsoleRunOptions&)> verification;
};

// Returns the result code (above). Installs the SIGINT / SIGTERM handlers
// of the stop request (common/stop_request.h).
int ConsoleRun(AppModel& model, const CommandLine& cmd, ConsoleOutput& console,
               const ConsoleRuns& runs);
