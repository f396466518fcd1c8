#pragma once
// The application object: the start-up of the program.
//
//  1. install the crash handlers;
//  2. create the application model (the main window's state) with its
//     sessions;
//  3. find the value library file beside the program;
//  4. create the settings object (every key registered with its default),
//     load the settings and start the log;
//  5. read the command line;
//  6. hand over: "--help" / "--version" print and end; the console switch
//     runs the console run; otherwise the window runs until it closes;
//  7. clean up. The exit status is the console run's result code, or what
//     the window ended with (0; 2 when no window could be opened).
// Steps 5 and 6 run under a guard that writes an escaping exception to the
// log and goes on with step 7.

#include <string>
#include <vector>

#include "app/console_run.h"

class AppModel;
class UiServices;
struct CommandLine;

// The window of the program, supplied by the window layer. Without one the
// program can only run in console mode.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // The message boxes of the start-up (before the window is up). A host may
  // hold them until it knows whether a window follows (Run) or not
  // (EndWithoutWindow).
  virtual UiServices& Ui() = 0;
  // Shows the main window over `model` and returns when it closes, with the
  // process exit status (0; 2 when no window can be opened, with the cause
  // on standard error). The start switches of `cmd` are carried out once it
  // is up.
  virtual int Run(AppModel& model, const CommandLine& cmd) = 0;
  // The program ends without a window (console run, --help, --version,
  // --check): what the host held of the start-up goes to standard error.
  // Never touches a display.
  virtual void EndWithoutWindow() {}
};

// Runs the program with `args` (the arguments after the program name).
// `window` may be null. Returns the process exit status.
int RunApplication(const std::vector<std::string>& args, WindowHost* window,
                   const ConsoleRuns& runs);

// The program file's folder (from /proc/self/exe), without a trailing slash.
std::string ProgramFolder();
