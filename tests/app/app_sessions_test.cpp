// The project commands with the real database sessions on SQLite files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "common/sessions.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// The folders are made first because SQLite creates a missing file but not its parent folders. A
// failed ASSERT leaves only this helper, and the calling test carries on.
void MakeDatabase(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t(id integer primary key, c text)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

CONN_INFO Sqlite(const std::string& path) {
  CONN_INFO c;
  c.dsType = DS_SQLITE;
  c.mode = 1;
  c.connectionString = "Database=" + path;
  return c;
}

// A model over the global sessions; the sessions are new and unconnected at
// the start and disconnected at the end of every test.
struct Fixture {
  // The sessions are globals shared by all tests, so each fixture starts by replacing whatever the
  // previous one left.
  Fixture() {
    ReplaceSessions(DS_SQLITE);
    settings.SetFilePath(dir.File("veldra.ini"));
  }
  // This body runs before the members are destroyed, so the database files are closed by the time
  // the temporary folder goes.
  ~Fixture() { DisconnectSessions(); }
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  GlobalSessions sessions;
  AppModel model{settings, ui, sessions, false};
};

TEST(AppSessionsTest, StoredConnectionIsSavedAndApplied) {
  Fixture f;
  const std::string db = f.dir.File("shop.db");
  MakeDatabase(db);
  ASSERT_TRUE(CDB::isOK(ConnectSessions(Sqlite(db))));
  const std::string path = f.dir.File("p.vdp");
  ASSERT_TRUE(f.model.SaveProject(path));
  // The closing newline in the search makes sure the stored value ends right after the path.
  EXPECT_NE(ReadFile(path).find("Connection.connectionString=Database=" + db + "\n"), std::string::npos);

  DisconnectSessions();
  // Starts again from unconnected sessions, so that the connection found below can only come from
  // the project file.
  ReplaceSessions(DS_SQLITE);
  f.model.LoadProject(path);
  ASSERT_TRUE(f.sessions.Connected());
  // Loading has to connect both global sessions, not just the main one.
  EXPECT_EQ(LookupSession->Connected, 1);
  EXPECT_EQ(LookupSession->Connection.connectionString, "Database=" + db);
  EXPECT_EQ(f.ui.statuses.back(), MainSession->ConInfo(1, 1));
  EXPECT_NE(f.ui.statuses.back().find(db), std::string::npos);

  // The same connection again: the sessions are left as they are.
  const CDB* before = MainSession.get();
  // Cleared so that a status from a second connect would be noticed. Together with the unchanged
  // pointer, the empty list shows that no reconnect took place.
  f.ui.statuses.clear();
  f.model.LoadProject(path);
  EXPECT_EQ(MainSession.get(), before);
  EXPECT_TRUE(f.ui.statuses.empty());
}

TEST(AppSessionsTest, ProjectWithoutConnectionDisconnects) {
  Fixture f;
  const std::string path = f.dir.File("p.vdp");
  ASSERT_TRUE(f.model.SaveProject(path));  // not connected: no connection stored
  EXPECT_EQ(ReadFile(path).find("Connection"), std::string::npos);
  const std::string db = f.dir.File("shop.db");
  MakeDatabase(db);
  ASSERT_TRUE(CDB::isOK(ConnectSessions(Sqlite(db))));
  // The live connection does not survive the load: a file that stores none means unconnected, and
  // that is no error worth a message.
  f.model.LoadProject(path);
  EXPECT_FALSE(f.sessions.Connected());
  EXPECT_TRUE(f.ui.messages.empty());
}

TEST(AppSessionsTest, RelativeDatabasePathMovesWithTheProject) {
  Fixture f;
  const std::string folder = f.dir.File("moved/here");
  MakeDatabase(folder + "/data/shop.db");
  const std::string path = folder + "/p.vdp";
  ASSERT_TRUE(WriteFile(path,
                        "Connection.dsType=0\nConnection.mode=1\n"
                        "Connection.connectionString=Database=data/shop.db;ReadOnly=1\n"
                        "[General]\nItems=0\n"));
  f.model.LoadProject(path);
  ASSERT_TRUE(f.sessions.Connected()) << MainSession->LastError;
  // The relative path is resolved against the project's folder, not the working directory, and the
  // options after it are kept: data/shop.db;ReadOnly=1 becomes <folder>/data/shop.db;ReadOnly=1.
  EXPECT_EQ(MainSession->Connection.connectionString, "Database=" + folder + "/data/shop.db;ReadOnly=1");

  // Saved into the same folder the relative form stays; elsewhere the path
  // is written in full.
  f.model.SetModified();
  ASSERT_TRUE(f.model.SaveProjectCommand());
  EXPECT_NE(ReadFile(path).find("connectionString=Database=data/shop.db;ReadOnly=1\n"), std::string::npos)
      << ReadFile(path);
  // This target lies two folders above the first project, and the database is below it too. The
  // full path is still expected, so being below the new folder is not enough for the relative
  // form.
  const std::string other = f.dir.File("other.vdp");
  ASSERT_TRUE(f.model.SaveProject(other));
  EXPECT_NE(ReadFile(other).find("connectionString=Database=" + folder + "/data/shop.db;ReadOnly=1\n"),
            std::string::npos)
      << ReadFile(other);
}

TEST(AppSessionsTest, ConnectionThatFailsLeavesTheProgramUnconnectedQuietly) {
  Fixture f;
  const std::string path = f.dir.File("p.vdp");
  ASSERT_TRUE(WriteFile(path, "Connection.dsType=0\nConnection.connectionString=Database=gone.db\n[General]\n"));
  f.model.LoadProject(path);
  EXPECT_FALSE(f.sessions.Connected());
  EXPECT_TRUE(f.ui.messages.empty());
  // The status names the full path, which shows that gone.db was resolved against the project's
  // folder before the attempt.
  EXPECT_NE(f.ui.statuses.back().find(f.dir.File("gone.db")), std::string::npos);
  // SQLite by default creates a missing file on opening; a mistyped path must not leave an empty
  // database behind.
  EXPECT_FALSE(std::filesystem::exists(f.dir.File("gone.db")));
}

TEST(AppSessionsTest, PasswordsAreNotWritten) {
  Fixture f;
  // A rule without a connection of its own comes first, so that saving handles both kinds in one
  // project.
  f.model.rules.Append(Rule());
  // Each rule's own connection carries its secret in another form.
  for (const char* conn : {"DSN=pg;UID=u;PWD=secret", "DSN=pg;UID=u;pqopt={password=secret}",
                           "DSN=pg;pqopt={sslmode=require password='secret'};UID=u",
                           "DRIVER=x;AccessToken=secret", "DRIVER=x;Server=https://u:secret@h/"}) {
    // CustomConn is what gives the rule its own connection. In the third string the quoted
    // password goes together with the blank before it, so {sslmode=require password='secret'} is
    // stored as {sslmode=require}.
    Rule r;
    r.CustomConn = 1;
    r.CustomConnInfo.dsType = DS_ODBC;
    r.CustomConnInfo.connectionString = conn;
    f.model.rules.Append(r);
  }
  const std::string path = f.dir.File("p.vdp");
  ASSERT_TRUE(f.model.SaveProject(path));
  const std::string text = ReadFile(path);
  // The whole file is searched, so a secret that slipped into any other key would be caught as
  // well.
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  // What is not secret stays.
  EXPECT_NE(text.find("=DSN=pg;pqopt={sslmode=require};UID=u\n"), std::string::npos) << text;
}

}  // namespace
