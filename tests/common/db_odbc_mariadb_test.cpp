// The ODBC session against the MariaDB fixture, through unixODBC and MariaDB
// Connector/ODBC, in the server's default SQL mode: the checks every kind
// passes, then the dialect as the driver and the server report it (the
// identifier quote, databases as owners, type codes, dates, savepoints,
// backslashes in literals, double quotes) and what only a server shows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/conn_string.h"
#include "common/db.h"
#include "db_checks_support.h"
#include "support/mariadb.h"

namespace {

constexpr DbStatus kOk = DbStatus::kOk;
constexpr DbStatus kError = DbStatus::kError;

CONN_INFO OdbcInfo(const std::string& connection_string) {
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = connection_string;
  return info;
}

// The set-up SQL of the checks quotes names the standard way; the client
// that runs it (not the session under test) reads them so.
constexpr const char* kAnsiQuotes = "set session sql_mode = concat(@@sql_mode, ',ANSI_QUOTES');\n";

// Each test gets a database of its own (tests run in parallel on one server);
// the connection opens it and names it as the owner.
class MariaDbTarget : public DbTarget {
 public:
  MariaDbTarget() {
    static std::atomic<int> counter{0};
    database_ = "vt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  }
  ~MariaDbTarget() override { testmy::Sql("drop database if exists " + database_); }
  std::string Name() const override { return "MariaDB"; }
  CONN_INFO Fresh() override {
    EXPECT_EQ(testmy::Sql("create database if not exists " + database_), 0);
    CONN_INFO info = OdbcInfo(testmy::ConnectionStringFor(database_));
    info.owner = database_;
    return info;
  }
  bool Setup(const std::string& sql) override { return testmy::Sql(kAnsiQuotes + sql, database_) == 0; }
  std::string Query(const std::string& sql) override { return testmy::SqlOutput(kAnsiQuotes + sql, database_); }
  // The codes as MariaDB Connector/ODBC 3.1 reports them, the same in a
  // result's description and in the column list (the README's table).
  std::vector<std::pair<std::string, int32_t>> TypeCases() const override {
    return {{"int", 4},           {"int unsigned", 4},  {"smallint", 5},     {"mediumint", 4},
            {"bigint", -5},       {"bigint unsigned", -5}, {"tinyint", -6},  {"boolean", -6},
            {"double", 8},        {"real", 8},          {"float", 7},        {"decimal(10,2)", 3},
            {"numeric(5)", 3},    {"bit(1)", -7},       {"bit(8)", -2},      {"year", 5},
            {"char(3)", 1},       {"char(3) character set latin1", 1},    {"varchar(20)", 12},
            {"tinytext", -1},     {"text", -1},         {"mediumtext", -1},  {"longtext", -1},
            {"json", -1},         {"enum('a','b')", 1}, {"set('a','b')", 1},
            {"date", 9},          {"datetime", 11},     {"timestamp", 11},   {"time", 10},
            {"binary(4)", -2},    {"varbinary(10)", -3}, {"blob", -4},       {"longblob", -4}};
  }
  std::string BinaryType() const override { return "blob"; }
  std::string LongTextType() const override { return "mediumtext"; }
  const std::string& database() const { return database_; }

 private:
  std::string database_;
};

INSTANTIATE_TEST_SUITE_P(MariaDB, DbChecks,
                         ::testing::Values(DbTargetParam{"mariadb", [] { return std::make_unique<MariaDbTarget>(); }}),
                         DbTargetLabel);

// The first column of each row of `sql`, read through `db`.
std::vector<std::string> Column(CDB& db, const std::string& sql) {
  std::vector<std::string> out;
  EXPECT_EQ(db.Execute(sql, 0), kOk) << db.LastError << "\n" << sql;
  std::string text;
  int32_t len = 0;
  while (db.Fetch(0) == kOk) {
    db.GetData(1, text, len, 0, 0);
    out.push_back(len == -1 ? "<null>" : text);
  }
  db.CloseCursor(0);
  return out;
}

TEST(DbOdbcMariaDbTest, DialectQuotesAndLiteralsAsTheDriverAndServerReportThem) {
  MariaDbTarget target;
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(target.Fresh()), kOk) << db->LastError;
  EXPECT_EQ(db->QuoteChar(), "`");  // SQL_IDENTIFIER_QUOTE_CHAR
  EXPECT_EQ(db->Dialect().kind, SqlDialect::kMySql);
  // The server's default sql_mode: backslashes escape in literals, and a
  // double-quoted text is a string, not a name.
  EXPECT_TRUE(db->Dialect().backslashEscapes);
  EXPECT_FALSE(db->Dialect().ansiQuotes);
  // The driver reads every result whole: scans page by key.
  EXPECT_TRUE(db->BuffersWholeResults());
  ASSERT_TRUE(target.Setup("create table q (id integer primary key, v varchar(20));"
                           "insert into q values (1, 'a');"));
  EXPECT_EQ(Column(*db, "select \"id\" from q"), std::vector<std::string>{"id"});
  EXPECT_EQ(Column(*db, "select length('a\\'b')"), std::vector<std::string>{"3"});
  // A name with a backtick, a double quote and a semicolon, quoted by the
  // session, round trips.
  const std::string odd = "b`t\"x;";
  EXPECT_EQ(db->QuotedStr(odd), "`b``t\"x;`");
  ASSERT_EQ(db->Execute("create table " + db->QuotedStr(odd) + " (" + db->QuotedStr("c`1") + " integer)", 0), kOk)
      << db->LastError;
  ASSERT_EQ(db->Execute("insert into " + DBobj(db.get(), target.database(), odd).NameFullQ(0, 0) + " values (5)", 0),
            kOk)
      << db->LastError;
  EXPECT_EQ(target.Query("select count(*) from information_schema.tables where table_schema = database()"
                         " and table_name = 'b`t\"x;'"),
            "1");
  std::vector<FLD_DESC> columns;
  ASSERT_EQ(db->GetColumns(columns, db->QuotedStr(odd), target.database()), kOk) << db->LastError;
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].Name(), "c`1");

  // Where the session's sql_mode says otherwise, the dialect follows it.
  auto ansi = CDB::newDB(DS_ODBC);
  CONN_INFO info = target.Fresh();
  info.connectionString =
      connstr::Append(info.connectionString, "InitStmt", "set session sql_mode='ANSI_QUOTES,NO_BACKSLASH_ESCAPES'");
  ASSERT_EQ(ansi->Connect(info), kOk) << ansi->LastError;
  EXPECT_TRUE(ansi->Dialect().ansiQuotes);
  EXPECT_FALSE(ansi->Dialect().backslashEscapes);
  EXPECT_EQ(Column(*ansi, "select \"id\" from q"), std::vector<std::string>{"1"});
}

