#pragma once
// ConnectionCommands: the main window's Connect and Disconnect commands
// without widgets. Connect switches both sessions to a connection, shows
// "Connecting to database" and then the connection's text, or the error
// ("Connection error") and "Not connected"; on success it remembers the
// connection in the settings without its secrets, for the reconnection at
// start-up. Disconnect drops both sessions' connections; a named project
// becomes modified (its file names the connection it was saved with).
//
// Both refuse themselves while a run is on: the run reads the sessions.
// Not thread-safe; everything runs on the window's thread.

#include <functional>
#include <string>

#include "project/connection.h"

class AppModel;
class ProgramSettings;
class SessionPort;
class UiServices;

namespace app_text {
inline constexpr char kNotConnected[] = "Not connected";
inline constexpr char kConnecting[] = "Connecting to database";
inline constexpr char kConnectionError[] = "Connection error";
}  // namespace app_text

class ConnectionCommands {
 public:
  // True while a run is on (the run controller answers it).
  using RunningQuery = std::function<bool()>;

  // All borrowed; they must outlive this object. `console_mode`: the status
  // line is left alone.
  ConnectionCommands(AppModel& model, SessionPort& sessions, RunningQuery running,
                     bool console_mode);

  enum class Outcome {
    kConnected,
    kFailed,   // the error was shown; the sessions are unconnected
    kRefused,  // a run is on; nothing was changed
  };

  // The connect step with `info` (what the connection dialog gave).
  Outcome Connect(const CONN_INFO& info);
  // The connection last remembered by Connect (no secrets; a password must
  // be asked again). Empty connection string when none was remembered.
  CONN_INFO LastConnection() const;
  // The status line's text: the main session's connection while connected,
  // else "Not connected".
  std::string StatusText() const;
  // Disconnects both sessions. Returns false (and changes nothing) while a
  // run is on.
  bool Disconnect();

 private:
  void Refuse();
  AppModel& model_;
  SessionPort& sessions_;
  RunningQuery running_;
  bool console_mode_;
};
