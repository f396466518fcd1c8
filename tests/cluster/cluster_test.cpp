// Runs against a three-node Galera cluster: verification and cleaning
// through one node reach the others; a node killed during a scan or during
// the execution; two cleaning runs on two nodes that change the same rows at
// once. Each test leaves three Synced nodes behind (a killed node is started
// again after --wsrep-recover).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "cluster_support.h"
#include "common/db.h"
#include "engine/run_outcome.h"
#include "run_fixture.h"
#include "support/temp_dir.h"

namespace {

using runtest::RunBench;
namespace tc = testcluster;

// Seconds since `start`, for the figures the tests print.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A project on `connection` with `rules` (`items` of them), its reports
// tab-separated in `dir`.
std::string Project(const std::string& connection, int items, const std::string& rules, const TempDir& dir) {
  return "Connection.dsType=1\nConnection.mode=1\nConnection.connectionString=" + connection +
         "\nConnection.owner=\n[General]\nFormat1=2\nFormat2=2\nVerifyReport=" + dir.File("verify.txt") +
         "\nClearReport=" + dir.File("clean.txt") + "\nItems=" + std::to_string(items) + "\n" + rules;
}

bool StartsWithUpdate(const std::string& sql) {
  return sql.size() > 7 && (sql.compare(0, 7, "update ") == 0 || sql.compare(0, 7, "UPDATE ") == 0);
}

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tc::Available()) GTEST_SKIP() << "no cluster was started (scripts/cluster start exited 77)";
    ASSERT_TRUE(tc::Heal()) << tc::Status();
  }
  // Whatever a test killed comes back for the next one.
  void TearDown() override {
    if (!tc::Available()) return;
    const auto start = std::chrono::steady_clock::now();
    const std::string before = tc::Status();
    EXPECT_TRUE(tc::Heal()) << tc::Status();
    if (before.find("down") != std::string::npos)
      std::printf("[cluster] a killed node was Synced again %.1f s after its restart began\n", Since(start));
  }
};

// A console run of cleaning and verification through node 1; after it,
// nodes 2 and 3 hold exactly the rows node 1 holds, the cleaned ones.
TEST_F(ClusterTest, CleaningThroughOneNodeReachesTheOthers) {
  const std::string db = "cl_e2e";
  ASSERT_EQ(tc::Sql(1,
                    "drop table if exists people;"
                    "create table people (id integer primary key, name varchar(40), email varchar(60),"
                    " qty integer);"
                    "insert into people values (1, '  Ann', 'ann@example.com', 3), (2, 'Bob  ', 'not-an-email', 12),"
                    " (3, 'Cy', 'cy@x.org', -1), (4, 'O''Dee', 'dee@example.net', 5);",
                    db),
            0);
  TempDir home, dir;
  // Cleaning: trim every name, an e-mail that is none becomes NULL, a
  // negative quantity 0. Verification: quantities from 0 to 10.
  const std::string rules =
      "[Rule1]\nisVeldra=1\ntable=people\ncolumn=name\ncolCheck=7\nAction=9\n"
      "[Rule2]\nisVeldra=1\ntable=people\ncolumn=email\ncolCheck=10\nKnownData=1\nnot=1\nAction=1\n"
      "[Rule3]\nisVeldra=1\ntable=people\ncolumn=qty\ncolCheck=0\nopCode=2\nvalue=0\nAction=0\nActParams=0\n"
      "[Rule4]\ntable=people\ncolumn=qty\ncolCheck=5\nfrom=0\nto=10\n";
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project(tc::ConnectionFor(1, db), 4, rules, dir)));
  const auto start = std::chrono::steady_clock::now();
  const Outcome run = Veldra({"-c", "-r", "-v", dir.File("p.vdp")}, home);
  std::printf("[cluster] cleaning and verification through node 1: %.2f s\n", Since(start));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Result code is 0"), std::string::npos) << run.out;

  const std::string cleaned =
      "1\tAnn\tann@example.com\t3\n2\tBob\tNULL\t12\n3\tCy\tcy@x.org\t0\n4\tO'Dee\tdee@example.net\t5";
  EXPECT_EQ(tc::Rows(1, db, "people"), cleaned);
  EXPECT_EQ(tc::Rows(2, db, "people"), cleaned);
  EXPECT_EQ(tc::Rows(3, db, "people"), cleaned);
  // The verification ran after the cleaning: only Bob's 12 is out of range.
  const std::vector<std::string> report = RunBench::ReportLines(dir.File("verify.txt"));
  ASSERT_EQ(report.size(), 2u) << ReadFile(dir.File("verify.txt"));
  EXPECT_EQ(report[1].rfind("2\t2\t12\t", 0), 0u) << report[1];
}

