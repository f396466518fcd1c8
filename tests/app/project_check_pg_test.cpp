// "veldra --check" on the database servers through the program itself
// (PostgreSQL through both sessions, ODBC and native, and MariaDB): the
// problems are found with the server's own messages, and nothing the rules
// hold changes a row, not even SQL that would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "common/db.h"
#include "support/mariadb.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

// A server of the fixtures and the session kind the program reaches it by.
struct CheckServer {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Selects the session class in CDB::newDB and is written as a number into the project files, so
  // the tests and the program reach the server by the same kind of session.
  int32_t dsType;
  // dsType cannot tell the servers apart, since PostgreSQL and MariaDB are both reached through
  // DS_ODBC. This flag chooses the client, the connection string and the SQL dialect.
  bool mariaDb;
  // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
  // failure would show the struct as raw bytes.
  friend void PrintTo(const CheckServer& s, std::ostream* os) { *os << s.name; }
};

// Hides the differences between the servers: a test sets up its tables through the server's own
// client, runs the program on a project that starts with Header(), and reads the outcome back with
// Scalar(), outside the program.
class ProjectCheckServerTest : public ::testing::TestWithParam<CheckServer> {
 protected:
  bool IsMariaDb() const { return GetParam().mariaDb; }
  int32_t Kind() const { return GetParam().dsType; }
  // The connection string of the fixture's database (the kind's schema on
  // PostgreSQL).
  std::string Conn() const {
    return IsMariaDb() ? testmy::ConnectionString() : testpg::Connection(Kind()).connectionString;
  }
  // Set-up SQL through the server's own client.
  int Setup(const std::string& sql) const { return IsMariaDb() ? testmy::Sql(sql) : testpg::Psql(sql, Kind()); }
  // The first column of the first row of `sql` on the fixture's database.
  std::string Scalar(const std::string& sql) {
    // A new session is opened for each call, so it sees only what other sessions have committed,
    // and nothing left over from an earlier query can affect it.
    std::unique_ptr<CDB> db = CDB::newDB(Kind());
    // For MariaDB the PostgreSQL settings serve as a base and only the connection string is
    // exchanged. This works because its Kind() is DS_ODBC as well.
    CONN_INFO info = testpg::Connection(Kind());
    if (IsMariaDb()) info.connectionString = Conn();
    // Failures come back as text in brackets instead of ending the test. Compared with an expected
    // "2" they cannot match, and the failed comparison then prints the server's message.
    if (!CDB::isOK(db->Connect(info))) return "(no connection: " + db->LastError + ")";
    if (!CDB::isOK(db->Execute(sql, 0)) || !CDB::isOK(db->Fetch(0))) return "(failed: " + db->LastError + ")";
    std::string out;
    int32_t len = 0;
    // Columns are numbered from 1 here.
    db->GetData(1, out, len, 0, 0);
    return out;
  }
  // The text ends without a line break, so whatever is added must begin with one. Otherwise the
  // next key would become part of the connection string.
  std::string Header() const {
    return "Connection.dsType=" + std::to_string(Kind()) + "\nConnection.mode=1\nConnection.connectionString=" +
           Conn();
  }
};

// Each test of the fixture runs once for each of the three servers. The last argument names the
// runs after the server instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Servers, ProjectCheckServerTest,
                         ::testing::Values(CheckServer{"PostgreSQL", DS_ODBC, false},
                                           CheckServer{"PostgreSQLNative", DS_PGSQL, false},
                                           CheckServer{"MariaDB", DS_ODBC, true}),
                         [](const ::testing::TestParamInfo<CheckServer>& p) { return std::string(p.param.name); });

