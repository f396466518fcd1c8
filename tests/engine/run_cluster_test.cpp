// Statement execution against a three-node MariaDB Galera cluster (the
// "cluster" fixture, scripts/cluster): a conflicting write on another node
// that reaches node 1 while its execution runs (the end-to-end runs on the
// cluster are in tests/cluster).

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/conn_string.h"
#include "engine/statement_exec.h"
#include "engine_fixture.h"
#include "run_fixture.h"
#include "support/test_env.h"

namespace {

// The ODBC connection string of node `n` (1 to 3).
std::string NodeConnection(int n) {
  const std::string conn = testenv::FixtureText(testenv::BinaryDir() + "/cluster/conn" + std::to_string(n));
  if (conn.empty()) ADD_FAILURE() << "the cluster fixture is not running: run the tests through ctest";
  return conn;
}

// The rows of `sql` on node `n`, columns joined with ':' (NULL as "-"), rows
// with '|'. The read waits until the node has applied what the cluster
// committed before it (wsrep_sync_wait=1).
std::string RowsOnNode(int n, const std::string& sql) {
  std::unique_ptr<CDB> db =
      enginetest::Connect(1, connstr::Append(NodeConnection(n), "InitStmt", "set session wsrep_sync_wait=1"));
  if (!CDB::isOK(db->Execute(sql, 0))) return "<error: " + db->LastError + ">";
  int32_t columns = 0;
  db->NumResultColumns(columns, 0);
  std::string out, text;
  for (bool first = true; CDB::isOK(db->Fetch(0)); first = false) {
    if (!first) out += '|';
    for (int32_t c = 1; c <= columns; ++c) {
      int32_t length = 0;
      db->GetData(c, text, length, 0, 0);
      if (c > 1) out += ':';
      out += length == -1 ? "-" : text;
    }
  }
  return out;
}

// Runs `sql` on node `n` through a session, after the node has applied
// what the cluster committed before (wsrep_sync_wait 7: before reads,
// updates, deletes and inserts); fails the test on an error.
void ExecOnNode(int n, const std::string& sql) {
  std::unique_ptr<CDB> db =
      enginetest::Connect(1, connstr::Append(NodeConnection(n), "InitStmt", "set session wsrep_sync_wait=7"));
  ASSERT_TRUE(CDB::isOK(db->Execute(sql, 0))) << sql << ": " << db->LastError;
}

// Node 2 commits a change to a row that node 1's execution has changed but
// not committed: the cluster aborts node 1's transaction (its next statement
// is refused with SQLSTATE 40001). Every statement of node 1's execution
// counts as rejected, none of them stands on any node, and node 2's change
// is everywhere.
TEST(RunClusterTest, AConflictingWriteOnAnotherNodeLosesTheWholeExecution) {
  // The fixture writes no connection strings where no cluster can start
  // here (scripts/cluster start exits 77); a start that failed otherwise
  // fails the fixture, and this test does not run.
  if (testenv::FixtureText(testenv::BinaryDir() + "/cluster/conn1").empty())
    GTEST_SKIP() << "no cluster was started (scripts/cluster start exited 77)";
  ExecOnNode(1, "drop table if exists clu_conflict");
  ExecOnNode(1, "create table clu_conflict (id integer primary key, v varchar(20))");
  ExecOnNode(1, "insert into clu_conflict values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
  std::unique_ptr<CDB> one = enginetest::Connect(1, NodeConnection(1));
  const std::vector<std::string> sql = {
      "update clu_conflict set v='A' where id=1", "update clu_conflict set v='B' where id=2",
      "update clu_conflict set v='C' where id=3", "update clu_conflict set v='D' where id=4"};
  bool conflicted = false;
  ScriptedUi ui;
  const ExecCounts counts = ExecuteStatements(
      *one, TextStatements(sql), nullptr, ui, "Runner", [&](int32_t index, const ExecCounts&) {
        if (index != 2 || conflicted) return;
        conflicted = true;
        // Rows 1 and 2 are node 1's now; node 2 changes row 1 and commits
        // first. Node 1 has applied it (and so aborted its own transaction)
        // once a read there that waits for the cluster sees the change.
        ExecOnNode(2, "update clu_conflict set v='node 2' where id=1");
        std::string seen;
        for (int tries = 0; tries < 100 && seen != "node 2"; ++tries) {
          if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
          seen = RowsOnNode(1, "select v from clu_conflict where id=1");
        }
        (void)seen;
      });
  ASSERT_TRUE(conflicted);
  EXPECT_EQ(counts.ok, 0);
  EXPECT_EQ(counts.rejected, 4);
  EXPECT_TRUE(counts.rolledBack);
  // The conflict reaches node 1 during its transaction (the next statement
  // or savepoint is refused, and the rest is not executed) or, when node 1
  // applies it later, at its COMMIT, which the server refuses.
  std::string shown;
  for (const auto& m : ui.messages) shown += m.text + "\n";
  EXPECT_NE(shown.find("40001"), std::string::npos) << shown;
  EXPECT_TRUE(shown.find("not executed") != std::string::npos || shown.find("COMMIT") != std::string::npos)
      << shown;
  EXPECT_FALSE(one->InTransaction());
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(RowsOnNode(n, "select v from clu_conflict order by id"), "node 2|b|c|d") << "node " << n;
}

}  // namespace
