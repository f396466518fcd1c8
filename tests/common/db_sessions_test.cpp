// The two global sessions: made and replaced together, connected with one
// description.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/sessions.h"
#include "support/temp_dir.h"

namespace {

// Leaves the globals as a fresh program has them, whatever a test did.
class DbSessionsTest : public ::testing::Test {
 protected:
  // Disconnecting comes before the resets, because afterwards both pointers are null and no
  // session is left to disconnect.
  void TearDown() override {
    DisconnectSessions();
    MainSession.reset();
    LookupSession.reset();
  }
};

TEST_F(DbSessionsTest, ReplaceFallsBackToSqlite) {
  // Numbers that name no kind (-1, 7 and -5) are expected to give SQLite, and the return value
  // tells which kind was really made.
  struct Case {
    int32_t asked, made;
  } cases[] = {{-1, DS_SQLITE}, {0, DS_SQLITE}, {1, DS_ODBC}, {2, DS_PGSQL}, {7, DS_SQLITE}, {-5, DS_SQLITE}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceSessions(c.asked), c.made) << c.asked;
    ASSERT_NE(MainSession, nullptr);
    ASSERT_NE(LookupSession, nullptr);
    // Two separate objects are required, since each has to hold an open statement of its own, as
    // the next test does.
    EXPECT_NE(MainSession.get(), LookupSession.get());
    EXPECT_EQ(MainSession->DsType(), c.made);
    EXPECT_EQ(LookupSession->DsType(), c.made);
    EXPECT_EQ(MainSession->Connected, 0);
  }
}

TEST_F(DbSessionsTest, ConnectBothWithOneDescription) {
  TempDir dir;
  const std::string path = dir.File("s.db");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  sqlite3_exec(raw, "create table t (id integer primary key); insert into t values (1), (2);", nullptr, nullptr,
               nullptr);
  sqlite3_close(raw);

  ReplaceSessions(DS_ODBC);  // the other kind: connecting replaces them
  CONN_INFO info;
  info.connectionString = "Database=" + path;
  info.owner = "main";
  ASSERT_EQ(ConnectSessions(info), DbStatus::kOk) << MainSession->LastError;
  EXPECT_EQ(MainSession->DsType(), DS_SQLITE);
  EXPECT_NE(MainSession->Connected, 0);
  EXPECT_NE(LookupSession->Connected, 0);
  // Equality is checked through operator!=, so false means that both sessions hold the same
  // description.
  EXPECT_FALSE(LookupSession->Connection != MainSession->Connection);
  EXPECT_EQ(LookupSession->Owner(), "main");

  // The scan stays open on MainSession while LookupSession answers.
  ASSERT_EQ(MainSession->Execute("select id from t order by id", 0), DbStatus::kOk);
  // Takes the first of the two rows, so that one is left to fetch after the count.
  ASSERT_EQ(MainSession->Fetch(0), DbStatus::kOk);
  ASSERT_EQ(LookupSession->ExecuteDirect("select count(*) from t", 0), DbStatus::kOk);
  ASSERT_EQ(LookupSession->Fetch(0), DbStatus::kOk);
  int32_t n = 0;
  LookupSession->GetDataInt(1, n, 0, 0);
  EXPECT_EQ(n, 2);
  LookupSession->CloseCursor(0);
  // Gets the second row, which shows that running and closing statement 0 on LookupSession left
  // statement 0 of MainSession alone.
  EXPECT_EQ(MainSession->Fetch(0), DbStatus::kOk);
  MainSession->CloseCursor(0);

  // A missing file: both unconnected, both say why.
  CONN_INFO missing;
  missing.connectionString = "Database=" + dir.File("gone.db");
  // Both sessions are still connected here, so the failure also has to end the connections that
  // worked before.
  EXPECT_EQ(ConnectSessions(missing), DbStatus::kError);
  EXPECT_EQ(MainSession->Connected, 0);
  EXPECT_EQ(LookupSession->Connected, 0);
  EXPECT_NE(MainSession->LastError.find("Database file not found"), std::string::npos);
  EXPECT_EQ(LookupSession->LastError, MainSession->LastError);
  // A failed connect still leaves the new description in the session, not the earlier one.
  EXPECT_FALSE(LookupSession->Connection != missing);
}

}  // namespace
