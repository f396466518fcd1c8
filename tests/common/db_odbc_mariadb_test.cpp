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
    EXPECT_EQ(testmy::Sql("create database " + database_), 0);
    CONN_INFO info = OdbcInfo(testmy::ConnectionStringFor(database_));
    info.owner = database_;
    return info;
  }
  bool Setup(const std::string& sql) override { return testmy::Sql(kAnsiQuotes + sql, database_) == 0; }
  std::string Query(const std::string& sql) override { return testmy::SqlOutput(kAnsiQuotes + sql, database_); }
  std::vector<std::pair<std::string, int32_t>> TypeCases() const override {
    return {{"int", 4},           {"smallint", 5},   {"bigint", -5},     {"double", 8},    {"float", 7},
            {"decimal(10,2)", 3}, {"text", -1},      {"varchar(20)", 12}, {"char(3)", 1},  {"tinyint", -6},
            {"date", 9},          {"datetime", 11},  {"time", 10},       {"blob", -4},     {"bit(1)", -7}};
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

}  // namespace