// Node 1 is killed (SIGKILL) while a console run on it verifies a table:
// the run names the lost connection and exits 2. The same project on a node
// that survived gives the full report.
TEST_F(ClusterTest, ANodeKilledDuringAScanIsReportedAndASurvivorGivesTheFullReport) {
  const std::string db = "cl_scan";
  ASSERT_EQ(tc::Sql(1,
                    "drop table if exists big;"
                    "create table big (id integer primary key, qty integer);"
                    "insert into big select seq, seq % 1000 from seq_1_to_25000;",
                    db),
            0);
  // Rule 1 compares each quantity with its own row read again; on node 1 its
  // first lookup sleeps, which holds the scan on its first key page (the
  // driver reads pages of 10,000 rows) until the test kills the node. Rule
  // 2 finds the 25 rows whose quantity is 0.
  const std::string rules =
      "[Rule1]\ntable=big\ncolumn=qty\ncolCheck=2\nopCode=0\nvalue=select qty from big where id = @'id'"
      " and sleep(if(@@wsrep_node_name = 'node1' and id = 1, 20, 0)) = 0\n"
      "[Rule2]\ntable=big\ncolumn=qty\ncolCheck=5\nfrom=1\nto=999\n";
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project(tc::ConnectionFor(1, db), 2, rules, dir)));
  const int pid = StartVeldra({"-c", "-v", dir.File("p.vdp")}, home);
  ASSERT_GT(pid, 0);
  bool sleeping = false;
  for (int i = 0; i < 400 && !sleeping; ++i) {
    sleeping = tc::Read(1, "select count(*) from information_schema.processlist where state = 'User sleep'", db) == "1";
    if (!sleeping) usleep(50000);
  }
  EXPECT_TRUE(sleeping) << "the run never reached its first lookup";
  ASSERT_EQ(tc::Kill(1), 0);
  const Outcome lost = FinishVeldra(pid, home);
  EXPECT_EQ(lost.status, 2) << lost.out << lost.err;
  EXPECT_NE(lost.out.find("Result code is 2"), std::string::npos) << lost.out;
  const std::string lead = "veldra: verification: table 'big' was not read to its end (rule 2): the connection (";
  const size_t at = lost.err.find(lead);
  ASSERT_NE(at, std::string::npos) << lost.err;
  const std::string line = lost.err.substr(at, lost.err.find('\n', at) - at);
  EXPECT_NE(line.find("Port=" + tc::Port(1) + ";"), std::string::npos) << line;
  EXPECT_NE(line.find(") was lost after row 10000: "), std::string::npos) << line;
  EXPECT_EQ(line.find("PWD="), std::string::npos) << line;
  std::printf("[cluster] the run on the killed node said: %s\n", line.c_str());

  TempDir home2, dir2;
  ASSERT_TRUE(WriteFile(dir2.File("p.vdp"), Project(tc::ConnectionFor(2, db), 2, rules, dir2)));
  const auto start = std::chrono::steady_clock::now();
  const Outcome survivor = Veldra({"-c", "-v", dir2.File("p.vdp")}, home2);
  std::printf("[cluster] the same verification on node 2 after the loss of node 1: %.2f s\n", Since(start));
  EXPECT_EQ(survivor.status, 0) << survivor.err;
  const std::vector<std::string> report = RunBench::ReportLines(dir2.File("verify.txt"));
  ASSERT_EQ(report.size(), 26u);
  for (size_t i = 1; i < report.size(); ++i) {
    const std::string id = std::to_string(i * 1000);
    EXPECT_EQ(report[i].rfind(id + "\t" + id + "\t0\t", 0), 0u) << report[i];
  }
}

