// The console run's engine runs over the program's sessions on a real SQLite
// file: the last report they record.

#include "app/engine_runs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "common/sessions.h"
#include "project/enums.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

// Runs the verification twice on one model, first with a report path that can be written and then
// with one that cannot. The recorded last report must change only with the first run.
TEST(EngineRunsTest, LastReportIsTheReportTheRunWrote) {
  TempDir dir;
  const std::string file = dir.File("orders.db");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "create table orders (id integer primary key, customer text);"
                         "insert into orders values (1, 'Ann'), (2, null);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  // The sessions belong to the program and not to this test. They are set to the SQLite kind
  // before ConnectSessions opens them, and disconnected at the end.
  ReplaceSessions(DS_SQLITE);
  CONN_INFO info;
  info.dsType = DS_SQLITE;
  info.mode = 1;
  info.connectionString = "Database=" + file;
  ASSERT_TRUE(CDB::isOK(ConnectSessions(info)));

  ProgramSettings settings;
  settings.SetFilePath(dir.File("veldra.ini"));
  ScriptedUi ui;
  GlobalSessions sessions;
  AppModel model{settings, ui, sessions, true};
  model.libraryPath = testenv::BinaryDir() + "/bin/lib_vld.db";
  Rule r;
  r.table = "orders";
  r.column = "customer";
  r.colCheck = kCheckIsNull;
  r.not_ = 1;
  model.rules.Append(r);
  model.properties.verifyFormat = 2;  // text
  const ConsoleRuns runs = MakeEngineRuns();

  // Written: recorded.
  model.properties.verifyReport = dir.File("verify.txt");
  EXPECT_TRUE(runs.verification(model, {}).reportWritten);
  EXPECT_EQ(model.properties.GetVerifyReport(1), dir.File("verify.txt"));
  // Not written: the last report stays the one before.
  model.properties.verifyReport = dir.File("no such folder/verify.txt");
  // The folder in this path does not exist, so the report file cannot be created. The model still
  // carries the path recorded by the first run, and a run that recorded its path without writing
  // would replace it and fail the next check.
  EXPECT_FALSE(runs.verification(model, {}).reportWritten);
  EXPECT_EQ(model.properties.GetVerifyReport(1), dir.File("verify.txt"));
  DisconnectSessions();
}

}  // namespace
