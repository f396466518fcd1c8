// The Connect and Disconnect commands over the real sessions on SQLite files.
#include "app/connection_commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "common/sessions.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// The create table statement matters: sqlite3_open on its own writes nothing to a new file, so
// without it there would be no real database to connect to. The ASSERT macros return only from
// this helper, so after a failure here the calling test is marked failed but goes on.
void MakeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t(id integer primary key)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

CONN_INFO Sqlite(const std::string& text) {
  CONN_INFO c;
  c.dsType = DS_SQLITE;
  c.mode = 1;
  c.connectionString = text;
  c.owner = "main";
  return c;
}

// Commands over the global sessions, new and unconnected at the start and
// disconnected at the end; `running` is what the run controller would say.
struct Fixture {
  // The body runs after the member initialisers, so the model and the commands already exist when
  // the sessions are replaced and the settings path is set.
  Fixture() {
    ReplaceSessions(DS_SQLITE);
    settings.SetFilePath(dir.File("veldra.ini"));
    db = dir.File("shop.db");
    MakeDatabase(db);
  }
  // This body runs before any member is destroyed, so the database is closed while dir still
  // exists.
  ~Fixture() { DisconnectSessions(); }
  // Declaration order is construction order here: model is built from settings, ui and sessions,
  // and commands from model and sessions, so each must stand below what it uses.
  TempDir dir;
  std::string db;
  ProgramSettings settings;
  ScriptedUi ui;
  GlobalSessions sessions;
  AppModel model{settings, ui, sessions, false};
  bool running = false;
  // The lambda captures this and reads running at each call, so a test can flip the flag after
  // construction. A Fixture must therefore not be copied or moved.
  ConnectionCommands commands{model, sessions, [this] { return running; }, false};
};

TEST(ConnectionCommandsTest, ConnectShowsTheStepsAndRemembersTheConnectionWithoutSecrets) {
  Fixture f;
  const CONN_INFO info = Sqlite("Database=" + f.db + ";PWD=secret");
  ASSERT_EQ(f.commands.Connect(info), ConnectionCommands::Outcome::kConnected);
  EXPECT_TRUE(f.sessions.Connected());
  EXPECT_TRUE(f.ui.messages.empty());
  ASSERT_EQ(f.ui.statuses.size(), 2u);
  EXPECT_EQ(f.ui.statuses[0], "Connecting to database");
  EXPECT_EQ(f.ui.statuses[1], f.sessions.Describe());

  // Remembered in the settings file, and read back from it by a new
  // settings object, without the password.
  const std::string file = ReadFile(f.dir.File("veldra.ini"));
  EXPECT_EQ(file.find("secret"), std::string::npos) << file;
  // A second settings object shares no memory with f.settings, so the value it returns must really
  // have reached the file.
  ProgramSettings again;
  again.SetFilePath(f.dir.File("veldra.ini"));
  ASSERT_TRUE(again.LoadData());
  EXPECT_EQ(again.getStr(setting::kLastConnString), "Database=" + f.db);
  const CONN_INFO last = f.commands.LastConnection();
  EXPECT_EQ(last.connectionString, "Database=" + f.db);
  EXPECT_EQ(last.owner, "main");
  EXPECT_EQ(last.dsType, DS_SQLITE);
}

TEST(ConnectionCommandsTest, FailedConnectShowsTheReasonAndKeepsTheLastConnection) {
  Fixture f;
  ASSERT_EQ(f.commands.Connect(Sqlite("Database=" + f.db)), ConnectionCommands::Outcome::kConnected);
  // Drops the two statuses of the successful connect, so that the comparison below sees the failed
  // attempt alone.
  f.ui.statuses.clear();
  const std::string missing = f.dir.File("missing.db");
  EXPECT_EQ(f.commands.Connect(Sqlite("Database=" + missing)), ConnectionCommands::Outcome::kFailed);
  // The failed attempt also ends the connection made before it; the old session is not brought
  // back.
  EXPECT_FALSE(f.sessions.Connected());
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].caption, "Connection error");
  EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kError);
  EXPECT_NE(f.ui.messages[0].text.find("missing.db"), std::string::npos) << f.ui.messages[0].text;
  EXPECT_EQ(f.ui.statuses, (std::vector<std::string>{"Connecting to database", "Not connected"}));
  // A failed attempt does not replace the connection to reconnect with.
  EXPECT_EQ(f.commands.LastConnection().connectionString, "Database=" + f.db);
}

TEST(ConnectionCommandsTest, DisconnectMarksOnlyANamedProjectModified) {
  struct Case {
    bool named;
    int modified_after;
  };
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.named);
    Fixture f;
    if (c.named) {
      // Queues the file name for the save command below, which gives the project its name. The
      // other case skips this and keeps an unnamed project.
      f.ui.save_files.push_back(f.dir.File("p.vdp"));
      ASSERT_TRUE(f.model.SaveProjectAsCommand());
    }
    ASSERT_EQ(f.commands.Connect(Sqlite("Database=" + f.db)), ConnectionCommands::Outcome::kConnected);
    // Connecting leaves the count at 0 in both cases, so the 1 expected later for the named
    // project comes from Disconnect alone.
    ASSERT_EQ(f.model.Modified(), 0);
    EXPECT_TRUE(f.commands.Disconnect());
    EXPECT_FALSE(f.sessions.Connected());
    EXPECT_EQ(f.model.Modified(), c.modified_after);
    EXPECT_EQ(f.ui.statuses.back(), "Not connected");
  }
}

TEST(ConnectionCommandsTest, BothCommandsRefuseThemselvesWhileRunning) {
  // Connected before the run: neither command may touch the sessions the run
  // reads, whatever connection Connect is given.
  Fixture f;
  ASSERT_EQ(f.commands.Connect(Sqlite("Database=" + f.db)), ConnectionCommands::Outcome::kConnected);
  const std::string before = f.sessions.Describe();
  // A real second database, so that Connect could succeed if it were tried. The refusal is then
  // due to the run and not to a missing file, and a switch would show in Describe().
  MakeDatabase(f.dir.File("other.db"));
  f.ui.statuses.clear();
  f.running = true;
  EXPECT_EQ(f.commands.Connect(Sqlite("Database=" + f.dir.File("other.db"))),
            ConnectionCommands::Outcome::kRefused);
  EXPECT_FALSE(f.commands.Disconnect());
  EXPECT_TRUE(f.sessions.Connected());
  EXPECT_EQ(f.sessions.Describe(), before);
  EXPECT_EQ(f.commands.LastConnection().connectionString, "Database=" + f.db);
  EXPECT_TRUE(f.ui.statuses.empty());
  // One warning for each refused command, and no status line, since neither gets as far as an
  // attempt.
  ASSERT_EQ(f.ui.messages.size(), 2u);
  for (const ScriptedUi::Shown& m : f.ui.messages) EXPECT_EQ(m.icon, MsgIcon::kWarning);
  // After the run both work again.
  f.running = false;
  EXPECT_TRUE(f.commands.Disconnect());
  EXPECT_FALSE(f.sessions.Connected());
}

}  // namespace