TEST_P(ProjectCheckServerTest, ProblemsAreFoundAndNoRowChanges) {
  // Everything is dropped or replaced first, so the test can run again on the same database.
  // chk_calls is the witness: each call of chk_bump adds a row to it. It is created before the
  // function because PostgreSQL checks the body of an SQL function when it is created. The
  // delimiter lines are for MariaDB's client, which would otherwise end the statement at the first
  // semicolon inside the body.
  ASSERT_EQ(Setup("drop table if exists chk_cars; drop table if exists chk_calls;"
                  "create table chk_cars (id integer primary key, name varchar(20),"
                  " mpg numeric(5,1), cyl integer, built date);"
                  "insert into chk_cars values (1, 'Ann', 20.5, 4, '2021-01-01'),"
                  " (2, 'Bob', 31.0, 6, '2022-06-30');"
                  "create table chk_calls (n integer);" +
                  std::string(IsMariaDb() ? "drop function if exists chk_bump;\ndelimiter //\n"
                                            "create function chk_bump() returns integer modifies sql data"
                                            " begin insert into chk_calls values (1); return 1; end //\n"
                                            "delimiter ;\n"
                                          : "create or replace function chk_bump() returns integer language sql as"
                                            " 'insert into chk_calls values (1) returning n';")),
            0);
  // A one-rule project and what the check should say about it.
  struct Case {
    const char* what;
    std::string rule;
    std::string line;  // "" for a clean rule
  };
  // The expected texts that end in ": " stop where the server's own message begins, since its
  // wording differs between the servers. The two cases with chk_bump are valid SQL and must pass
  // as clean, so the proof that they wrote nothing is the row count at the end.
  std::vector<Case> cases = {
      {"clean", "table=chk_cars\ncolumn=built\ncolCheck=5\nfrom=2021-01-01\nto=2022-12-31\nwhere=cyl > 2\n", ""},
      {"clean lookup", "table=chk_cars\ncolumn=cyl\ncolCheck=2\nvalue=select max(cyl) from chk_cars where id = @'id'\n", ""},
      {"a lookup whose function would write", "table=chk_cars\ncolumn=cyl\ncolCheck=9\nvalue=select chk_bump()\n", ""},
      {"a filter whose function would write", "table=chk_cars\ncolumn=cyl\ncolCheck=3\nwhere=chk_bump() > 0\n", ""},
      {"misspelt table", "table=chk_carz\ncolumn=cyl\ncolCheck=3\n",
       "rule 1 (chk_carz.cyl): table 'chk_carz' cannot be read: "},
      {"misspelt column", "table=chk_cars\ncolumn=cly\ncolCheck=3\n",
       "rule 1 (chk_cars.cly): column 'cly' not found in table 'chk_cars' (did you mean 'cyl'?)"},
      {"broken filter", "table=chk_cars\ncolumn=cyl\ncolCheck=3\nwhere=cyl >>> 2\n",
       "rule 1 (chk_cars.cyl): the row filter failed: "},
      {"date not in the database's format", "table=chk_cars\ncolumn=built\nopCode=1\nvalue=01.01.2021\n",
       "the value '01.01.2021' is not a date in the format YYYY-MM-DD"},
      {"text in a numeric column", "table=chk_cars\ncolumn=mpg\ncolCheck=5\nfrom=low\nto=40\n",
       "the lower bound 'low' is not a number, but column 'mpg' holds numbers"},
      {"a lookup of a missing table", "table=chk_cars\ncolumn=cyl\ncolCheck=2\nvalue=select 1 from nowhere\n",
       "the lookup query failed: "},
  };
  // PostgreSQL only: a query that deletes in its WITH part (MariaDB has no
  // such query; there the function above is the SQL that would write).
  if (!IsMariaDb())
    cases.push_back({"a data-changing lookup",
                     "table=chk_cars\ncolumn=cyl\ncolCheck=9\n"
                     "value=with d as (delete from chk_cars returning id) select id from d\n",
                     "rule 1 (chk_cars.cyl): the lookup query failed: "});
  TempDir home;
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  // The cases share one database and are not reset in between, so a change made by any of them
  // would still be there for the final counts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file is written anew for each case. Its rule body goes last, under [Rule1], to
    // match Items=1.
    ASSERT_TRUE(WriteFile(path, Header() + "\nConnection.owner=\n[General]\nItems=1\n[Rule1]\n" + c.rule));
    const Outcome run = Veldra({"--check", path}, home);
    if (c.line.empty()) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
    } else {
      // Problems found give exit status 2 and go to standard output. Standard error is printed
      // too, because a failed connection would show up there.
      EXPECT_EQ(run.status, 2) << run.out << run.err;
      EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out << run.err;
    }
  }
  // Two rows were inserted at the start. The PostgreSQL case with a delete in its WITH part would
  // have left 0.
  EXPECT_EQ(Scalar("select count(*) from chk_cars"), "2");
  // A single lasting call of chk_bump, from the lookup or from the filter, would make this 1 or
  // more.
  EXPECT_EQ(Scalar("select count(*) from chk_calls"), "0");
}