TEST(DbOdbcMariaDbTest, OwnersAreDatabases) {
  // Two databases with a table "t" each; the connection opens the first.
  MariaDbTarget first, second;
  const CONN_INFO info = first.Fresh();
  second.Fresh();
  ASSERT_TRUE(first.Setup("create table t (id integer primary key, v varchar(30) not null);"
                          "create table only_first (a integer);"));
  ASSERT_TRUE(second.Setup("create table t (\"other one\" bigint, k date, primary key (k));"
                           "create view \"t view\" as select k from t;"));
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(info), kOk) << db->LastError;
  EXPECT_EQ(db->Owner(), first.database());
  const std::string other = second.database();
  EXPECT_EQ(DBobj(db.get(), other, "t").NameFullQ(0, 0), "`" + other + "`.`t`");

  struct Case {
    std::string table, owner;
    std::vector<std::string> columns;
  } cases[] = {
      {"t", first.database(), {"id", "v"}},
      {"t", other, {"other one", "k"}},
      {"`" + other + "`.`t`", first.database(), {"other one", "k"}},
      {other + ".t", "", {"other one", "k"}},
      {"`" + other + "`.`t view`", "", {"k"}},
      {"t", "", {"id", "v"}},  // the connection's database
  };
  for (const Case& c : cases) {
    std::vector<FLD_DESC> columns;
    ASSERT_EQ(db->GetColumns(columns, c.table, c.owner), kOk) << db->LastError << " " << c.table;
    std::vector<std::string> names;
    for (const FLD_DESC& f : columns) names.push_back(f.Name());
    EXPECT_EQ(names, c.columns) << c.table << " / " << c.owner;
    if (!columns.empty()) {
      const bool in_other = c.table.find(other) != std::string::npos || c.owner == other;
      EXPECT_EQ(columns[0].Owner(), in_other ? other : first.database());
    }
  }
  // Names differ by case only: each table has its own key.
  ASSERT_TRUE(second.Setup("create table \"T\" (big integer primary key)"));
  std::vector<PK_DESC> keys;
  ASSERT_EQ(db->GetPrimaryKeys(keys, "T", other), kOk) << db->LastError;
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].Name(), "big");
  ASSERT_EQ(db->GetPrimaryKeys(keys, "t", other), kOk) << db->LastError;
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].Name(), "k");
  ASSERT_EQ(db->GetPrimaryKeys(keys, "t", ""), kOk) << db->LastError;
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].Name(), "id");

  // Each database lists its own tables, each with its owner.
  std::vector<TABLE_DESC> tables;
  ASSERT_EQ(db->GetTables(tables, other, 0, 1), kOk) << db->LastError;
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].Name(), "T");
  EXPECT_EQ(tables[1].Name(), "t");
  EXPECT_EQ(tables[0].Owner(), other);
  ASSERT_EQ(db->GetTables(tables, other, 1, 1), kOk) << db->LastError;
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].Name(), "t view");
  ASSERT_EQ(db->GetTables(tables, first.database(), 0, 1), kOk) << db->LastError;
  std::vector<std::string> names;
  for (const TABLE_DESC& t : tables) names.push_back(t.Owner() + "." + t.Name());
  EXPECT_EQ(names, (std::vector<std::string>{first.database() + ".only_first", first.database() + ".t"}));
}

