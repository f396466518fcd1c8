// The summary files of a console run on the database servers through
// bin/veldra: the counts are the report's, markup and control characters from
// the database leave both files valid, and the connection is described
// without its password (PostgreSQL through both sessions, MariaDB); a run
// stopped by SIGINT still writes both (PostgreSQL).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/program_support.h"
#include "app/summary_files_support.h"
#include "common/conn_string.h"
#include "common/db.h"
#include "support/mariadb.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

// A server of the fixtures and the session kind a run reaches it by:
// PostgreSQL over ODBC and native (dsType 2), MariaDB over ODBC.
struct SummaryServer {
  const char* name;
  int32_t dsType;
  bool mariaDb;
  friend void PrintTo(const SummaryServer& s, std::ostream* os) { *os << s.name; }
};

class ConsoleSummaryServerTest : public ::testing::TestWithParam<SummaryServer> {
 protected:
  std::string Conn() const {
    return GetParam().mariaDb ? testmy::ConnectionString() : testpg::Connection(GetParam().dsType).connectionString;
  }
  int Setup(const std::string& sql) const {
    return GetParam().mariaDb ? testmy::Sql(sql) : testpg::Psql(sql, GetParam().dsType);
  }
};

INSTANTIATE_TEST_SUITE_P(Servers, ConsoleSummaryServerTest,
                         ::testing::Values(SummaryServer{"PostgreSQL", DS_ODBC, false},
                                           SummaryServer{"PostgreSQLNative", DS_PGSQL, false},
                                           SummaryServer{"MariaDB", DS_ODBC, true}),
                         [](const ::testing::TestParamInfo<SummaryServer>& p) { return std::string(p.param.name); });

TEST_P(ConsoleSummaryServerTest, TheFilesHoldTheReportsCountsAndNoPassword) {
  const std::string control = GetParam().mariaDb ? "concat('x', char(1), 'y')" : "'x' || chr(1) || 'y'";
  ASSERT_EQ(Setup("drop table if exists pg_summary_names;"
                  "create table pg_summary_names (id integer primary key, name text);"
                  "insert into pg_summary_names values (1, 'a<b&c'), (2, ']]>'),"
                  " (3, " + control + "), (4, 'ok'), (5, 'ok');"),
            0);
  const std::string conn = Conn();
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(
      dir.File("p.vdp"),
      "Connection.dsType=" + std::to_string(GetParam().dsType) + "\nConnection.mode=1\nConnection.connectionString=" +
          conn +
          "\nConnection.owner=\n[General]\nFormat1=2\nVerifyReport=verify.txt\nItems=1\n"
          "[Rule1]\ntable=pg_summary_names\ncolumn=name\nlevel=2\ncolCheck=0\nopCode=0\n"
          "value=ok\nnote=name is ok\n"));
  const Outcome run = Veldra({"-c", "-v", "--summary", dir.File("s.json"), "--junit",
                              dir.File("j.xml"), dir.File("p.vdp")},
                             home);
  ASSERT_EQ(run.status, 0) << run.err;

  // Three records after the header line.
  const std::string report = ReadFile(dir.File("verify.txt"));
  size_t lines = 0;
  for (size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 4u) << report;

  const nlohmann::json s = ParseJsonFile(dir.File("s.json"));
  ASSERT_TRUE(s.is_object()) << s;
  const nlohmann::json& rule = s["runs"][0]["rules"][0];
  EXPECT_EQ(rule["rowsChecked"], 5);
  EXPECT_EQ(rule["wrongRows"], 3);
  EXPECT_EQ(rule["firstWrongValues"], nlohmann::json::array({"a<b&c", "]]>", "x\x01y"}));
  EXPECT_EQ(s["runs"][0]["totals"]["wrongRows"], 3);
  for (const std::string& password : connstr::Passwords(conn))
    EXPECT_EQ(s.dump().find(password), std::string::npos) << s["connection"];
  EXPECT_EQ(s["connection"].get<std::string>().rfind(GetParam().dsType == DS_PGSQL ? "PostgreSQL: " : "ODBC: ", 0), 0u)
      << s["connection"];

  const JUnitFile x = ParseJUnitFile(dir.File("j.xml"));
  ASSERT_TRUE(x.wellFormed) << x.parseError;
  ASSERT_EQ(x.cases.size(), 2u);
  EXPECT_EQ(x.cases[0].suite, "verification.pg_summary_names");
  EXPECT_EQ(x.cases[0].failure,
            "3 wrong rows; first values: 'a<b&c', ']]>', 'x\xEF\xBF\xBDy'");
  EXPECT_EQ(x.failures, 1);
  EXPECT_EQ(x.errors, 0);
}

