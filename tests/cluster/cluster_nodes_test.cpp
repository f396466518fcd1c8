// A project that names the three nodes of the cluster, verified on three
// workers: each node serves a share of the reads (its handler read
// counters), a node stopped before the run is skipped with a message naming
// it, a node that lags behind the cluster is read only once it has caught
// up, and the report is the one a run on a single node writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/program_support.h"
#include "cluster_support.h"
#include "common/conn_string.h"
#include "common/db.h"
#include "support/temp_dir.h"

namespace {

namespace tc = testcluster;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr char kDb[] = "cl_nodes";

// Three tables of 3,000 rows; each rule finds the 60 rows of its table whose
// quantity is 0 or 99. The row filter holds each table's scan for 0.3 s at
// its first row, so that each of three workers has taken a table before the
// first one ends: every node then serves one.
const char kRules[] =
    "[Rule1]\ntable=t1\ncolumn=qty\ncolCheck=5\nfrom=1\nto=98\nwhere=sleep(if(id = 1, 0.3, 0)) = 0\n"
    "[Rule2]\ntable=t2\ncolumn=qty\ncolCheck=5\nfrom=1\nto=98\nwhere=sleep(if(id = 1, 0.3, 0)) = 0\n"
    "[Rule3]\ntable=t3\ncolumn=qty\ncolCheck=5\nfrom=1\nto=98\nwhere=sleep(if(id = 1, 0.3, 0)) = 0\n";

// The rows node `node` has read since it started: the sum of its handler
// read counters (a scan by key pages counts a row as one Handler_read_next;
// this query itself adds about ten).
long RowsRead(int node) {
  const std::string text = tc::Read(
      node, "select sum(variable_value) from information_schema.global_status where variable_name like 'HANDLER_READ%'",
      kDb);
  return std::atol(text.c_str());
}

// A project on node 1, naming `nodes` of the three (none: a single-node
// project), its tab-separated report in `dir`. The node strings hold no
// password: they use the main connection's.
std::string Project(const std::vector<int>& nodes, const TempDir& dir, const std::string& rules = kRules) {
  std::string text = "Connection.dsType=1\nConnection.mode=1\nConnection.connectionString=" +
                     tc::ConnectionFor(1, kDb) + "\nConnection.owner=\n";
  if (!nodes.empty()) {
    text += "Connection.nodes=" + std::to_string(nodes.size()) + "\n";
    for (size_t i = 0; i < nodes.size(); ++i)
      text += "Connection.node" + std::to_string(i) + "=" +
              connstr::StripPasswords(tc::ConnectionFor(nodes[i], kDb)) + "\n";
  }
  return text + "[General]\nFormat1=2\nFormat2=2\nVerifyReport=" + dir.File("verify.txt") +
         "\nClearReport=" + dir.File("clean.txt") + "\nItems=3\n" + rules;
}

// `got` and `want` are the same report; on a difference, only the first
// line that differs is shown.
::testing::AssertionResult SameReport(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t line = got.rfind('\n', at) == std::string::npos ? 0 : got.rfind('\n', at) + 1;
  return ::testing::AssertionFailure() << "the reports differ at byte " << at << " (" << got.size() << " and "
                                       << want.size() << " bytes): got '" << got.substr(line, 60) << "', want '"
                                       << want.substr(line, 60) << "'";
}

// Makes the three tables anew on node 1 and waits until every node holds
// them.
void MakeTables() {
  ASSERT_EQ(tc::Sql(1,
                    "drop table if exists t1; drop table if exists t2; drop table if exists t3;"
                    "create table t1 (id integer primary key, qty integer);"
                    "create table t2 (id integer primary key, qty integer);"
                    "create table t3 (id integer primary key, qty integer);"
                    "insert into t1 select seq, seq % 100 from seq_1_to_3000;"
                    "insert into t2 select seq, (seq + 7) % 100 from seq_1_to_3000;"
                    "insert into t3 select seq, (seq * 3) % 100 from seq_1_to_3000;",
                    kDb),
            0);
  for (int node = 2; node <= 3; ++node) ASSERT_EQ(tc::Read(node, "select count(*) from t3", kDb), "3000");
}

// The cleaning rules: each quantity outside 1 to 98 becomes 50.
std::string CleaningRules() {
  std::string rules;
  for (int n = 1; n <= 3; ++n)
    rules += "[Rule" + std::to_string(n) + "]\nisVeldra=1\ntable=t" + std::to_string(n) +
             "\ncolumn=qty\ncolCheck=5\nfrom=1\nto=98\nnot=1\nAction=0\nActParams=50\n"
             "where=sleep(if(id = 1, 0.3, 0)) = 0\n";
  return rules;
}

class ClusterSpreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tc::Available()) GTEST_SKIP() << "no cluster was started (scripts/cluster start exited 77)";
    ASSERT_TRUE(tc::Heal()) << tc::Status();
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    TempDir home, dir;
    ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project({}, dir)));
    const long before = RowsRead(1);
    const auto start = std::chrono::steady_clock::now();
    const Outcome single = Veldra({"-c", "-v", "--jobs", "1", dir.File("p.vdp")}, home);
    singleSeconds = Since(start);
    tableRead = (RowsRead(1) - before) / 3;
    ASSERT_GE(tableRead, 3000);
    ASSERT_EQ(single.status, 0) << single.err;
    singleReport = ReadFile(dir.File("verify.txt"));
    ASSERT_EQ(std::count(singleReport.begin(), singleReport.end(), '\n'), 3 * 61) << singleReport;
  }
  void TearDown() override {
    if (tc::Available()) {
      EXPECT_TRUE(tc::Heal()) << tc::Status();
    }
  }
  std::string singleReport;  // the report of the run on node 1 alone, one worker
  double singleSeconds = 0;
  long tableRead = 0;  // what node 1 read per table in that run (a table's share)
};

