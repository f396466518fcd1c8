// The console run's result code on the database servers through bin/veldra:
// a connection or table that cannot be read names its cause (PostgreSQL and
// MariaDB), and SIGINT or SIGTERM during the execution rolls it back.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/program_support.h"
#include "common/conn_string.h"
#include "common/db.h"
#include "support/mariadb.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

std::string Project(const std::string& connection, const std::string& rules, int32_t kind = DS_ODBC) {
  return "Connection.dsType=" + std::to_string(kind) + "\nConnection.mode=1\nConnection.connectionString=" + connection +
         "\nConnection.owner=\n[General]\nFormat1=0\nFormat2=0\nVerifyReport=verify.html\n"
         "ClearReport=clean.html\nItems=1\n" + rules;
}

// A failed connection is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value; the object is returned all the same.
std::unique_ptr<CDB> Connect() {
  std::unique_ptr<CDB> db = CDB::newDB(DS_ODBC);
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = testpg::ConnectionString();
  EXPECT_EQ(db->Connect(info), DbStatus::kOk) << db->LastError;
  return db;
}

// Returns the first column of the first row. A failed statement or an empty result gives the error
// text in parentheses instead, so an EXPECT_EQ on the value fails and prints the cause.
std::string Value(CDB& db, const std::string& sql) {
  std::string out;
  if (db.Execute(sql, 0) != DbStatus::kOk || db.Fetch(0) != DbStatus::kOk) return "(" + db.LastError + ")";
  int32_t len = 0;
  db.GetData(1, out, len, 0, 0);
  db.CloseCursor(0);
  return out;
}

// Used where the connection itself fails, so pg_cars need not exist for it.
const char kRule[] = "[Rule1]\ntable=pg_cars\ncolumn=mpg\nlevel=2\ncolCheck=3\n";

// A server of the fixtures over ODBC: its connection string and its set-up
// SQL (plain statements that read the same on both).
struct OutcomeServer {
  const char* name;
  std::string (*connection)();
  int (*setup)(const std::string& sql);
  friend void PrintTo(const OutcomeServer& s, std::ostream* os) { *os << s.name; }
};

int PgSetup(const std::string& sql) { return testpg::Psql(sql); }
int MariaDbSetup(const std::string& sql) { return testmy::Sql(sql); }

class ConsoleOutcomeServerTest : public ::testing::TestWithParam<OutcomeServer> {};

INSTANTIATE_TEST_SUITE_P(Servers, ConsoleOutcomeServerTest,
                         ::testing::Values(OutcomeServer{"PostgreSQL", testpg::ConnectionString, PgSetup},
                                           OutcomeServer{"MariaDB", testmy::ConnectionString, MariaDbSetup}),
                         [](const ::testing::TestParamInfo<OutcomeServer>& p) { return std::string(p.param.name); });

TEST_P(ConsoleOutcomeServerTest, AConnectionThatCannotOpenNamesItsCause) {
  const std::string conn = GetParam().connection();
  const std::string password = connstr::Passwords(conn).at(0);
  struct Case {
    const char* name;
    std::string connection;
    const char* cause;  // in the driver's message
  };
  const Case cases[] = {
      {"unknown DSN", "DSN=veldra_no_such_source", "Data source name not found"},
      {"wrong password", connstr::StripPasswords(conn) + ";PWD=not-" + password, "password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home, dir;
    ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project(c.connection, kRule)));
    const Outcome run = Veldra({"-c", "-v", dir.File("p.vdp")}, home);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("Result code is 2"), std::string::npos) << run.out;
    const std::string lead = "veldra: verification: cannot connect to the database: ";
    EXPECT_EQ(run.err.rfind(lead, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.cause, lead.size()), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not-" + password), std::string::npos) << run.err;
  }
}

