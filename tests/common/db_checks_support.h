#pragma once
// The checks every session kind goes through (db_checks_support.cpp), run
// against a real database: a SQLite file (db_sqlite_test.cpp) and the
// PostgreSQL fixture over unixODBC (db_odbc_pg_test.cpp). Each test program
// instantiates DbChecks with its target.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <optional>

#include "common/db.h"

// A database for the checks.
class DbTarget {
 public:
  virtual ~DbTarget() = default;
  virtual std::string Name() const = 0;
  // A connection to an empty database (or schema) of this test's own. Its
  // owner is the one that unqualified names land in, or empty.
  virtual CONN_INFO Fresh() = 0;
  // Runs set-up SQL on that database without the code under test. The SQL
  // uses unqualified names.
  virtual bool Setup(const std::string& sql) = 0;
  // The first column of the first row of `sql`, read without the code under
  // test ("" when there is none).
  virtual std::string Query(const std::string& sql) = 0;
  // Declared column types and the codes the session must report for them.
  virtual std::vector<std::pair<std::string, int32_t>> TypeCases() const = 0;
  // A column type for long text (psqlODBC reports PostgreSQL's text as
  // LONGVARCHAR, which drivers may cut short).
  virtual std::string LongTextType() const { return "varchar(200000)"; }
  // A column type for binary data.
  virtual std::string BinaryType() const = 0;
  // Statements a writer runs before its transaction in the crash check (to
  // make its changes reach the database file early).
  virtual std::vector<std::string> CrashPrelude() const { return {}; }
  // Called after the writer was killed, before anyone reconnects.
  virtual void CheckAfterKill() {}
};

// The parameter of DbChecks: a name for the test names and a maker.
struct DbTargetParam {
  std::string name;
  std::function<std::unique_ptr<DbTarget>()> make;
  friend void PrintTo(const DbTargetParam& p, std::ostream* os) { *os << p.name; }
};

inline std::string DbTargetLabel(const ::testing::TestParamInfo<DbTargetParam>& p) { return p.param.name; }

class DbChecks : public ::testing::TestWithParam<DbTargetParam> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rows of `sql` read through the session on `stmt`, columns joined by '|',
  // NULL as "<null>".
  std::vector<std::string> Rows(const std::string& sql, StmtId stmt = 0);

  std::unique_ptr<DbTarget> target;
  CONN_INFO info;
  std::unique_ptr<CDB> db;
};