// A verification on three workers over the three nodes: each node reads
// one table, and the report is the single-node run's.
TEST_F(ClusterSpreadTest, ThreeWorkersReadOnTheThreeNodesAndReportTheSame) {
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project({1, 2, 3}, dir)));
  long before[4] = {0, RowsRead(1), RowsRead(2), RowsRead(3)};
  const auto start = std::chrono::steady_clock::now();
  const Outcome run = Veldra({"-c", "-v", "--jobs", "3", dir.File("p.vdp")}, home);
  const double took = Since(start);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("cluster node"), std::string::npos) << run.err;
  EXPECT_TRUE(SameReport(ReadFile(dir.File("verify.txt")), singleReport));
  for (int node = 1; node <= 3; ++node) {
    const long read = RowsRead(node) - before[node];
    std::printf("[cluster] node %d read %ld rows (one table: %ld)\n", node, read, tableRead);
    // One table each: about a third of the single-node run's reads.
    EXPECT_GT(read, tableRead / 2) << "node " << node << " served no table";
    EXPECT_LT(read, tableRead * 3 / 2) << "node " << node << " read more than one table";
  }
  std::printf("[cluster] verification of 3 tables on 3 workers over 3 nodes: %.2f s; on node 1 alone: %.2f s\n", took,
              singleSeconds);
}

