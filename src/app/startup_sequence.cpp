#include "app/startup_sequence.h"

#include "app/app_model.h"
#include "app/connection_commands.h"
#include "app/program_settings.h"
#include "common/ui_services.h"

void RunStartupSequence(AppModel& model, ConnectionCommands& connection, StartupWindow& window,
                        const StartupSwitches& switches) {
  ProgramSettings& s = model.Settings();
  UiServices& ui = model.Ui();
  window.ShowTipAtStartup();
  ui.SetStatus(app_text::kNotConnected);
  model.OpenStartProject(switches.project);

  if (!model.Connected() && s.getInt(setting::kRestoreConn) != 0 &&
      s.getInt(setting::kIsConnected) != 0) {
    const CONN_INFO last = connection.LastConnection();
    if (!last.connectionString.empty()) connection.Connect(last);
  }
  if (!model.Connected() && s.getInt(setting::kAskConnect) != 0 &&
      s.getInt(setting::kUseConnect) != 0) {
    CONN_INFO chosen = connection.LastConnection();
    if (window.AskConnection(chosen)) connection.Connect(chosen);
  }

  ui.SetStatus(connection.StatusText());
  model.UpdateTitle();

  if (switches.clearing) window.StartCleaning();
  if (switches.verification) window.StartVerification();
}