TEST_P(ConsoleOutcomeServerTest, ARuleThatCannotReadItsTableNamesItsCause) {
  ASSERT_EQ(GetParam().setup("drop table if exists pg_cars cascade;"
                         "create table pg_cars (id integer primary key, mpg integer);"
                         "insert into pg_cars values (1, 40), (2, 25);"),
            0);
  struct Case {
    const char* name;
    const char* rule;
    const char* message;
  };
  // A view that is there but fails on a row (PostgreSQL: a division by zero
  // is an error; MariaDB gives NULL, so the case is PostgreSQL's). In a
  // schema of its own: the editor tests list every view of public.
  const bool postgres = std::string(GetParam().name) == "PostgreSQL";
  if (postgres) {
    ASSERT_EQ(GetParam().setup("create schema if not exists veldra_outcome;"
                               "create or replace view veldra_outcome.bad_cars as"
                               " select id, 10 / (id - 1) as mpg from public.pg_cars;"),
              0);
  }
  const Case cases[] = {
      {"misspelt table", "[Rule1]\ntable=pg_carz\ncolumn=mpg\nlevel=2\ncolCheck=3\n",
       "veldra: verification: table 'pg_carz' not found (rule 1): "},
      {"misspelt column", "[Rule1]\ntable=pg_cars\ncolumn=mgp\nlevel=2\ncolCheck=3\n",
       "veldra: verification: column 'mgp' not found in table 'pg_cars' (rule 1)"},
      {"broken row filter", "[Rule1]\ntable=pg_cars\ncolumn=mpg\nlevel=2\ncolCheck=3\nwhere=mgp > 1\n",
       "veldra: verification: rule 1: the row filter failed: "},
      {"table that is there but cannot be read", "[Rule1]\ntable=veldra_outcome.bad_cars\ncolumn=mpg\nlevel=2\ncolCheck=3\n",
       "veldra: verification: table 'veldra_outcome.bad_cars' could not be read (rule 1): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!postgres && std::string(c.name).find("cannot be read") != std::string::npos) continue;
    TempDir home, dir;
    ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project(GetParam().connection(), c.rule)));
    const Outcome run = Veldra({"-c", "-v", dir.File("p.vdp")}, home);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
  }
}

// Through both sessions, ODBC and native. PostgreSQL only: the run's update
// is found waiting on the held row through pg_stat_activity.
class ConsoleOutcomeKindsPgTest : public testpg::KindTest {};

TEST_P(ConsoleOutcomeKindsPgTest, SigintOrSigtermDuringTheExecutionRollsItBack) {
  // A table of each kind's own name, in public (the watcher below finds the
  // run's waiting update by it).
  const std::string t = "pg_sig_names_" + testpg::KindName(Kind());
  ASSERT_EQ(testpg::Psql("drop table if exists " + t + ";"
                         "create table " + t + " (id integer primary key, name text);"
                         "insert into " + t + " select g, 'n' || g from generate_series(1, 40) g;"),
            0);
  // Another session holds row 20: the run's update of it waits until that
  // session lets go, and the interrupt arrives while it waits.
  struct Case {
    int signal;
    int status;
  };
  for (const Case& c : {Case{SIGINT, 130}, Case{SIGTERM, 143}}) {
    SCOPED_TRACE(c.signal);
    ASSERT_EQ(testpg::Psql("update " + t + " set name = 'n' || id;"), 0);
    std::unique_ptr<CDB> holder = Connect();
    ASSERT_EQ(holder->BeginTransaction(), DbStatus::kOk) << holder->LastError;
    ASSERT_EQ(holder->Execute("update " + t + " set name = name where id = 20", 0), DbStatus::kOk)
        << holder->LastError;
    holder->CloseCursor(0);

    TempDir home, dir;
    ASSERT_TRUE(WriteFile(dir.File("p.vdp"),
                          Project(testpg::Connection(Kind(), "public").connectionString,
                                  "[Rule1]\nisVeldra=1\ntable=" + t + "\ncolumn=name\nlevel=2\n"
                                  "colCheck=7\nAction=0\nActParams=changed\n",
                                  Kind())));
    const int pid = StartVeldra({"-c", "-r", dir.File("p.vdp")}, home);
    ASSERT_GT(pid, 0);

    // Waits (polling the server, bounded) until the run's update is blocked.
    std::unique_ptr<CDB> watcher = Connect();
    bool waiting = false;
    for (int i = 0; i < 1200 && !waiting; ++i) {
      waiting = Value(*watcher,
                      "select count(*) from pg_stat_activity where wait_event_type = 'Lock'"
                      " and query like '%" + t + "%'") != "0";
      if (!waiting) usleep(25000);
    }
    EXPECT_TRUE(waiting) << "the run never reached the held row";
    kill(pid, c.signal);
    // Let the update go: the run sees the stop request before its next step.
    holder->Rollback();

    const Outcome run = FinishVeldra(pid, home);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.out.find("Result code is " + std::to_string(c.status)), std::string::npos) << run.out;
    EXPECT_EQ(Value(*watcher, "select count(*) from " + t + " where name = 'changed'"), "0");
    const std::string report = ReadFile(dir.File("clean.html"));
    EXPECT_NE(report.find("Rolled back: nothing was changed (the run was interrupted)"), std::string::npos)
        << report;
    EXPECT_NE(ReadFile(home.File("state/veldra/veldra.log")).find("Run interrupted"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConsoleOutcomeKindsPgTest, ::testing::ValuesIn(testpg::SessionKinds()),
                         testpg::KindLabel);

}  // namespace
