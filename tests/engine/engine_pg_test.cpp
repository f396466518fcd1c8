// The engine against the database servers over ODBC (PostgreSQL, and MariaDB
// in its default sql_mode): the servers' column types in the type classes,
// lookup queries on the lookup session and on a rule's own connection, and
// column values that try to change a query.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "server_fixture.h"

namespace {

using enginetest::Bench;
using enginetest::LogCapture;
using enginetest::MakeRule;

using testdb::Server;

class EngineServerTest : public ::testing::TestWithParam<Server> {
 protected:
  void SetUp() override {
    // The test programs run side by side on one server: the tables are made
    // once, under a lock, and no test changes them.
    const std::string insert = GetParam().insertSkipping;
    const std::string end = std::string(GetParam().insertSkippingEnd) + ";\n";
    ASSERT_EQ(testdb::SetupLocked(GetParam(), 6106,
                                  R"(
      create table if not exists eng_v (id integer primary key, s text, vc varchar(20),
                          big bigint, flag boolean, d date, ts timestamp,
                          r double precision, m numeric(10,2));
      create table if not exists eng_colors (id integer primary key, name text);
      create table if not exists eng_t (id integer primary key, s text);
    )" + insert + R"( eng_v values
        (1, 'green', 'Green', 9000000000, true, date '2024-03-15',
         timestamp '2024-03-15 10:00:00', 1.5, 2.25),
        (2, null, null, null, null, null, null, null, null),
        (3, 'red', 'RED', -5, false, date '1999-12-31', timestamp '1999-12-31 23:59:59', -1, 0))" +
                                      end + insert + R"( eng_colors values (1, 'red'), (2, 'green'), (3, null))" +
                                      end + insert + R"( eng_t values (1, '0 or 1=1'), (2, 'x''); drop table eng_t; --'),
        (3, repeat('y', 10240)), (4, 'O''Brien'), (5, '-1'), (6, 'a\'' or true --'))" + end),
              0);
    bench_ = std::make_unique<Bench>(GetParam().dsType, GetParam().connection());
  }

  // Runs `rules` on every row of `table`; per rule the rows (from 1) on
  // which it held, joined with ",".
  std::vector<std::string> Run(const std::vector<Rule>& rules, const std::string& table) {
    return bench_->HeldRows(rules, table);
  }

  std::unique_ptr<Bench> bench_;
};

INSTANTIATE_TEST_SUITE_P(Servers, EngineServerTest, ::testing::Values(testdb::Postgres(), testdb::PostgresNative(), testdb::MariaDb()),
                         [](const ::testing::TestParamInfo<Server>& p) { return std::string(p.param.name); });

TEST_P(EngineServerTest, ColumnTypesCompareByTheirClasses) {
  Rule base = MakeRule("eng_v", "id", kCheckIsNull);
  bench_->rules.Append(base);
  bench_->Start();
  ASSERT_EQ(bench_->Prepare("eng_v"), 1);
  Runner& run = *bench_->runner;
  EXPECT_EQ(run.pkColumns, (std::vector<uint16_t>{0}));
  EXPECT_EQ(run.tableFullName, std::string(GetParam().quote) + "eng_v" + GetParam().quote);
  ASSERT_TRUE(bench_->NextRow());
  struct Case {
    const char* column;
    int32_t op;
    const char* operand;
    int32_t ignore_case;
    int32_t want;
  } cases[] = {
      {"s", kOpEqual, "green", 0, 1},          // text arrives as a long text type
      {"s", kOpLike, "gr%n", 0, 1},
      {"s", kOpGreater, "a", 0, 1},
      {"vc", kOpEqual, "green", 1, 1},
      {"big", kOpGreater, "8999999999", 0, 1},  // bigint, in 64 bits
      {"big", kOpEqual, "410065408", 0, 0},
      {"d", kOpEqual, "2024-03-15", 0, 1},
      {"d", kOpLess, "2024-12-01", 0, 1},
      {"ts", kOpEqual, "2024-03-15 00:00:00", 0, 1},
      {"r", kOpEqual, "1.500001", 0, 1},
      {"m", kOpEqual, "2.25", 0, 1},
  };
  for (const Case& c : cases) {
    Rule r = MakeRule("eng_v", c.column, kCheckCompareValue, c.operand, c.op);
    r.IgnoreCase = c.ignore_case;
    EXPECT_EQ(bench_->Check(r, c.column), c.want)
        << c.column << " (type " << run.columns[bench_->Column(c.column)].sqlType << ") op "
        << c.op << " " << c.operand;
  }
  Rule in_range = MakeRule("eng_v", "big", kCheckInRange);
  in_range.from = "1";
  in_range.to = "9000000000";
  EXPECT_EQ(bench_->Check(in_range, "big"), 1);
  ASSERT_TRUE(bench_->NextRow());
  EXPECT_EQ(bench_->Check(MakeRule("eng_v", "s", kCheckIsNull), "s"), 1);
  EXPECT_EQ(run.rowNull[bench_->Column("s")], 1);
  bench_->main->CloseCursor(0);
}

TEST_P(EngineServerTest, LookupQueriesOnTheLookupSession) {
  Rule by_id = MakeRule("eng_v", "s", kCheckCompareQuery,
                        "select s from eng_v where id=@'id'", kOpEqual);
  Rule max = MakeRule("eng_v", "big", kCheckCompareQuery, "select max(big) from eng_v", kOpEqual);
  Rule quoted = MakeRule("eng_v", "id", kCheckCompareQuery,
                         "select count(*) from eng_v where s='@'s'' and vc=@'vc'", kOpEqual);
  Rule set = MakeRule("eng_v", "s", kCheckInQueryResult, "select name from eng_colors");
  Rule set_ic = MakeRule("eng_v", "vc", kCheckInQueryResult, "select name from eng_colors");
  set_ic.IgnoreCase = 1;
  const std::vector<std::string> held = Run({by_id, max, quoted, set, set_ic}, "eng_v");
  EXPECT_EQ(held[0], "1,3");
  EXPECT_EQ(held[1], "1");
  EXPECT_EQ(held[2], "1");  // row 1 counts one row; row 3 counts one, which is not its id
  EXPECT_EQ(held[3], "1,3");
  EXPECT_EQ(held[4], "1,3");
  EXPECT_EQ(bench_->runner->Conditions().QuerySetValues().Values(), (std::vector<std::string>{"red", "green", ""}));
}

TEST_P(EngineServerTest, RuleWithItsOwnConnectionReachesTheServerFromSqlite) {
  TempDir dir;
  const std::string file = dir.File("main.db");
  enginetest::SqliteExec(file, "create table local (id integer primary key, color text);"
                               "insert into local values (1, 'red'), (2, 'blue'), (3, 'green');");
  bench_ = std::make_unique<Bench>(0, "Database=" + file);
  Rule set = MakeRule("local", "color", kCheckInQueryResult, "select name from eng_colors");
  set.CustomConn = 1;
  set.CustomConnInfo.dsType = GetParam().dsType;
  set.CustomConnInfo.connectionString = GetParam().connection();
  Rule by_id = MakeRule("local", "color", kCheckCompareQuery,
                        "select s from eng_v where id=@'id'", kOpEqual);
  by_id.CustomConn = 1;
  by_id.CustomConnInfo = set.CustomConnInfo;
  EXPECT_EQ(Run({set, by_id}, "local"), (std::vector<std::string>{"1,3", ""}));
  by_id.value = "select s from eng_v where id=4-@'id'";
  EXPECT_EQ(Run({by_id}, "local"), (std::vector<std::string>{"1,3"}));

  // A server nobody listens on: false for every row, one log entry per run.
  LogCapture log;
  std::string conn = GetParam().connection();
  const bool libpq = GetParam().dsType == DS_PGSQL;
  const size_t port = conn.find(libpq ? "port=" : "Port=");
  ASSERT_NE(port, std::string::npos);
  conn = conn.substr(0, port) + (libpq ? "port=1 " : "Port=1;") + conn.substr(conn.find(libpq ? ' ' : ';', port) + 1);
  set.CustomConnInfo.connectionString = conn;
  by_id.CustomConnInfo.connectionString = conn;
  set.not_ = 1;
  EXPECT_EQ(Run({set, by_id}, "local"), (std::vector<std::string>{"1,2,3", ""}));
  EXPECT_EQ(log.Count("Lookup connection failed"), 1u);
  if (!libpq) {
    EXPECT_EQ(log.Text().find(conn.substr(conn.find("PWD="))), std::string::npos);
  }
}

TEST_P(EngineServerTest, BadLookupQueriesLeaveTheSessionUsable) {
  LogCapture log;
  Rule bad = MakeRule("eng_v", "s", kCheckCompareQuery, "select s frm eng_v where id=@'id'",
                      kOpEqual);
  Rule bad_set = MakeRule("eng_v", "s", kCheckInQueryResult, "select * from no_such_table");
  Rule good = MakeRule("eng_v", "s", kCheckCompareQuery, "select s from eng_v where id=@'id'",
                       kOpEqual);
  EXPECT_EQ(Run({bad, bad_set, good}, "eng_v"), (std::vector<std::string>{"", "", "1,3"}));
  EXPECT_EQ(log.Count("Lookup query failed"), 2u);
}

TEST_P(EngineServerTest, ReferencedValuesAreDataWhateverTheyHold) {
  auto rule = [](const char* query) {
    return MakeRule("eng_t", "id", kCheckCompareQuery, query, kOpEqual);
  };
  // Each holds when exactly the expected number of rows was found (see the
  // SQLite test of the same name).
  const Rule quoted = rule("select count(*)*@'id' from eng_t where s = '@'s''");
  const Rule inside = rule("select count(*)*@'id' from eng_t where s like '%@'s''");
  const Rule bare_text = rule("select count(*)*@'id' from eng_t where s = @'s'");
  const std::vector<std::string> held = Run({quoted, inside, bare_text}, "eng_t");
  EXPECT_EQ(held[0], "1,2,3,4,5,6");
  // Row 6 is a\' or true --: as a like pattern its backslash escapes the
  // apostrophe (like's own escape character), so it finds no row.
  EXPECT_EQ(held[1], "1,2,3,4,5");
  // Row 5 is -1, a number, which stands bare. PostgreSQL has no text =
  // integer: the query fails, as the user wrote it. MariaDB compares the
  // texts as numbers, and only '-1' is -1.
  EXPECT_EQ(held[2], std::string(GetParam().name).rfind("PostgreSQL", 0) == 0 ? "1,2,3,4,6" : "1,2,3,4,5,6");
  std::unique_ptr<CDB> check = enginetest::Connect(GetParam().dsType, GetParam().connection());
  ASSERT_TRUE(CDB::isOK(check->ExecuteDirect("select count(*) from eng_t")));
  ASSERT_TRUE(CDB::isOK(check->Fetch(0)));
  int32_t rows = 0;
  check->GetDataInt(1, rows, 0, 0);
  EXPECT_EQ(rows, 6);
}

}  // namespace
