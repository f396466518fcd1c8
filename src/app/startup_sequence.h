#pragma once
// The main window's start-up sequence, run once by its one-shot timer after
// the window is shown: the tip of the day, the start project, the
// reconnection or the connection dialog, the status line and title, then the
// runs the command line asked for.
//
// What needs a dialog or starts a run is the window's: it implements
// StartupWindow. Not thread-safe; runs on the window's thread.

#include <string>

#include "common/conn_info.h"

class AppModel;
class ConnectionCommands;

class StartupWindow {
 public:
  virtual ~StartupWindow() = default;
  // The tip dialog, modally, when it is set to show at start-up (the dialog
  // remembers that itself).
  virtual void ShowTipAtStartup() = 0;
  // The connection dialog, modally, opened on `info` (the last connection,
  // without its password). True with the chosen connection in `info` on OK;
  // false when cancelled.
  virtual bool AskConnection(CONN_INFO& info) = 0;
  // Start a cleaning run, or a verification run, of all rules. Called in
  // this order when both are asked for; the window posts them, so each runs
  // after the sequence has returned and the first has ended.
  virtual void StartCleaning() = 0;
  virtual void StartVerification() = 0;
};

struct StartupSwitches {
  std::string project;        // the project named on the command line ("" = none)
  bool clearing = false;      // "r": run cleaning
  bool verification = false;  // "v": run verification
};

// The sequence, in order:
//   1. the tip (StartupWindow::ShowTipAtStartup);
//   2. status "Not connected";
//   3. the start project (AppModel::OpenStartProject); its stored
//      connection may connect;
//   4. still unconnected, with the settings RestoreConn and isConnected on
//      and a remembered connection: Connect with it;
//   5. still unconnected, with AskConnect and UseConnect on: the connection
//      dialog, and on OK Connect with its choice;
//   6. the status line (the connection's text or "Not connected") and the
//      title;
//   7. the switches: cleaning, then verification.
// A connection that fails shows its error (ConnectionCommands) and the
// sequence goes on unconnected.
void RunStartupSequence(AppModel& model, ConnectionCommands& connection, StartupWindow& window,
                        const StartupSwitches& switches);
