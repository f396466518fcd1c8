// Statement execution on the database servers over ODBC (PostgreSQL, also
// through its native session, and MariaDB), on a streaming session like the
// console run's: a refused statement at any position, before or after a scan
// on the same session, is undone alone and every other statement commits.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/statement_exec.h"
#include "engine_fixture.h"
#include "run_fixture.h"
#include "server_fixture.h"
#include "support/pg.h"

namespace {

using enginetest::Connect;
using runtest::CleanRule;
using runtest::RunBench;
using testdb::Server;

class StatementExecServerTest : public ::testing::TestWithParam<Server> {
 protected:
  void Make(const std::string& sql) { ASSERT_EQ(GetParam().setup(sql), 0) << sql; }

  std::unique_ptr<CDB> Session() { return Connect(GetParam().dsType, GetParam().connection()); }

  // The rows of `sql` (see testdb::Joined).
  std::string Joined(const std::string& sql) { return testdb::Joined(GetParam(), sql); }

  // The SQLSTATE the server gives for a text stored into an integer column
  // (MariaDB refuses it in its default, strict mode).
  const char* BadIntegerState() const { return std::strcmp(GetParam().name, "MariaDB") == 0 ? "22007" : "22P02"; }
};

INSTANTIATE_TEST_SUITE_P(Servers, StatementExecServerTest,
                         ::testing::Values(testdb::Postgres(), testdb::PostgresNative(), testdb::MariaDb()),
                         [](const ::testing::TestParamInfo<Server>& p) { return std::string(p.param.name); });

TEST_P(StatementExecServerTest, ARefusalAtAnyPositionIsUndoneAlone) {
  struct Case {
    size_t refused;        // position of the refused statement
    bool scan;             // the session scanned the table first, as a run does
    const char* expected;  // the values afterwards, by id
  };
  const Case cases[] = {
      {0, true, "a,B,C,D"},  {2, true, "A,B,c,D"},  {3, true, "A,B,C,d"},
      {0, false, "a,B,C,D"}, {2, false, "A,B,c,D"}, {3, false, "A,B,C,d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("refused at " + std::to_string(c.refused) + (c.scan ? " after a scan" : ""));
    Make("drop table if exists exec_pg_pos;"
         "create table exec_pg_pos (id integer primary key, v text);"
         "insert into exec_pg_pos values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');");
    std::vector<std::string> sql = {
        "update exec_pg_pos set v='A' where id=1", "update exec_pg_pos set v='B' where id=2",
        "update exec_pg_pos set v='C' where id=3", "update exec_pg_pos set v='D' where id=4"};
    // An integer key set to a text: the server refuses it.
    sql[c.refused] = "update exec_pg_pos set id='abc' where id=" + std::to_string(c.refused + 1);
    std::unique_ptr<CDB> db = Session();
    ASSERT_TRUE(db->Streaming());
    if (c.scan) {
      ASSERT_TRUE(CDB::isOK(db->Execute("select count(*) from exec_pg_pos", 0)));
      db->CloseCursor(0);
      ASSERT_TRUE(CDB::isOK(db->Execute("select * from exec_pg_pos", 0)));
      while (CDB::isOK(db->Fetch(0))) {
      }
      db->CloseCursor(0);
    }
    ScriptedUi ui;
    const ExecCounts counts = ExecuteStatements(*db, TextStatements(sql), nullptr, ui, "Runner");
    EXPECT_EQ(counts.ok, 3);
    EXPECT_EQ(counts.rejected, 1);
    ASSERT_EQ(ui.messages.size(), 1u) << (ui.messages.empty() ? "" : ui.messages.back().text);
    EXPECT_NE(ui.messages[0].text.find(BadIntegerState()), std::string::npos) << ui.messages[0].text;
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Joined("select v from exec_pg_pos order by id"), c.expected);
  }
}

TEST_P(StatementExecServerTest, AConsoleRunWhoseFirstStatementIsRefusedCommitsTheOthers) {
  Make("drop table if exists exec_pg_console;"
       "create table exec_pg_console (id integer primary key, v text);"
       "insert into exec_pg_console values (1, 'a'), (2, 'b'), (3, 'c');");
  RunBench bench(GetParam().dsType, GetParam().connection());
  bench.console = 1;
  bench.SetRules({
      // The key column is an integer: 'abc' is refused by the server.
      CleanRule("exec_pg_console", "v", kCheckCompareValue, "a", kActCustomSql,
                "update exec_pg_console set id='abc' %WHERE%"),
      CleanRule("exec_pg_console", "v", kCheckCompareValue, "b", kActReplaceValue, "B"),
      CleanRule("exec_pg_console", "v", kCheckCompareValue, "c", kActReplaceValue, "C"),
  });
  bench.Clean();
  ASSERT_FALSE(bench.runner->statements.empty());
  EXPECT_NE(bench.runner->statements[0].text.find("'abc'"), std::string::npos)
      << bench.runner->statements[0].text;
  // Told once by the console run, from the outcome.
  EXPECT_TRUE(bench.ui.messages.empty());
  EXPECT_EQ(bench.runner->outcome.refused, 1);
  EXPECT_EQ(bench.runner->outcome.executed, 3);  // with the update of row 1 beside it
  EXPECT_NE(bench.runner->outcome.firstRefusal.find(BadIntegerState()), std::string::npos)
      << bench.runner->outcome.firstRefusal;
  EXPECT_EQ(Joined("select id, v from exec_pg_console order by id"), "1:a,2:B,3:C");
}

// A statement of the user's that ends the transaction: what it committed
// stands, and the statements after it still commit.
TEST_P(StatementExecServerTest, AStatementThatEndsTheTransactionDoesNotLoseTheRest) {
  struct Case {
    const char* end;
    const char* expected;
  } cases[] = {{"commit", "A,b,C"}, {"rollback", "a,b,C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    Make("drop table if exists exec_pg_end;"
         "create table exec_pg_end (id integer primary key, v text);"
         "insert into exec_pg_end values (1, 'a'), (2, 'b'), (3, 'c');");
    std::unique_ptr<CDB> db = Session();
    ScriptedUi ui;
    const ExecCounts counts = ExecuteStatements(
        *db,
        TextStatements({"update exec_pg_end set v='A' where id=1", c.end, "update exec_pg_end set v='C' where id=3"}),
        nullptr, ui, "Runner");
    EXPECT_EQ(counts.ok, 3);
    EXPECT_EQ(counts.rejected, 0);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Joined("select v from exec_pg_end order by id"), c.expected);
  }
}

