// What the ODBC session knows of drivers and servers: the driver a library
// name, a connection string or a DSN stands for, the options psqlODBC gets,
// and the dialect a server's setting gives. (The server tests
// db_odbc_pg_test.cpp and db_odbc_mariadb_test.cpp check the same facts
// against the real drivers.)

#include "common/odbc_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

// Matching ignores letter case, the folder, and what follows the known part of the name:
// "PSQLODBC35W.DLL" counts as psqlODBC despite its version digits and extension. A folder called
// psqlodbc does not make the library inside it one.
TEST(OdbcDriverTest, DriversAreKnownByTheirLibrarysFileName) {
  struct Case {
    const char* library;
    OdbcDriverKind kind;
  } cases[] = {
      {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so", OdbcDriverKind::kPsqlOdbc},
      {"psqlodbcw.so", OdbcDriverKind::kPsqlOdbc},
      {"PSQLODBC35W.DLL", OdbcDriverKind::kPsqlOdbc},
      {"/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", OdbcDriverKind::kMariaDb},
      {"libMaOdbc.so", OdbcDriverKind::kMariaDb},
      {"/opt/psqlodbc/libmyodbc8a.so", OdbcDriverKind::kOther},  // only the file name counts
      {"/opt/maodbc/libsqlite3odbc.so", OdbcDriverKind::kOther},
      {"", OdbcDriverKind::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(DriverKindOfLibrary(c.library), c.kind) << c.library;
  // Only the MariaDB kind is treated as holding whole results; an unknown driver gets the same
  // answer as psqlODBC.
  EXPECT_TRUE(DriverBuffersWholeResults(OdbcDriverKind::kMariaDb));
  EXPECT_FALSE(DriverBuffersWholeResults(OdbcDriverKind::kPsqlOdbc));
  EXPECT_FALSE(DriverBuffersWholeResults(OdbcDriverKind::kOther));
}

// Sets an environment variable for the life of the object, then puts the
// old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change to the variable.
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was set but empty is put back as empty; one that did not exist is removed
    // again. A plain string could not tell the two apart.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  // A copy would restore the old value a second time, possibly while the original object is still
  // in use.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass literals.
  const char* name_;
  // Empty when the variable was not set before.
  std::optional<std::string> old_;
};

// Follows the chain from a connection string to a driver kind: DRIVER or DSN gives an entry, the
// entry gives a library path or a name listed in odbcinst.ini, and the library's file name gives
// the kind. A break anywhere in the chain, such as a missing DSN or an unlisted driver, ends in
// kOther, not in an error.
TEST(OdbcDriverTest, TheConnectionStringAndItsDsnNameTheDriverAndTheUsersCursorChoice) {
  TempDir dir;
  // The names in brackets say nothing a file name match could use, so "PG Here" is recognised only
  // by looking up its Driver line.
  ASSERT_TRUE(WriteFile(dir.File("odbcinst.ini"),
                        "[PG Here]\nDriver=/usr/lib/odbc/psqlodbcw.so\n"
                        "[Maria Here]\nDriver=/usr/lib/odbc/libmaodbc.so\n"
                        "[Other Here]\nDriver=/usr/lib/odbc/libsqlite3odbc.so\n"));
  // pg_by_path skips the driver list by naming the library itself. pg_cursor and pg_fetch carry
  // one option each, so the two flags can be seen to be independent.
  ASSERT_TRUE(WriteFile(dir.File("odbc.ini"),
                        "[plain_pg]\nDriver=PG Here\nServername=localhost\n"
                        "[pg_by_path]\nDriver=/usr/lib/odbc/psqlodbca.so\n"
                        "[pg_cursor]\nDriver=PG Here\nUseDeclareFetch=0\n"
                        "[pg_fetch]\nDriver=PG Here\nFetch=50\n"
                        "[maria]\nDriver=Maria Here\n"
                        "[other]\nDriver=Other Here\n"));
  // user_pg exists in this file alone, so finding it proves that the user's list is read besides
  // the system one.
  ASSERT_TRUE(WriteFile(dir.File("user.ini"), "[user_pg]\nDriver=PG Here\n"));
  // ODBCSYSINI names a folder, ODBCINI a file. Both objects are declared after dir and so
  // destroyed before it, which keeps the variables from pointing into a folder that has ended its
  // life.
  const ScopedEnv sysini("ODBCSYSINI", dir.path());
  const ScopedEnv userini("ODBCINI", dir.File("user.ini"));

  using K = OdbcDriverKind;
  struct Case {
    const char* conn;
    K driver;
    // True when UseDeclareFetch is given at all, whatever its value: pg_cursor sets it to 0 and
    // still counts as a choice.
    bool cursor_chosen;
    // True when a Fetch size is given. In "DSN=plain_pg;B6=1;A7=10" the short names set both
    // flags, B6 for the cursor option and A7 for the size.
    bool fetch_given;
  } cases[] = {
      {"DRIVER={PG Here};Server=h;Database=d", K::kPsqlOdbc, false, false},
      {"DRIVER=/usr/lib/odbc/psqlodbca.so;Server=h", K::kPsqlOdbc, false, false},
      {"DRIVER={Maria Here};Server=h", K::kMariaDb, false, false},
      {"DRIVER={Other Here};Database=x", K::kOther, false, false},
      {"DRIVER={Not Listed};Server=h", K::kOther, false, false},
      {"DSN=plain_pg", K::kPsqlOdbc, false, false},
      {"DSN=pg_by_path;UID=u", K::kPsqlOdbc, false, false},
      {"DSN=user_pg", K::kPsqlOdbc, false, false},  // a DSN of the user's own list
      {"DSN=pg_cursor", K::kPsqlOdbc, true, false},
      {"DSN=pg_fetch", K::kPsqlOdbc, false, true},
      {"DSN=maria", K::kMariaDb, false, false},
      {"DSN=other", K::kOther, false, false},
      {"DSN=missing", K::kOther, false, false},
      {"DSN=", K::kOther, false, false},
      {"Server=h", K::kOther, false, false},
      // The string's own options, also by their short names.
      {"DSN=plain_pg;UseDeclareFetch=0", K::kPsqlOdbc, true, false},
      {"DSN=plain_pg;B6=1;A7=10", K::kPsqlOdbc, true, true},
      {"DRIVER={PG Here};Fetch=10", K::kPsqlOdbc, false, true},
      // A DRIVER wins over a DSN (the DSN's options are then not read).
      {"DSN=pg_cursor;DRIVER={Maria Here}", K::kMariaDb, false, false},
  };
  for (const Case& c : cases) {
    const OdbcConnectionChoice got = InspectConnectionString(c.conn);
    EXPECT_EQ(got.driver, c.driver) << c.conn;
    EXPECT_EQ(got.cursor_chosen, c.cursor_chosen) << c.conn;
    EXPECT_EQ(got.fetch_given, c.fetch_given) << c.conn;
  }
}

TEST(OdbcDriverTest, PsqlOdbcGetsTheCursorUnlessChosenAndAlwaysTheRollbackLevelLast) {
  // The choices are filled in by hand, so this test does not depend on InspectConnectionString.
  // They differ only in fetch_given.
  OdbcConnectionChoice plain, fetch;
  plain.driver = fetch.driver = OdbcDriverKind::kPsqlOdbc;
  fetch.fetch_given = true;
  struct Case {
    const char* conn;
    const OdbcConnectionChoice* choice;
    // Whether to add the cursor options is the caller's decision, passed apart from the choice;
    // with false only Protocol is appended.
    bool cursor;
    // With the cursor on, "DSN=x" gains UseDeclareFetch=1, Fetch=2000 and Protocol. When a Fetch
    // is already given, the 2000 is left out and the user's 10 stands. A semicolon at the end of
    // the input is not doubled.
    const char* want;
  } cases[] = {
      {"DSN=x", &plain, true, "DSN=x;UseDeclareFetch=1;Fetch=2000;Protocol=7.4-0"},
      {"DSN=x;", &plain, true, "DSN=x;UseDeclareFetch=1;Fetch=2000;Protocol=7.4-0"},
      {"DSN=x;Fetch=10", &fetch, true, "DSN=x;Fetch=10;UseDeclareFetch=1;Protocol=7.4-0"},
      {"DSN=x;UseDeclareFetch=0", &plain, false, "DSN=x;UseDeclareFetch=0;Protocol=7.4-0"},
      // The user's own Protocol comes earlier, so the session's wins.
      {"DSN=x;Protocol=7.4-2", &plain, false, "DSN=x;Protocol=7.4-2;Protocol=7.4-0"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithPsqlOdbcOptions(c.conn, *c.choice, c.cursor), c.want) << c.conn;
}

// For PostgreSQL the whole value is compared, without regard to case: "OFF" switches the flag,
// "offline" does not. For MySQL the value is a comma-separated list in which NO_BACKSLASH_ESCAPES
// clears backslashEscapes and ANSI_QUOTES sets ansiQuotes, at any position and independently of
// each other.
TEST(OdbcDriverTest, TheDialectFollowsTheServersSetting) {
  struct Case {
    SqlDialect kind;
    const char* value;
    SqlDialectInfo want;
  } cases[] = {
      {SqlDialect::kPostgres, "on", SqlDialectInfo::Postgres(true)},
      {SqlDialect::kPostgres, "off", SqlDialectInfo::Postgres(false)},
      {SqlDialect::kPostgres, "OFF", SqlDialectInfo::Postgres(false)},
      {SqlDialect::kPostgres, "offline", SqlDialectInfo::Postgres(true)},
      {SqlDialect::kMySql, "", SqlDialectInfo::MySql(true, false)},
      {SqlDialect::kMySql, "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES", SqlDialectInfo::MySql(false, false)},
      {SqlDialect::kMySql, "ANSI_QUOTES,NO_ENGINE_SUBSTITUTION", SqlDialectInfo::MySql(true, true)},
      {SqlDialect::kMySql, "ANSI,NO_BACKSLASH_ESCAPES,ANSI_QUOTES", SqlDialectInfo::MySql(false, true)},
  };
  for (const Case& c : cases) {
    const SqlDialectInfo got = DialectFromSetting(c.kind, c.value);
    EXPECT_EQ(got.kind, c.want.kind) << c.value;
    EXPECT_EQ(got.backslashEscapes, c.want.backslashEscapes) << c.value;
    EXPECT_EQ(got.ansiQuotes, c.want.ansiQuotes) << c.value;
  }
  // These queries fetch the very values that DialectFromSetting reads, so the two functions must
  // change together. MySQL is asked for the session's mode, which can differ from the global one.
  EXPECT_STREQ(DialectSettingQuery(SqlDialect::kPostgres), "show standard_conforming_strings");
  EXPECT_STREQ(DialectSettingQuery(SqlDialect::kMySql), "select @@SESSION.sql_mode");
  // Null means there is no setting to ask for, so a caller has to test the result before sending
  // it.
  EXPECT_EQ(DialectSettingQuery(SqlDialect::kOther), nullptr);
  EXPECT_EQ(DialectSettingQuery(SqlDialect::kSqlite), nullptr);
}

TEST(OdbcDriverTest, OnlyMySqlAndMariaDbServersGetTheirDriversWorkarounds) {
  // Runs through the kinds so that a workaround switched on for another server shows up: elsewhere
  // primary_key_query must be null and commit_as_statement false.
  for (SqlDialect kind : {SqlDialect::kSqlite, SqlDialect::kPostgres, SqlDialect::kMySql, SqlDialect::kOther}) {
    const bool mysql = kind == SqlDialect::kMySql;
    const OdbcServerFacts facts = ServerFactsOf(kind);
    EXPECT_EQ(facts.primary_key_query != nullptr, mysql) << static_cast<int>(kind);
    EXPECT_EQ(facts.commit_as_statement, mysql) << static_cast<int>(kind);
  }
}

}  // namespace
