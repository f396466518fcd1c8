#pragma once
// WindowRunFixture: the window's runs without the main window: a
// RunController over an AppModel and a real SQLite file of the test's own,
// with private settings in the test's folder.

#include <memory>
#include <string>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/run_controller.h"
#include "app/session_port.h"
#include "common/db.h"
#include "support/scripted_ui.h"
#include "support/session_ports.h"
#include "support/temp_dir.h"

// Runs `sql` on the SQLite file `file`; the values of the rows it returns,
// joined without separator (a failure is a test failure).
std::string SqliteText(const std::string& file, const std::string& sql);

struct WindowRunFixture {
  // Creates the database file with `schema_sql` and connects both sessions.
  explicit WindowRunFixture(const std::string& schema_sql);

  std::unique_ptr<CDB> Connect();

  TempDir dir;
  std::string file;
  ProgramSettings settings;
  ScriptedUi ui;
  NoSessionPort port;
  AppModel model{settings, ui, port, false};
  std::unique_ptr<CDB> main;
  std::unique_ptr<CDB> lookup;
  RunController runs{model, [this] { return main.get(); }, [this] { return lookup.get(); }};
};