// The cases only PostgreSQL runs, through both of its sessions.
class StatementExecPgTest : public testpg::KindTest {
 protected:
  // The first column of the first row of `sql`, through a session of its own.
  std::string Value(const std::string& sql) {
    std::unique_ptr<CDB> db = Connect(Kind(), Conn());
    if (!CDB::isOK(db->Execute(sql, 0)) || !CDB::isOK(db->Fetch(0))) return "<error>";
    std::string text;
    int32_t length = 0;
    db->GetData(1, text, length, 0, 0);
    return length == -1 ? "<null>" : text;
  }
};

// A text of the user's that rolls the transaction back and then fails: the
// statements before it are lost and counted so, and the ones after commit.
// PostgreSQL only: the MariaDB session runs one statement per text (the
// connector is not asked for several), so there the text is refused whole as
// a syntax error and nothing is rolled back.
TEST_P(StatementExecPgTest, ARefusalThatTookTheTransactionWithItIsCountedAndTheRestCommits) {
  ASSERT_EQ(Psql("drop table if exists exec_pg_lost;"
                 "create table exec_pg_lost (id integer primary key, v text);"
                 "insert into exec_pg_lost values (1, 'a'), (2, 'b'), (3, 'c');"),
            0);
  std::unique_ptr<CDB> db = Connect(Kind(), Conn());
  ScriptedUi ui;
  const ExecCounts counts = ExecuteStatements(
      *db,
      TextStatements({"update exec_pg_lost set v='A' where id=1",
                      "rollback; update exec_pg_lost set id='abc' where id=2",
                      "update exec_pg_lost set v='C' where id=3"}),
      nullptr, ui, "Runner");
  EXPECT_EQ(counts.ok, 1);
  EXPECT_EQ(counts.rejected, 2);
  ASSERT_EQ(ui.messages.size(), 1u) << (ui.messages.empty() ? "" : ui.messages.back().text);
  EXPECT_NE(ui.messages[0].text.find("22P02"), std::string::npos) << ui.messages[0].text;
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(Value("select string_agg(v, ',' order by id) from exec_pg_lost"), "a,b,C");
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatementExecPgTest, ::testing::ValuesIn(testpg::SessionKinds()), testpg::KindLabel);

}  // namespace