// Node 1 is killed (SIGKILL) while the cleaning statements run on it: the
// cleaning stands on every surviving node or on none, and on the killed
// node once it is back (after --wsrep-recover).
TEST_F(ClusterTest, ANodeKilledDuringTheExecutionLeavesAllOrNothing) {
  const std::string db = "cl_exec";
  ASSERT_EQ(tc::Sql(1,
                    "drop table if exists names;"
                    "create table names (id integer primary key, name varchar(40));"
                    "insert into names select seq, concat('n', seq) from seq_1_to_300;",
                    db),
            0);
  const std::string before = tc::Checksum(1, db, "names");
  RunBench bench(1, tc::ConnectionFor(1, db));
  bench.console = 1;
  bench.SetRules({runtest::CleanRule("names", "name", kCheckUnconditional, "", kActReplaceValue, "changed")});
  int updates = 0;
  DbFaultPlan kill;
  kill.refuse = [&updates](const std::string& sql) {
    if (StartsWithUpdate(sql) && ++updates == 150) {
      EXPECT_EQ(tc::Kill(1), 0);
    }
    return false;
  };
  bench.main->InjectFaults(kill);
  bench.Clean();
  const RunOutcome& o = bench.runner->outcome;
  EXPECT_EQ(o.statementsMade, 300);
  EXPECT_EQ(o.executed, 0);
  EXPECT_TRUE(o.Failed());

  const std::string survivor2 = tc::Checksum(2, db, "names");
  EXPECT_EQ(survivor2, tc::Checksum(3, db, "names"));
  // Killed before its commit: nothing of it anywhere.
  EXPECT_EQ(survivor2, before);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(tc::Restart(1), 0);
  std::printf("[cluster] node 1 killed during the execution: back and Synced in %.1f s\n", Since(start));
  EXPECT_EQ(tc::Checksum(1, db, "names"), before);
}

// Two cleaning runs on two nodes change the same rows at once: the one on
// node 2 commits first, and the one on node 1, whose transaction the
// cluster then aborts, reports the certification failure as a refused
// statement, executes nothing and leaves nothing of its own on any node.
TEST_F(ClusterTest, ConflictingCleaningRunsOnTwoNodesCommitOneWhole) {
  const std::string db = "cl_cert";
  ASSERT_EQ(tc::Sql(1,
                    "drop table if exists names;"
                    "create table names (id integer primary key, name varchar(40));"
                    "insert into names select seq, concat('n', seq) from seq_1_to_20;",
                    db),
            0);
  // Run B, a console run on node 2.
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"),
                        Project(tc::ConnectionFor(2, db), 1,
                                "[Rule1]\nisVeldra=1\ntable=names\ncolumn=name\ncolCheck=7\nAction=0\n"
                                "ActParams=from-b\n",
                                dir)));
  // Run A on node 1: once its first statement holds a row in its open
  // transaction, run B runs to its end, and node 1 applies B's commit.
  RunBench a(1, tc::ConnectionFor(1, db));
  a.console = 1;
  a.SetRules({runtest::CleanRule("names", "name", kCheckUnconditional, "", kActReplaceValue, "from-a")});
  int updates = 0;
  Outcome b;
  double b_seconds = 0;
  DbFaultPlan meanwhile;
  meanwhile.refuse = [&](const std::string& sql) {
    if (StartsWithUpdate(sql) && ++updates == 2) {
      const auto start = std::chrono::steady_clock::now();
      b = Veldra({"-c", "-r", dir.File("p.vdp")}, home);
      b_seconds = Since(start);
      EXPECT_EQ(tc::Read(1, "select count(*) from names where name = 'from-b'", db), "20");
    }
    return false;
  };
  a.main->InjectFaults(meanwhile);
  const auto start = std::chrono::steady_clock::now();
  a.Clean();
  const double a_seconds = Since(start);
  EXPECT_EQ(b.status, 0) << b.err;

  const RunOutcome& o = a.runner->outcome;
  EXPECT_EQ(o.statementsMade, 20);
  EXPECT_EQ(o.executed, 0);
  EXPECT_GE(o.refused, 1);
  EXPECT_TRUE(o.rolledBack);
  EXPECT_EQ(o.firstRefusal.rfind("SQLSTATE 40001: ", 0), 0u) << o.firstRefusal;
  std::printf("[cluster] run B on node 2 committed in %.2f s; run A on node 1 ended in %.2f s: %s\n", b_seconds,
              a_seconds, o.firstRefusal.c_str());
  const std::vector<std::string> messages = FailureMessages(o);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find(" refused, the first: SQLSTATE 40001: "), std::string::npos) << messages[0];
  EXPECT_EQ(messages[1], "the execution was rolled back: nothing was changed");

  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(tc::Read(node, "select count(*) from names where name = 'from-b'", db), "20");
  }
  EXPECT_EQ(tc::Checksum(1, db, "names"), tc::Checksum(2, db, "names"));
  EXPECT_EQ(tc::Checksum(1, db, "names"), tc::Checksum(3, db, "names"));
}

}  // namespace