// In PostgreSQL a failed statement inside a transaction makes the server refuse all later ones
// until a rollback. A check that left its session in that state would report good rules as broken.
TEST_P(ProjectCheckServerTest, AFailedProbeDoesNotSpoilTheChecksAfterIt) {
  ASSERT_EQ(Setup("drop table if exists chk_seq;"
                  "create table chk_seq (id integer primary key, n integer);"
                  "insert into chk_seq values (1, 5);"),
            0);
  // A filter the server refuses when it runs: PostgreSQL will not read 'x'
  // as an integer (MariaDB reads it as 0), MariaDB knows no column nope.
  const std::string refused = IsMariaDb() ? "n = nope" : "n = 'x'";
  TempDir home;
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  // Three probes fail in different places (table, filter, lookup) before the sound rule comes.
  // Rule 4 has both a filter and a lookup, so each kind of probe is tried again after the
  // failures.
  ASSERT_TRUE(WriteFile(path, Header() +
                                  "\nConnection.owner=\n[General]\nItems=4\n"
                                  "[Rule1]\ntable=chk_nope\ncolumn=n\ncolCheck=3\n"
                                  "[Rule2]\ntable=chk_seq\ncolumn=n\ncolCheck=3\nwhere=" + refused + "\n"
                                  "[Rule3]\ntable=chk_seq\ncolumn=n\ncolCheck=9\nvalue=select nope\n"
                                  "[Rule4]\ntable=chk_seq\ncolumn=n\ncolCheck=2\n"
                                  "value=select n from chk_seq where id = @'id'\nwhere=n > 1\n"));
  const Outcome run = Veldra({"--check", path}, home);
  // One bad rule is enough for exit status 2. The checks below show that the others were still
  // looked at.
  EXPECT_EQ(run.status, 2);
  // One line for each of the first three rules, none for the fourth.
  EXPECT_NE(run.out.find("rule 1 (chk_nope.n): table 'chk_nope' cannot be read: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("rule 2 (chk_seq.n): the row filter failed: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("rule 3 (chk_seq.n): the lookup query failed: "), std::string::npos) << run.out;
  // Searching for the bare "rule 4" catches any complaint about it, whatever the wording.
  EXPECT_EQ(run.out.find("rule 4"), std::string::npos) << run.out;
  size_t lines = 0;
  // The comparison is 0 or 1, so the sum is the number of line breaks.
  for (char c : run.out) lines += c == '\n';
  // The exact count catches follow-up errors that the searches above would miss, such as a second
  // line for a rule already reported.
  EXPECT_EQ(lines, 3u) << run.out;
}

TEST(ProjectCheckPgOdbcTest, AConnectionThatFailsIsExitTwoWithTheDriverMessage) {
  TempDir home;
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  // With Items=0 there is no rule to check, so the connection is the only thing that can fail.
  ASSERT_TRUE(WriteFile(path, "Connection.dsType=1\nConnection.mode=1\nConnection.connectionString="
                              "DSN=no_such_dsn_for_veldra\nConnection.owner=\n[General]\nItems=0\n"));
  const Outcome run = Veldra({"--check", path}, home);
  EXPECT_EQ(run.status, 2);
  // A failed connection is told on standard error, while problems of the rules go to standard
  // output.
  EXPECT_NE(run.err.find("cannot connect to the database (ODBC: DSN=no_such_dsn_for_veldra): "),
            std::string::npos)
      << run.err;
}

TEST(ProjectCheckPgOdbcTest, ANativeConnectionThatFailsIsExitTwoWithTheServersMessage) {
  TempDir home;
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  std::string conn = testpg::LibpqConnectionString();
  // 13 is the length of "dbname=veldra": 7 for "dbname=" and 6 for the name. The fixture's string
  // must contain that text, because replace throws when find returns npos. Host and user stay as
  // they are, so the server is reached and it is the server that refuses.
  conn.replace(conn.find("dbname=veldra"), 13, "dbname=no_such_db_for_veldra");
  ASSERT_TRUE(WriteFile(path, "Connection.dsType=2\nConnection.mode=1\nConnection.connectionString=" + conn +
                                  "\nConnection.owner=\n[General]\nItems=0\n"));
  const Outcome run = Veldra({"--check", path}, home);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot connect to the database (PostgreSQL: host="), std::string::npos) << run.err;
  // The search starts inside the quoted name, and the words after the quote are PostgreSQL's own,
  // which shows that its message is passed on.
  EXPECT_NE(run.err.find("no_such_db_for_veldra\" does not exist"), std::string::npos) << run.err;
}

}  // namespace