TEST(DbOdbcMariaDbTest, DatesReadInTheSessionsDateFormat) {
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(OdbcInfo(testmy::ConnectionString())), kOk) << db->LastError;
  std::string fmt;
  db->GetDateFormatA(fmt);
  EXPECT_EQ(fmt, "YYYY-MM-DD");
  ASSERT_EQ(db->Execute("select date '2024-03-05', timestamp '2024-03-05 06:07:08', time '06:07:08'", 0), kOk);
  ASSERT_EQ(db->Fetch(0), kOk);
  std::string text;
  int32_t len = 0;
  db->GetData(1, text, len, 0, 0);
  EXPECT_EQ(text, "2024-03-05");
  db->GetData(2, text, len, 0, 0);
  EXPECT_EQ(text, "2024-03-05 06:07:08");
  db->GetData(3, text, len, 0, 0);
  EXPECT_EQ(text, "06:07:08");
  db->CloseCursor(0);
}

// A refused statement inside a transaction spoils nothing on MariaDB (the
// statement alone is undone); the caller's savepoint still undoes the
// statement's own work, and a lost savepoint is an error.
TEST(DbOdbcMariaDbTest, SavepointsUndoTheirPartOfATransaction) {
  MariaDbTarget target;
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(target.Fresh()), kOk) << db->LastError;
  ASSERT_TRUE(target.Setup("create table svp (id integer primary key, v varchar(10));"
                           "insert into svp values (1, 'a'), (2, 'b');"));
  ASSERT_EQ(db->BeginTransaction(), kOk) << db->LastError;
  ASSERT_EQ(db->Savepoint("s1"), kOk) << db->LastError;
  ASSERT_EQ(db->Execute("update svp set v = 'A' where id = 1", 0), kOk) << db->LastError;
  ASSERT_EQ(db->Savepoint("s2"), kOk) << db->LastError;
  ASSERT_EQ(db->Execute("update svp set v = 'gone'", 0), kOk) << db->LastError;
  EXPECT_EQ(db->Execute("insert into svp values (2, 'dup')", 0), kError);
  EXPECT_NE(db->LastError.find("23000"), std::string::npos) << db->LastError;
  ASSERT_EQ(db->RollbackToSavepoint("s2"), kOk) << db->LastError;
  ASSERT_EQ(db->ReleaseSavepoint("s1"), kOk) << db->LastError;
  EXPECT_EQ(db->RollbackToSavepoint("s2"), kError);  // released with s1
  ASSERT_EQ(db->Execute("update svp set v = 'B' where id = 2", 0), kOk) << db->LastError;
  ASSERT_EQ(db->Commit(), kOk) << db->LastError;
  EXPECT_EQ(target.Query("select group_concat(id, v order by id) from svp"), "1A,2B");
}

}  // namespace
