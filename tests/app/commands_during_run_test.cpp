// The connection and project commands fired from inside a real run (the
// runs process events between steps): each refuses itself, and the run's
// sessions, rules and project stay as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/connection_commands.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "app/run_controller.h"
#include "common/sessions.h"
#include "common/ui_services.h"
#include "project/enums.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

// Order 2 has no customer, so the null check in the test's rule has both null and filled values to
// look at.
void MakeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "create table orders (id integer primary key, customer text);"
                         "insert into orders values (1, 'Ann'), (2, null), (3, 'Bob');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

CONN_INFO Sqlite(const std::string& path) {
  CONN_INFO c;
  c.dsType = DS_SQLITE;
  c.connectionString = "Database=" + path;
  return c;
}

// Keeps the global hook installed for one scope. The destructor removes it even when an ASSERT
// leaves the test early; otherwise a later pump would call a lambda whose captured locals are
// gone.
class PumpHook {
 public:
  explicit PumpHook(std::function<void()> f) { SetPumpMessageHook(std::move(f)); }
  ~PumpHook() { SetPumpMessageHook(nullptr); }
};

TEST(CommandsDuringRunTest, EveryReentryCommandIsRefusedFromInsideARun) {
  struct Case {
    const char* name;
    // Called from inside the run with the live objects. It checks the command's own return value
    // where there is one; the shared checks after the run cover the rest.
    std::function<void(AppModel&, ConnectionCommands&, RunController&, const std::string& other)> fire;
  };
  const std::vector<Case> cases = {
      {"connect", [](AppModel&, ConnectionCommands& c, RunController&, const std::string& other) {
         EXPECT_EQ(c.Connect(Sqlite(other)), ConnectionCommands::Outcome::kRefused);
       }},
      {"disconnect", [](AppModel&, ConnectionCommands& c, RunController&, const std::string&) {
         EXPECT_FALSE(c.Disconnect());
       }},
      {"new", [](AppModel& m, ConnectionCommands&, RunController&, const std::string&) { m.NewProject(); }},
      {"load", [](AppModel& m, ConnectionCommands&, RunController&, const std::string&) {
         m.LoadProjectCommand();
       }},
      {"recent file", [](AppModel& m, ConnectionCommands&, RunController&, const std::string&) {
         // Slot 0 holds the p.vdp saved before the run, an existing file, so an empty slot cannot
         // be the reason that nothing loads.
         m.RecentFileCommand(0);
       }},
      {"save as", [](AppModel& m, ConnectionCommands&, RunController&, const std::string&) {
         EXPECT_FALSE(m.SaveProjectAsCommand());
       }},
      {"exit", [](AppModel& m, ConnectionCommands&, RunController&, const std::string&) {
         EXPECT_FALSE(m.ExitCommand());
       }},
      {"second run", [](AppModel&, ConnectionCommands&, RunController& r, const std::string&) {
         EXPECT_EQ(r.RunAll(1), RunStart::kRefusedRunning);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string db = dir.File("orders.db");
    const std::string other = dir.File("other.db");
    MakeDatabase(db);
    // A real, usable database, so a refused connect can be put down to the run and not to a bad
    // target.
    MakeDatabase(other);
    ReplaceSessions(DS_SQLITE);
    ProgramSettings settings;
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    ScriptedUi ui;
    GlobalSessions sessions;
    AppModel model{settings, ui, sessions, false};
    // The sessions are passed as functions, not pointers, because replacing the sessions puts new
    // objects into the globals and a stored pointer would go stale.
    RunController runs{model, [] { return MainSession.get(); }, [] { return LookupSession.get(); }};
    ConnectionCommands connection{model, sessions, [&runs] { return runs.Running(); }, false};
    // The controller needs the model when it is built, so the model learns about runs only
    // afterwards. Without this query its commands could not tell that one is active.
    model.SetRunningQuery([&runs] { return runs.Running(); });
    ASSERT_EQ(connection.Connect(Sqlite(db)), ConnectionCommands::Outcome::kConnected);
    model.libraryPath = testenv::BinaryDir() + "/bin/lib_vld.db";
    Rule r;
    r.isVeldra = 0;
    r.table = "orders";
    r.column = "customer";
    r.colCheck = kCheckIsNull;
    r.not_ = 1;
    model.verifyList.rules = {r};
    ui.save_files.push_back(dir.File("p.vdp"));
    // Gives the project a path and a recent-files entry, and uses up the queued name, so the
    // queues start empty for the answers added below.
    ASSERT_TRUE(model.SaveProjectCommand());
    // Marks the project as modified again, so a command that got through and reset or saved the
    // project would show in the flag.
    model.SetModified();
    ui.messages.clear();
    // Whatever a dialog would answer is there; a refused command uses none.
    ui.open_files.push_back(dir.File("p.vdp"));
    ui.save_files.push_back(dir.File("q.vdp"));

    int fired = 0;
    {
      PumpHook hook([&] {
        // The hook is called many times in a run, but the post-increment is 0 only on the first
        // call. The command is fired once, and later calls just count.
        if (fired++ == 0) c.fire(model, connection, runs, other);
      });
      // The run has to finish normally although a command was fired in the middle of it.
      ASSERT_EQ(runs.RunAll(0), RunStart::kRan);
    }
    // Without this a run that never pumped events would pass every check below with nothing having
    // been tried.
    ASSERT_GT(fired, 0);
    EXPECT_TRUE(sessions.Connected());
    EXPECT_EQ(sessions.Connection().connectionString, "Database=" + db);
    EXPECT_EQ(model.CurrentPath(), dir.File("p.vdp"));
    EXPECT_EQ(model.Modified(), 1);
    EXPECT_EQ(model.verifyList.rules.size(), 1u);
    // One answer still waiting in each queue proves that no file dialog was opened.
    EXPECT_EQ(ui.open_files.size(), 1u);
    EXPECT_EQ(ui.save_files.size(), 1u);
    // The sessions are global and outlive this pass of the loop, so they are closed before the
    // temporary folder with their database goes.
    DisconnectSessions();
  }
}

}  // namespace