// Run over both sessions, ODBC and native (dsType 2). PostgreSQL only: the
// run's update is found waiting on the held row through pg_stat_activity.
class ConsoleSummaryPgTest : public testpg::KindTest {
 protected:
  std::string Header() const {
    return "Connection.dsType=" + std::to_string(Kind()) + "\nConnection.mode=1\nConnection.connectionString=";
  }
};

// A failed connection is recorded as a test failure, but the object is still returned to the
// caller.
std::unique_ptr<CDB> Connect() {
  std::unique_ptr<CDB> db = CDB::newDB(DS_ODBC);
  CONN_INFO info;
  info.dsType = DS_ODBC;
  // Of the ODBC kind whichever session the run uses, in public where the
  // tables of both kinds are.
  info.connectionString = testpg::ConnectionString();
  EXPECT_EQ(db->Connect(info), DbStatus::kOk) << db->LastError;
  return db;
}

// Reads the first column of the first row, or gives the error text in parentheses when there is
// none. Closing the cursor leaves the session ready for the next poll.
std::string Value(CDB& db, const std::string& sql) {
  std::string out;
  if (db.Execute(sql, 0) != DbStatus::kOk || db.Fetch(0) != DbStatus::kOk) return "(" + db.LastError + ")";
  int32_t len = 0;
  db.GetData(1, out, len, 0, 0);
  db.CloseCursor(0);
  return out;
}

TEST_P(ConsoleSummaryPgTest, ARunStoppedDuringItsExecutionStillWritesBothFiles) {
  // A table of each kind's own name (the watcher below looks for its name
  // among the server's waiting queries).
  const std::string t = "pg_summary_stop_" + testpg::KindName(Kind());
  ASSERT_EQ(testpg::Psql("drop table if exists " + t + ";"
                         "create table " + t + " (id integer primary key, name text);"
                         "insert into " + t + " select g, 'n' || g from generate_series(1, 10) g;"),
            0);
  // Another session holds row 5: the run's update of it waits, and the
  // interrupt arrives while it waits.
  std::unique_ptr<CDB> holder = Connect();
  ASSERT_EQ(holder->BeginTransaction(), DbStatus::kOk) << holder->LastError;
  ASSERT_EQ(holder->Execute("update " + t + " set name = name where id = 5", 0), DbStatus::kOk)
      << holder->LastError;
  holder->CloseCursor(0);

  TempDir home, dir;
  ASSERT_TRUE(WriteFile(
      dir.File("p.vdp"),
      Header() + testpg::Connection(Kind(), "public").connectionString +
          "\nConnection.owner=\n[General]\nFormat2=0\nClearReport=clean.html\nItems=1\n"
          "[Rule1]\nisVeldra=1\ntable=" + t + "\ncolumn=name\nlevel=2\ncolCheck=7\n"
          "Action=0\nActParams=changed\n"));
  const int pid = StartVeldra({"-c", "-r", "--summary", dir.File("s.json"), "--junit",
                               dir.File("j.xml"), dir.File("p.vdp")},
                              home);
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
  kill(pid, SIGINT);
  holder->Rollback();
  const Outcome run = FinishVeldra(pid, home);
  EXPECT_EQ(run.status, 130) << run.err;

  const nlohmann::json s = ParseJsonFile(dir.File("s.json"));
  ASSERT_TRUE(s.is_object()) << s;
  EXPECT_EQ(s["result"], 130);
  ASSERT_EQ(s["runs"].size(), 1u);
  EXPECT_EQ(s["runs"][0]["statements"]["made"], 10);
  EXPECT_EQ(s["runs"][0]["statements"]["rolledBack"], true);
  EXPECT_EQ(s["messages"].back(), "veldra: run interrupted");
  const JUnitFile x = ParseJUnitFile(dir.File("j.xml"));
  ASSERT_TRUE(x.wellFormed) << x.parseError;
  ASSERT_FALSE(x.cases.empty());
  EXPECT_EQ(x.cases.back().error.rfind("result code 130", 0), 0u) << x.cases.back().error;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConsoleSummaryPgTest, ::testing::ValuesIn(testpg::SessionKinds()),
                         testpg::KindLabel);

}  // namespace