// Node 3 is stopped before the run: the run names it, spreads its three
// workers over nodes 1 and 2, and writes the same report.
TEST_F(ClusterSpreadTest, ANodeStoppedBeforeTheRunIsSkippedAndTheReportIsTheSame) {
  ASSERT_EQ(tc::Kill(3), 0);
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project({1, 2, 3}, dir)));
  long before[3] = {0, RowsRead(1), RowsRead(2)};
  const auto start = std::chrono::steady_clock::now();
  const Outcome run = Veldra({"-c", "-v", "--jobs", "3", dir.File("p.vdp")}, home);
  const double took = Since(start);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string lead = "veldra: cluster node 2 (Connection.node2, ODBC: ";
  const size_t at = run.err.find(lead);
  ASSERT_NE(at, std::string::npos) << run.err;
  const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
  EXPECT_NE(line.find("Port=" + tc::Port(3) + ";"), std::string::npos) << line;
  EXPECT_NE(line.find("; it is skipped and its share goes to the other nodes"), std::string::npos) << line;
  EXPECT_EQ(run.err.find("cluster node 0"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("cluster node 1"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("PWD="), std::string::npos) << run.err;
  std::printf("[cluster] the run said: %s\n", line.c_str());
  EXPECT_TRUE(SameReport(ReadFile(dir.File("verify.txt")), singleReport));
  // Workers 0 and 2 on node 1: two tables; worker 1 on node 2: one.
  for (int node = 1; node <= 2; ++node) {
    const long read = RowsRead(node) - before[node];
    const long tables = node == 1 ? 2 : 1;
    std::printf("[cluster] node %d read %ld rows (one table: %ld)\n", node, read, tableRead);
    EXPECT_GT(read, tables * tableRead - tableRead / 2) << "node " << node;
    EXPECT_LT(read, tables * tableRead + tableRead / 2) << "node " << node;
  }
  std::printf("[cluster] verification of 3 tables on 3 workers over nodes 1 and 2, node 3 down: %.2f s\n", took);
}

// Node 2 holds its tables locked (FLUSH TABLES WITH READ LOCK), so it
// applies no write of the cluster, while node 1 changes rows of every table
// and the run starts: the worker on node 2 waits until node 2 has applied
// them (its sessions read with wsrep_sync_wait = 1) instead of reporting
// the rows as they were, and the report is the one node 1 alone gives.
TEST_F(ClusterSpreadTest, AWorkerOnANodeThatLagsBehindReadsWhatTheClusterCommitted) {
  std::unique_ptr<CDB> lock = CDB::newDB(1);
  CONN_INFO info;
  info.dsType = 1;
  info.connectionString = tc::ConnectionFor(2, kDb);
  ASSERT_TRUE(CDB::isOK(lock->Connect(info))) << lock->LastError;
  ASSERT_TRUE(CDB::isOK(lock->Execute("flush tables with read lock", 0))) << lock->LastError;
  lock->CloseCursor(0);
  // 10 more rows of each table out of range: 70 to report per table.
  ASSERT_EQ(tc::Sql(1, "update t1 set qty = 0 where id <= 20 and qty between 1 and 98;"
                       "update t2 set qty = 0 where id <= 20 and qty between 1 and 98;"
                       "update t3 set qty = 0 where id <= 20 and qty between 1 and 98;",
                    kDb),
            0);
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project({1, 2, 3}, dir)));
  const auto start = std::chrono::steady_clock::now();
  const int pid = StartVeldra({"-c", "-v", "--jobs", "3", dir.File("p.vdp")}, home);
  usleep(1500000);
  EXPECT_TRUE(CDB::isOK(lock->Execute("unlock tables", 0))) << lock->LastError;
  lock->Disconnect();
  ASSERT_GT(pid, 0);
  const Outcome run = FinishVeldra(pid, home);
  std::printf("[cluster] verification over 3 nodes, node 2 applying nothing for its first 1.5 s: %.2f s\n",
              Since(start));
  EXPECT_EQ(run.status, 0) << run.err;

  TempDir home1, dir1;
  ASSERT_TRUE(WriteFile(dir1.File("p.vdp"), Project({}, dir1)));
  const Outcome single = Veldra({"-c", "-v", "--jobs", "1", dir1.File("p.vdp")}, home1);
  ASSERT_EQ(single.status, 0) << single.err;
  const std::string want = ReadFile(dir1.File("verify.txt"));
  EXPECT_FALSE(SameReport(want, singleReport)) << "the change on node 1 added no record";
  EXPECT_TRUE(SameReport(ReadFile(dir.File("verify.txt")), want));
}

// A cleaning on three workers over the three nodes: each node reads one
// table, the statements execute in one transaction on the main session
// (node 1), and the report and the cleaned rows of every node are those of
// a cleaning run on node 1 alone.
TEST_F(ClusterSpreadTest, ACleaningOnThreeWorkersExecutesOnTheMainSessionAndReachesEveryNode) {
  TempDir home1, dir1;
  ASSERT_TRUE(WriteFile(dir1.File("p.vdp"), Project({}, dir1, CleaningRules())));
  const Outcome single = Veldra({"-c", "-r", "--jobs", "1", dir1.File("p.vdp")}, home1);
  ASSERT_EQ(single.status, 0) << single.err;
  const std::string want = ReadFile(dir1.File("clean.txt"));
  std::vector<std::string> cleaned;
  for (int n = 1; n <= 3; ++n) cleaned.push_back(tc::Checksum(1, kDb, "t" + std::to_string(n)));
  ASSERT_EQ(tc::Read(1, "select count(*) from t1 where qty = 50", kDb), "90");

  ASSERT_NO_FATAL_FAILURE(MakeTables());
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project({1, 2, 3}, dir, CleaningRules())));
  long before[4] = {0, RowsRead(1), RowsRead(2), RowsRead(3)};
  const auto start = std::chrono::steady_clock::now();
  const Outcome run = Veldra({"-c", "-r", "--jobs", "3", dir.File("p.vdp")}, home);
  std::printf("[cluster] cleaning of 3 tables on 3 workers over 3 nodes: %.2f s\n", Since(start));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SameReport(ReadFile(dir.File("clean.txt")), want));
  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    // Node 1 also runs the statements' key lookups: only a lower bound.
    EXPECT_GT(RowsRead(node) - before[node], tableRead / 2) << "node " << node << " served no table";
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(tc::Checksum(node, kDb, "t" + std::to_string(n)), cleaned[n - 1]);
  }
}

}  // namespace
