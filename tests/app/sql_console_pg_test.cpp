// The SQL console's model on the database servers of the test fixtures
// through unixODBC (PostgreSQL and MariaDB): a query read in blocks beside an
// open scan on statement 0, the server's error text, changed rows, and the
// server's own quoting when the text is cut into statements.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/sql_console.h"
#include "common/conn_string.h"
#include "common/db.h"
#include "support/mariadb.h"
#include "support/pg.h"

namespace {

using Outcome = SqlConsole::Outcome;

// A server of the fixtures, in the way each test makes a place of its own.
struct ConsoleServer {
  const char* name;
  bool mariaDb;
  friend void PrintTo(const ConsoleServer& s, std::ostream* os) { *os << s.name; }
};

// A place of this test's own (a schema, first on the session's search path,
// on PostgreSQL; a database on MariaDB) holding table n of 1000 rows.
class SqlConsoleServerTest : public ::testing::TestWithParam<ConsoleServer> {
 protected:
  void SetUp() override {
    // (The test's name without the server's: each server has its own.)
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    place_ = "console_" + std::to_string(::getpid()) + "_" + test.substr(0, test.find('/'));
    for (char& c : place_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    CONN_INFO info;
    info.dsType = DS_ODBC;
    if (GetParam().mariaDb) {
      ASSERT_EQ(testmy::Sql("drop database if exists " + place_ + "; create database " + place_ + "; use " + place_ +
                            "; create table n as select seq as id, concat('n', seq) as name from seq_1_to_1000;"),
                0);
      info.connectionString = testmy::ConnectionStringFor(place_);
    } else {
      ASSERT_EQ(testpg::Psql("drop schema if exists " + place_ + " cascade; create schema " + place_ +
                             "; create table " + place_ +
                             ".n as select i as id, 'n' || i as name from generate_series(1, 1000) i;"),
                0);
      info.connectionString =
          connstr::Append(testpg::ConnectionString(), "ConnSettings", "set search_path to " + place_);
    }
    session = CDB::newDB(DS_ODBC);
    ASSERT_TRUE(CDB::isOK(session->Connect(info))) << session->LastError;
  }
  void TearDown() override {
    console.reset();
    session.reset();
    if (GetParam().mariaDb)
      testmy::Sql("drop database if exists " + place_);
    else
      testpg::Psql("drop schema if exists " + place_ + " cascade");
  }

  std::string place_;
  std::unique_ptr<CDB> session;
  // Made before SetUp runs, while the session is still null; that works because the function looks
  // the session up when it is called.
  std::unique_ptr<SqlConsole> console = std::make_unique<SqlConsole>([this] { return session.get(); });
};

INSTANTIATE_TEST_SUITE_P(Servers, SqlConsoleServerTest,
                         ::testing::Values(ConsoleServer{"PostgreSQL", false}, ConsoleServer{"MariaDB", true}),
                         [](const ::testing::TestParamInfo<ConsoleServer>& p) { return std::string(p.param.name); });

TEST_P(SqlConsoleServerTest, AQueryThroughOdbcBesideAScanOnStatementZero) {
  ASSERT_TRUE(CDB::isOK(session->Execute("select id from n order by id", 0))) << session->LastError;
  std::string v;
  int32_t len = 0;
  ASSERT_TRUE(CDB::isOK(session->Fetch(0)));

  ASSERT_EQ(console->Run("select id, name, null as nothing from n where id > 10 order by id"), Outcome::kDone)
      << console->Message();
  EXPECT_EQ(console->Columns(), (std::vector<std::string>{"id", "name", "nothing"}));
  EXPECT_TRUE(console->ColumnIsNumeric(0));
  EXPECT_EQ(console->FetchMore(256), 256u);
  EXPECT_EQ(console->FetchMore(256), 256u);
  EXPECT_FALSE(console->AllRead());
  EXPECT_EQ(console->Value(0, 0), "11");
  EXPECT_EQ(console->Value(511, 1), "n522");
  EXPECT_TRUE(console->IsNull(0, 2));
  EXPECT_GT(console->Statement(), 0);

  // The scan on statement 0 goes on where it was.
  for (const char* want : {"2", "3", "4"}) {
    ASSERT_TRUE(CDB::isOK(session->Fetch(0))) << session->LastError;
    session->GetData(1, v, len, 0);
    EXPECT_EQ(v, want);
  }
  while (console->FetchMore() > 0) {
  }
  EXPECT_TRUE(console->AllRead());
  EXPECT_EQ(console->RowsRead(), 990u);
  EXPECT_FALSE(console->MessageIsError()) << console->Message();
}

TEST_P(SqlConsoleServerTest, TheServersErrorTextAndChangedRows) {
  EXPECT_EQ(console->Run("select * from no_such_table"), Outcome::kFailed);
  EXPECT_TRUE(console->MessageIsError());
  EXPECT_NE(console->LastError().find(GetParam().mariaDb ? "42S02" : "42P01"), std::string::npos) << console->LastError();
  EXPECT_NE(console->LastError().find("no_such_table"), std::string::npos) << console->LastError();
  EXPECT_EQ(console->Message(), console->LastError());

  // The session is usable after the error.
  EXPECT_EQ(console->Run("update n set name = 'x' where id <= 3"), Outcome::kDone) << console->Message();
  EXPECT_EQ(console->Message(), "3 rows affected.");
  EXPECT_EQ(console->Run("delete from n where id > 5000"), Outcome::kDone) << console->Message();
  EXPECT_EQ(console->Message(), "0 rows affected.");
}

// Quotes of the server's own keep their semicolons: PostgreSQL's dollar
// quotes, MariaDB's backslash-escaped quotes and "..." strings.
TEST_P(SqlConsoleServerTest, QuotesOfTheServerKeepTheirSemicolons) {
  if (GetParam().mariaDb) {
    ASSERT_EQ(console->Run("create table q (v text); select 'it\\';s' as text, \"a;b\" as other"), Outcome::kDone)
        << console->Message();
    EXPECT_EQ(console->Message(), "2 statements ran; the result is the last one's.");
    ASSERT_EQ(console->FetchMore(), 1u);
    EXPECT_EQ(console->Value(0, 0), "it';s");
    EXPECT_EQ(console->Value(0, 1), "a;b");
    EXPECT_EQ(console->Dialect().kind, SqlDialect::kMySql);
    return;
  }
  ASSERT_EQ(console->Run("create function twice(x integer) returns integer language sql as $$ select x * 2; $$;"
                         " select twice(21) as answer, 'a;b' as text"),
            Outcome::kDone)
      << console->Message();
  EXPECT_EQ(console->Message(), "2 statements ran; the result is the last one's.");
  ASSERT_EQ(console->FetchMore(), 1u);
  EXPECT_EQ(console->Value(0, 0), "42");
  EXPECT_EQ(console->Value(0, 1), "a;b");
  EXPECT_EQ(console->Dialect().kind, SqlDialect::kPostgres);
}

}  // namespace
