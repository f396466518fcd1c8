/*
 * Carries out Connect and Disconnect on the session port and keeps the status line and the
 * remembered connection in step with the outcome. Both commands ask the running query before
 * touching anything. Connect writes the settings only after the sessions report a connection, and
 * LastConnection reads the same four settings back.
 */
#include "app/connection_commands.h"

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/session_port.h"
#include "common/conn_string.h"
#include "common/ui_services.h"

ConnectionCommands::ConnectionCommands(AppModel& model, SessionPort& sessions,
                                       RunningQuery running, bool console_mode)
    : model_(model), sessions_(sessions), running_(std::move(running)),
      console_mode_(console_mode) {}

void ConnectionCommands::Refuse() {
  model_.Ui().Message(app_text::kRefusedWhileRunning, app_text::kTitle, MsgIcon::kWarning,
                      MsgButtons::kOk);
}

ConnectionCommands::Outcome ConnectionCommands::Connect(const CONN_INFO& info) {
  // An unset query means that no run is ever on; calling an empty std::function would throw.
  if (running_ && running_()) {
    Refuse();
    return Outcome::kRefused;
  }
  UiServices& ui = model_.Ui();
  if (!console_mode_) ui.SetStatus(app_text::kConnecting);
  // Success is read from the port's state afterwards, not from a return value here.
  sessions_.Replace(info);
  if (!sessions_.Connected()) {
    std::string error = sessions_.LastError();
    if (error.empty()) error = "The database could not be connected.";
    ui.Message(error, app_text::kConnectionError, MsgIcon::kError, MsgButtons::kOk);
    if (!console_mode_) ui.SetStatus(app_text::kNotConnected);
    return Outcome::kFailed;
  }
  // Reached only when connected, so a failed attempt leaves the previously remembered connection
  // in the settings.
  ProgramSettings& s = model_.Settings();
  s.setInt(setting::kLastConnType, info.dsType);
  s.setInt(setting::kLastConnMode, info.mode);
  s.setStr(setting::kLastConnString, connstr::StripPasswordsOf(info.dsType, info.connectionString));
  s.setStr(setting::kLastConnOwner, info.owner);
  s.SaveData();
  if (!console_mode_) ui.SetStatus(sessions_.Describe());
  return Outcome::kConnected;
}

CONN_INFO ConnectionCommands::LastConnection() const {
  ProgramSettings& s = model_.Settings();
  CONN_INFO info;
  // The type is read first because stripping the passwords from the connection string depends on
  // it.
  info.dsType = s.getInt(setting::kLastConnType);
  info.mode = s.getInt(setting::kLastConnMode);
  // Stripped again: a settings file edited by hand must not bring a secret in.
  info.connectionString = connstr::StripPasswordsOf(info.dsType, s.getStr(setting::kLastConnString));
  info.owner = s.getStr(setting::kLastConnOwner);
  return info;
}

bool ConnectionCommands::Disconnect() {
  if (running_ && running_()) {
    Refuse();
    return false;
  }
  sessions_.Disconnect();
  // A project without a path has no file that names a connection, so it is not marked here.
  if (!model_.CurrentPath().empty()) model_.SetModified();
  if (!console_mode_) model_.Ui().SetStatus(app_text::kNotConnected);
  return true;
}

std::string ConnectionCommands::StatusText() const {
  return sessions_.Connected() ? sessions_.Describe() : std::string(app_text::kNotConnected);
}
