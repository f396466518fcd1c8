// A project that names the three nodes of the cluster: a node stopped before
// the run is skipped with a message naming it, and the report is the one a
// run on a single node writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "cluster_support.h"
#include "common/conn_string.h"
#include "support/temp_dir.h"

namespace {

namespace tc = testcluster;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr char kDb[] = "cl_nodes";

// Three tables of 3,000 rows; each rule finds the 60 rows of its table whose
// quantity is 0 or 99.
const char kRules[] =
    "[Rule1]\ntable=t1\ncolumn=qty\ncolCheck=5\nfrom=1\nto=98\n"
    "[Rule2]\ntable=t2\ncolumn=qty\ncolCheck=5\nfrom=1\nto=98\n"
    "[Rule3]\ntable=t3\ncolumn=qty\ncolCheck=5\nfrom=1\nto=98\n";

// A project on node 1, naming `nodes` of the three (none: a single-node
// project), its tab-separated report in `dir`. The node strings hold no
// password: they use the main connection's.
std::string Project(const std::vector<int>& nodes, const TempDir& dir) {
  std::string text = "Connection.dsType=1\nConnection.mode=1\nConnection.connectionString=" +
                     tc::ConnectionFor(1, kDb) + "\nConnection.owner=\n";
  if (!nodes.empty()) {
    text += "Connection.nodes=" + std::to_string(nodes.size()) + "\n";
    for (size_t i = 0; i < nodes.size(); ++i)
      text += "Connection.node" + std::to_string(i) + "=" +
              connstr::StripPasswords(tc::ConnectionFor(nodes[i], kDb)) + "\n";
  }
  return text + "[General]\nFormat1=2\nVerifyReport=" + dir.File("verify.txt") + "\nItems=3\n" + kRules;
}

class ClusterSpreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tc::Available()) GTEST_SKIP() << "no cluster was started (scripts/cluster start exited 77)";
    ASSERT_TRUE(tc::Heal()) << tc::Status();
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
    // Every node holds the tables before a run reads them there.
    for (int node = 2; node <= 3; ++node) ASSERT_EQ(tc::Read(node, "select count(*) from t3", kDb), "3000");
    TempDir home, dir;
    ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project({}, dir)));
    const Outcome single = Veldra({"-c", "-v", dir.File("p.vdp")}, home);
    ASSERT_EQ(single.status, 0) << single.err;
    singleReport = ReadFile(dir.File("verify.txt"));
    ASSERT_EQ(std::count(singleReport.begin(), singleReport.end(), '\n'), 3 * 61) << singleReport;
  }
  void TearDown() override {
    if (tc::Available()) EXPECT_TRUE(tc::Heal()) << tc::Status();
  }
  std::string singleReport;  // the report of the run on node 1 alone
};

TEST_F(ClusterSpreadTest, ANodeStoppedBeforeTheRunIsSkippedAndTheReportIsTheSame) {
  ASSERT_EQ(tc::Kill(3), 0);
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"), Project({1, 2, 3}, dir)));
  const auto start = std::chrono::steady_clock::now();
  const Outcome run = Veldra({"-c", "-v", dir.File("p.vdp")}, home);
  std::printf("[cluster] verification over nodes 1 and 2, node 3 down: %.2f s\n", Since(start));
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
  EXPECT_EQ(ReadFile(dir.File("verify.txt")), singleReport);
}

}  // namespace
