// The SQL console's model on real SQLite files: results read in blocks, the
// private statement (statement 0 and its scan are never touched), sessions
// replaced between executions, several statements in one text, errors,
// changed rows, and the refusal while rules are executed.

#include "app/sql_console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_model.h"
#include "common/db.h"
#include "program_support.h"
#include "support/temp_dir.h"

namespace {

using Outcome = SqlConsole::Outcome;

// Returns the session even when connecting failed, after recording the failure, because ASSERT
// cannot be used in a function that returns a value.
std::unique_ptr<CDB> Open(const std::string& file) {
  std::unique_ptr<CDB> db = CDB::newDB(DS_SQLITE);
  CONN_INFO info;
  info.dsType = DS_SQLITE;
  info.mode = 1;
  info.connectionString = "Database=" + file;
  if (!CDB::isOK(db->Connect(info))) ADD_FAILURE() << "connect: " << db->LastError;
  return db;
}

// A database with `rows` numbered rows in table n (id 1..rows, name "n<id>").
std::string Numbers(const TempDir& dir, const std::string& name, int rows) {
  const std::string file = dir.File(name);
  // The recursive query counts from 1 up to the wanted number. The note column stays null, so
  // tests can look for nulls in it and later count the rows a change has marked.
  Sql(file,
      "create table n (id integer primary key, name text, note text);"
      "with recursive c(i) as (select 1 union all select i + 1 from c where i < " +
          std::to_string(rows) + ") insert into n select i, 'n' || i, null from c;");
  return file;
}

// The session the console asks for: whatever `session` holds at the time.
struct Console {
  // Owns the session and the console on it. The session is declared first and so outlives the
  // console; tests may reset or replace it in between, as the console looks it up through the
  // function.
  explicit Console(std::unique_ptr<CDB> db) : session(std::move(db)) {}
  std::unique_ptr<CDB> session;
  // Has no effect until a test passes it to the console with SetRunningQuery.
  bool running = false;
  SqlConsole console{[this] { return session.get(); }};
};

TEST(SqlConsoleTest, AQueryIsReadInBlocksAsTheGridAsks) {
  TempDir dir;
  Console c(Open(Numbers(dir, "n.db", 600)));
  ASSERT_EQ(c.console.Run("select id, name, note from n order by id"), Outcome::kDone)
      << c.console.Message();
  ASSERT_TRUE(c.console.HasResult());
  EXPECT_EQ(c.console.Columns(), (std::vector<std::string>{"id", "name", "note"}));
  EXPECT_TRUE(c.console.ColumnIsNumeric(0));
  EXPECT_FALSE(c.console.ColumnIsNumeric(1));
  EXPECT_EQ(c.console.RowsRead(), 0u) << "nothing is read before the grid asks";
  EXPECT_FALSE(c.console.AllRead());
  EXPECT_EQ(c.console.Message(), "");

  // Of 600 rows, two blocks of 256 leave 88. That short third block already tells the console the
  // result has ended, so AllRead is true before a further call returns 0.
  EXPECT_EQ(c.console.FetchMore(256), 256u);
  EXPECT_EQ(c.console.ResultNote(), "256 rows read so far; scroll down for more.");
  EXPECT_EQ(c.console.Value(0, 0), "1");
  EXPECT_EQ(c.console.Value(255, 1), "n256");
  EXPECT_TRUE(c.console.IsNull(0, 2));
  EXPECT_FALSE(c.console.IsNull(0, 1));
  EXPECT_EQ(c.console.FetchMore(256), 256u);
  EXPECT_EQ(c.console.FetchMore(256), 88u);
  EXPECT_TRUE(c.console.AllRead());
  EXPECT_EQ(c.console.RowsRead(), 600u);
  EXPECT_EQ(c.console.Value(599, 0), "600");
  EXPECT_EQ(c.console.FetchMore(256), 0u);
  EXPECT_EQ(c.console.ResultNote(), "600 rows.");
  // A query has no count of changed rows; -1 keeps that apart from a change that affected 0.
  EXPECT_EQ(c.console.RowsAffected(), -1);

  // An empty result is still a result: it ends at the first fetch and has a note of its own.
  ASSERT_EQ(c.console.Run("select * from n where id < 0"), Outcome::kDone);
  EXPECT_EQ(c.console.FetchMore(), 0u);
  EXPECT_TRUE(c.console.AllRead());
  EXPECT_EQ(c.console.ResultNote(), "No rows.");
}

TEST(SqlConsoleTest, AMillionRowResultIsReadOnlyAsFarAsAsked) {
  TempDir dir;
  // The table is not used here. The million rows come from the query itself, and SQLite makes them
  // one at a time as they are fetched.
  Console c(Open(Numbers(dir, "n.db", 1)));
  ASSERT_EQ(c.console.Run("with recursive c(i) as (select 1 union all select i + 1 from c where i < 1000000) "
                          "select i, 'row ' || i from c"),
            Outcome::kDone);
  size_t read = 0;
  while (read <= console_limits::kManyRows) read += c.console.FetchMore(1000);
  // The loop stops at the first total above the limit. Eleven blocks of 1,000 therefore mean that
  // 10,000 did not exceed it and 11,000 did, which is when the note gains its extra sentence.
  EXPECT_EQ(read, 11000u);
  EXPECT_EQ(c.console.RowsRead(), 11000u);
  EXPECT_FALSE(c.console.AllRead());
  EXPECT_EQ(c.console.Value(10999, 1), "row 11000");
  EXPECT_EQ(c.console.ResultNote(),
            std::string("11,000 rows read so far; scroll down for more. ") + console_text::kManyRowsNote);
}

TEST(SqlConsoleTest, NeverUsesStatementZeroWhereAScanStaysOpen) {
  TempDir dir;
  Console c(Open(Numbers(dir, "n.db", 10)));
  CDB& db = *c.session;
  // The scan stops after three of ten rows. If the console executed anything on statement 0, the
  // later fetches would not continue at 4.
  ASSERT_TRUE(CDB::isOK(db.Execute("select id from n order by id", 0)));
  std::string v;
  int32_t len = 0;
  for (const char* want : {"1", "2", "3"}) {
    ASSERT_TRUE(CDB::isOK(db.Fetch(0)));
    db.GetData(1, v, len, 0);
    EXPECT_EQ(v, want);
  }
  // Queries, changes and failures on the console in between.
  ASSERT_EQ(c.console.Run("select name from n order by id desc"), Outcome::kDone);
  EXPECT_EQ(c.console.FetchMore(), 10u);
  EXPECT_EQ(c.console.Value(0, 0), "n10");
  // Changes the very table being scanned, on the same session. Only notes are altered, neither the
  // ids nor their order, so the scan's remaining rows stay the same.
  EXPECT_EQ(c.console.Run("update n set note = 'x' where id > 8; select count(*) from n"), Outcome::kDone);
  EXPECT_EQ(c.console.Run("select * from missing"), Outcome::kFailed);
  EXPECT_GT(c.console.Statement(), 0);
  for (const char* want : {"4", "5", "6", "7", "8", "9", "10"}) {
    ASSERT_TRUE(CDB::isOK(db.Fetch(0))) << "the scan on statement 0 lost its place: " << db.LastError;
    db.GetData(1, v, len, 0);
    EXPECT_EQ(v, want);
  }
  // Ending right after 10 shows that no row was skipped or repeated.
  EXPECT_EQ(db.Fetch(0), DbStatus::kNoData);
}

TEST(SqlConsoleTest, ASessionReplacedBetweenTwoExecutionsIsPickedUp) {
  TempDir dir;
  const std::string first = Numbers(dir, "first.db", 3);
  const std::string second = Numbers(dir, "second.db", 5);
  Console c(Open(first));
  ASSERT_EQ(c.console.Run("select count(*) from n"), Outcome::kDone);
  c.console.FetchMore();
  EXPECT_EQ(c.console.Value(0, 0), "3");
  // A result left open while the sessions are replaced (the new session may
  // well take the old one's address): reading on says the connection ended.
  ASSERT_EQ(c.console.Run("select id from n"), Outcome::kDone);
  // Reads one of three rows, so the result is still open when its session is destroyed.
  EXPECT_EQ(c.console.FetchMore(1), 1u);
  c.session.reset();
  c.session = Open(second);
  EXPECT_EQ(c.console.FetchMore(), 0u);
  // AllRead means that nothing more can be read, not that the result was complete; the error
  // message and the note say that it was cut short.
  EXPECT_TRUE(c.console.AllRead());
  EXPECT_EQ(c.console.RowsRead(), 1u);
  EXPECT_TRUE(c.console.MessageIsError());
  EXPECT_EQ(c.console.Message(), console_text::kConnectionEnded);
  EXPECT_EQ(c.console.ResultNote(), "1 row read; the rest was not read.");

  // The failed read does not block the console: the next execution takes the new session and
  // counts that file's five rows.
  ASSERT_EQ(c.console.Run("select count(*) from n"), Outcome::kDone) << c.console.Message();
  c.console.FetchMore();
  EXPECT_EQ(c.console.Value(0, 0), "5");
  EXPECT_GT(c.console.Statement(), 0);

  // The same session object, disconnected and connected again: its
  // statements are gone, and the console allocates its own anew.
  const CONN_INFO info = c.session->Connection;
  // The connection data was copied beforehand, as it is needed to connect the same object again.
  // Until then a disconnected session is treated like a missing one.
  c.session->Disconnect();
  EXPECT_EQ(c.console.Run("select 1"), Outcome::kNotConnected);
  EXPECT_EQ(c.console.Message(), console_text::kNotConnected);
  ASSERT_TRUE(CDB::isOK(c.session->Connect(info)));
  ASSERT_EQ(c.console.Run("select count(*) from n"), Outcome::kDone) << c.console.Message();
  c.console.FetchMore();
  // The same object is back, but a statement number kept from before the disconnect would no
  // longer be valid on it.
  EXPECT_EQ(c.console.Value(0, 0), "5");

  c.session.reset();
  EXPECT_EQ(c.console.Run("select 1"), Outcome::kNotConnected);
}

TEST(SqlConsoleTest, SeveralStatementsRunInTurnAndTheLastResultIsShown) {
  TempDir dir;
  const std::string file = Numbers(dir, "n.db", 3);
  Console c(Open(file));
  // The cases share one database and run in order: the table "other" must be created before rows
  // go into it. An affected count of -1 marks queries and statements without a count, and for
  // several statements the last one decides.
  struct Case {
    const char* text;
    Outcome outcome;
    const char* message;
    int64_t affected;
  } cases[] = {
      {"update n set note = 'a' where id >= 2", Outcome::kDone, "2 rows affected.", 2},
      {"delete from n where id = 99", Outcome::kDone, "0 rows affected.", 0},
      {"insert into n values (4, 'n4', null)", Outcome::kDone, "1 row affected.", 1},
      {"create table other (x integer)", Outcome::kDone, "The statement ran.", -1},
      {"insert into other values (1); insert into other values (2), (3);", Outcome::kDone,
       "2 statements ran; the last one affected 2 rows.", 2},
      {"insert into other values (4);\n create index ox on other (x)", Outcome::kDone, "2 statements ran.", -1},
      {"select 1; select 2, 3", Outcome::kDone, "2 statements ran; the result is the last one's.", -1},
      {"  -- nothing but a comment\n ; ", Outcome::kNothingToRun, console_text::kNothingToRun, -1},
      {"", Outcome::kNothingToRun, console_text::kNothingToRun, -1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.console.Run(k.text), k.outcome) << k.text;
    EXPECT_EQ(c.console.Message(), k.message) << k.text;
    EXPECT_FALSE(c.console.MessageIsError()) << k.text;
    EXPECT_EQ(c.console.RowsAffected(), k.affected) << k.text;
  }
  // The last case was an empty text, which leaves no columns from the query two cases earlier.
  EXPECT_EQ(c.console.Columns().size(), 0u);
  c.console.Run("select 1; select 2, 3");
  // The first query has one column and the second has two, so a count of 2 shows whose result was
  // kept.
  EXPECT_EQ(c.console.Columns().size(), 2u);
  // One row, then two, then one were inserted, which makes four. The count is taken from the file
  // and not from the console's session.
  EXPECT_EQ(Sql(file, "select count(*) from other"), "4");
}

TEST(SqlConsoleTest, AFailureStopsTheRestAndNamesItsStatement) {
  TempDir dir;
  const std::string file = Numbers(dir, "n.db", 3);
  Console c(Open(file));
  EXPECT_EQ(c.console.Run("select x from nowhere"), Outcome::kFailed);
  EXPECT_TRUE(c.console.MessageIsError());
  EXPECT_NE(c.console.LastError().find("no such table: nowhere"), std::string::npos) << c.console.LastError();
  // A statement that stands alone gives the database's text unchanged; the number is added when
  // there are several.
  EXPECT_EQ(c.console.Message(), c.console.LastError());
  EXPECT_FALSE(c.console.HasResult());

  EXPECT_EQ(c.console.Run("update n set note = 'ran'; selec 1; delete from n"), Outcome::kFailed);
  // Searching backwards from position 0 can match at the start alone, so this tests how the
  // message begins.
  EXPECT_EQ(c.console.Message().rfind("Statement 2 of 3 failed: ", 0), 0u) << c.console.Message();
  EXPECT_NE(c.console.Message().find("syntax error"), std::string::npos) << c.console.Message();
  // The statements are not undone as a group: what ran before the failure stays in the file, and
  // what follows it is not attempted.
  EXPECT_EQ(Sql(file, "select count(*) from n where note = 'ran'"), "3") << "the first statement ran";
  EXPECT_EQ(Sql(file, "select count(*) from n"), "3") << "the third did not";

  // The next run starts clean.
  EXPECT_EQ(c.console.Run("select 1"), Outcome::kDone);
  EXPECT_FALSE(c.console.MessageIsError());
  EXPECT_EQ(c.console.LastError(), "");
}

TEST(SqlConsoleTest, AFailureWhileReadingKeepsTheRowsRead) {
  TempDir dir;
  Console c(Open(Numbers(dir, "n.db", 100)));
  ASSERT_EQ(c.console.Run("select id from n"), Outcome::kDone);
  EXPECT_EQ(c.console.FetchMore(10), 10u);
  DbFaultPlan plan;
  // The count starts when the plan is set: four fetches succeed and the fifth loses the
  // connection. With the ten rows read earlier that makes 14.
  plan.dropAtFetch = 5;
  c.session->InjectFaults(plan);
  EXPECT_EQ(c.console.FetchMore(10), 4u);
  // After the failure the result is finished as far as reading goes, so a grid that asks until
  // AllRead stops asking.
  EXPECT_TRUE(c.console.AllRead());
  EXPECT_EQ(c.console.RowsRead(), 14u);
  EXPECT_TRUE(c.console.MessageIsError());
  EXPECT_EQ(c.console.Message().rfind("Reading the result failed: ", 0), 0u) << c.console.Message();
  EXPECT_NE(c.console.LastError().find("Communication link failure"), std::string::npos);
  EXPECT_EQ(c.console.ResultNote(), "14 rows read; the rest was not read.");
}

TEST(SqlConsoleTest, RefusedAndSilentWhileRulesAreExecuted) {
  TempDir dir;
  const std::string file = Numbers(dir, "n.db", 600);
  Console c(Open(file));
  // The console asks this function when it is used, so changing the flag takes effect at the next
  // call.
  c.console.SetRunningQuery([&] { return c.running; });
  ASSERT_EQ(c.console.Run("select id from n"), Outcome::kDone);
  EXPECT_EQ(c.console.FetchMore(), 256u);

  c.running = true;
  EXPECT_EQ(c.console.FetchMore(), 0u) << "no rows are read while a run is on";
  // This is the case where 0 rows does not mean the end. A caller must look at AllRead as well, or
  // it would take a pause for a complete result.
  EXPECT_FALSE(c.console.AllRead());
  EXPECT_EQ(c.console.Run("delete from n"), Outcome::kRefusedRunning);
  EXPECT_EQ(c.console.Message(), app_text::kRefusedWhileRunning);
  EXPECT_TRUE(c.console.MessageIsError());
  // The refusal comes before anything is sent: all 600 rows are still in the file.
  EXPECT_EQ(Sql(file, "select count(*) from n"), "600");

  c.running = false;
  ASSERT_EQ(c.console.Run("select id from n"), Outcome::kDone);
  EXPECT_EQ(c.console.FetchMore(), 256u);
  // A run starting closes the open result; the rows read stay.
  c.console.CloseResult();
  // Closing is reported as a notice and not as an error, since no read has failed.
  EXPECT_EQ(c.console.Message(), console_text::kResultClosed);
  EXPECT_FALSE(c.console.MessageIsError());
  // The closed result counts as fully read, so nothing more is fetched although 344 of the 600
  // rows were left.
  EXPECT_TRUE(c.console.AllRead());
  EXPECT_EQ(c.console.FetchMore(), 0u);
  EXPECT_EQ(c.console.RowsRead(), 256u);
  EXPECT_EQ(c.console.ResultNote(), "256 rows read; the rest was not read.");
}

// The full value and its display form are separate: the cut applies to what the grid shows, while
// Value still returns the whole text.
TEST(SqlConsoleTest, LongValuesAreCutForTheGridAtACharacterBoundary) {
  TempDir dir;
  Console c(Open(Numbers(dir, "n.db", 1)));
  // 999 bytes of "a", then "é" (two bytes) across the limit.
  ASSERT_EQ(c.console.Run("select printf('%.999c', 'a') || 'é' || 'tail', 'short'"), Outcome::kDone);
  ASSERT_EQ(c.console.FetchMore(), 1u);
  // 999 bytes of "a", two for the accented letter and four for "tail".
  EXPECT_EQ(c.console.Value(0, 0).size(), 1005u);
  // Cutting at 1,000 bytes would leave half of the two-byte letter, which is invalid UTF-8. The
  // cut therefore moves back to 999 and an ellipsis is added.
  EXPECT_EQ(c.console.DisplayValue(0, 0), std::string(999, 'a') + "\xE2\x80\xA6");
  EXPECT_EQ(c.console.DisplayValue(0, 1), "short");
}

TEST(SqlConsoleTest, TheDialectIsTheSessionsOrSqlitesWithoutOne) {
  TempDir dir;
  Console c(Open(Numbers(dir, "n.db", 1)));
  EXPECT_EQ(c.console.Dialect().kind, SqlDialect::kSqlite);
  c.session.reset();
  // The dialect can be asked for without a session and then falls back to SQLite's; running a
  // statement still needs a connection.
  EXPECT_EQ(c.console.Dialect().kind, SqlDialect::kSqlite);
  EXPECT_EQ(c.console.Run("select 1"), Outcome::kNotConnected);
  EXPECT_TRUE(c.console.MessageIsError());
}

}  // namespace
