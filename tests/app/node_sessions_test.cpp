// The workers' sessions on a project's cluster nodes, on real SQLite files:
// the probe at a run's start skips a node that cannot be reached and names
// it; worker k gets reachable node k mod the reachable count; the nodes
// belong to the connection they were loaded with; a console run says which
// node it skipped and reports as it does without nodes.

#include "app/node_sessions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/program_support.h"
#include "app/run_controller.h"
#include "common/ui_services.h"
#include "project/enums.h"
#include "support/test_env.h"
#include "support/scripted_ui.h"
#include "support/session_ports.h"
#include "support/temp_dir.h"

namespace {

// Builds the connection the same way the program's messages show it: dsType 0 is the kind they
// print as "SQLite", and the file path follows "Database=".
CONN_INFO SqliteAt(const std::string& path) {
  CONN_INFO c;
  c.dsType = 0;
  c.connectionString = "Database=" + path;
  return c;
}

TEST(NodeSessionsTest, UnreachableNodesAreSkippedAndWorkersGoRoundTheOthers) {
  TempDir dir;
  const std::string db = dir.File("shop.db");
  Sql(db, "create table t (id integer primary key); insert into t values (1), (2);");
  // The folder "gone" is never made. SQLite can create a missing file but not a missing folder, so
  // no connection to this path can succeed, whatever flags it is opened with.
  const std::string missing = dir.File("gone/none.db");
  ClusterNodes nodes;
  nodes.nodes = {"Database=" + db, "Database=" + missing, "Database=" + db};
  // The probe runs in the constructor: the counts and messages below are read before any worker
  // asks for a session.
  NodeSessions sessions(SqliteAt(db), nodes);
  EXPECT_EQ(sessions.NodeCount(), 3u);
  EXPECT_EQ(sessions.ReachableCount(), 2u);
  ASSERT_EQ(sessions.Messages().size(), 1u);
  const std::string& message = sessions.Messages()[0];
  const std::string lead = "cluster node 1 (Connection.node1, SQLite: " + missing + ") cannot be reached: ";
  // rfind(lead, 0) can match only at position 0, so comparing it with 0 is a starts-with test. The
  // engine's own reason comes after the lead and is left unpinned.
  EXPECT_EQ(message.rfind(lead, 0), 0u) << message;
  EXPECT_NE(message.find("; it is skipped and its share goes to the other nodes"), std::string::npos) << message;

  // Workers 0..4: nodes 0, 2, 0, 2, 0; every session connected and reading.
  WorkerSessionFn open = sessions.Hook();
  // The worker number indexes the list of reachable nodes, here {0, 2}, not the project's list.
  // Worker 3 takes position 3 mod 2 = 1, which is node 2.
  for (size_t worker = 0; worker < 5; ++worker) {
    std::string error;
    std::unique_ptr<CDB> s = open(worker, error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(error.empty());
    // Nodes 0 and 2 name the same file, so their strings are equal. The per-node counts after the
    // loop are what tells the two apart.
    EXPECT_EQ(s->Connection.connectionString, nodes.nodes[worker % 2 == 0 ? 0 : 2]);
    // A query on the table shows that the session can read the node's data, which a successful
    // open alone would not.
    ASSERT_TRUE(CDB::isOK(s->Execute("select count(*) from t", 0))) << s->LastError;
  }
  // The counts are indexed by the project's node numbers, so the skipped node keeps its place with
  // 0. Workers 0, 2 and 4 make the 3, workers 1 and 3 make the 2. Each session was already
  // destroyed at the end of its loop turn, so the counts tell how many were opened, not how many
  // are open.
  EXPECT_EQ(sessions.SessionsPerNode(), (std::vector<size_t>{3, 0, 2}));
}

TEST(NodeSessionsTest, WorkersOpenTheirSessionsFromSeveralThreadsAtOnce) {
  TempDir dir;
  const std::string db = dir.File("shop.db");
  Sql(db, "create table t (id integer primary key);");
  ClusterNodes nodes;
  // Three nodes on one file are enough here: the test is about sharing the NodeSessions object
  // between threads, not about the data.
  nodes.nodes = {"Database=" + db, "Database=" + db, "Database=" + db};
  NodeSessions sessions(SqliteAt(db), nodes);
  std::atomic<int> connected{0};
  std::vector<std::thread> workers;
  // Each thread gets its own copy of k, because the loop variable moves on while the threads run.
  // The sessions and the counter are shared by reference, which holds because all threads are
  // joined before either goes out of scope.
  for (size_t k = 0; k < 8; ++k)
    workers.emplace_back([&sessions, &connected, k] {
      // The error text and the session are local to the thread, so Open and the counter are the
      // only things the threads share.
      std::string error;
      std::unique_ptr<CDB> s = sessions.Open(k, error);
      if (s && s->Connected != 0) ++connected;
    });
  // The joins must come before the checks: only then have all eight threads finished counting.
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(connected.load(), 8);
  // Workers 0, 3, 6 go to node 0, workers 1, 4, 7 to node 1 and workers 2, 5 to node 2. An update
  // lost between threads would make the sum less than 8.
  EXPECT_EQ(sessions.SessionsPerNode(), (std::vector<size_t>{3, 3, 2}));
}

TEST(NodeSessionsTest, NoReachableNodeGivesNoSessionAndSaysSo) {
  TempDir dir;
  const std::string db = dir.File("shop.db");
  Sql(db, "create table t (id integer primary key);");
  ClusterNodes nodes;
  // Neither folder "a" nor "b" exists, so both nodes fail the probe while the main connection's
  // file is there.
  nodes.nodes = {"Database=" + dir.File("a/x.db"), "Database=" + dir.File("b/x.db")};
  std::vector<std::string> told;
  const std::unique_ptr<NodeSessions> sessions =
      ProbeClusterNodes(SqliteAt(db), nodes, [&told](const std::string& t) { told.push_back(t); });
  // The object is returned even when no node answers. A null result is kept for a project that
  // names no nodes, as the last check of this test shows.
  ASSERT_TRUE(sessions);
  EXPECT_EQ(sessions->ReachableCount(), 0u);
  // One message for each failed node and a closing one about the main connection. The size is
  // asserted first because the lines below index into the list.
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].rfind("cluster node 0 (Connection.node0, ", 0), 0u) << told[0];
  EXPECT_EQ(told[1].rfind("cluster node 1 (Connection.node1, ", 0), 0u) << told[1];
  EXPECT_EQ(told[2], "no node of the cluster can be reached: the run reads on its main connection (SQLite: " + db + ")");
  std::string error;
  // Open reports failure by a null session together with the error text. It neither throws nor
  // falls back to the main connection by itself.
  EXPECT_FALSE(sessions->Open(0, error));
  EXPECT_EQ(error, "no node of the cluster can be reached");
  // A project without nodes probes nothing.
  EXPECT_FALSE(ProbeClusterNodes(SqliteAt(db), ClusterNodes(), nullptr));
}

// The nodes a project names belong to its connection: connecting elsewhere
// leaves the program without them, and a save then writes none.
TEST(NodeSessionsTest, NodesBelongToTheConnectionTheyCameWith) {
  TempDir dir;
  const std::string db = dir.File("shop.db");
  Sql(db, "create table t (id integer primary key);");
  const std::string other = dir.File("other.db");
  Sql(other, "create table t (id integer primary key);");
  ProgramSettings settings;
  // The settings file does not exist in the fresh folder, so LoadData leaves the defaults in
  // place.
  settings.SetFilePath(dir.File("veldra.ini"));
  settings.LoadData();
  ScriptedUi ui;
  FileSessions sessions;
  AppModel model(settings, ui, sessions, true);
  const std::string path = dir.File("p.vdp");
  // Node 0 is given relative to the project folder and node 1 by its full path. Both mean the same
  // file, so they must come out of the load as equal strings.
  ASSERT_TRUE(WriteFile(path,
                        "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=shop.db\n"
                        "Connection.owner=\nConnection.nodes=2\nConnection.node0=Database=shop.db\n"
                        "Connection.node1=Database=" + db + "\n[General]\nItems=0\n"));
  model.LoadProject(path);
  ASSERT_TRUE(model.Connected());
  // The relative path is the project folder's.
  EXPECT_EQ(model.Nodes().nodes, (std::vector<std::string>{"Database=" + db, "Database=" + db}));
  EXPECT_TRUE(model.NodeProblems().empty());
  // In memory node 0 now holds the full path, yet the saved file has the relative one again.
  // Loading and saving a project therefore keeps it movable with its folder.
  ASSERT_TRUE(model.SaveProject(dir.File("same.vdp")));
  EXPECT_NE(ReadFile(dir.File("same.vdp")).find("Connection.nodes=2\nConnection.node0=Database=shop.db\n"),
            std::string::npos);

  // The session is replaced directly and the model is not told. It must find out by itself that
  // its nodes came with another connection.
  sessions.Replace(SqliteAt(other));
  EXPECT_TRUE(model.Nodes().Empty());
  ASSERT_TRUE(model.SaveProject(dir.File("elsewhere.vdp")));
  // The text ".node" covers the count as well as the single entries, so no key of either form may
  // remain in the file.
  EXPECT_EQ(ReadFile(dir.File("elsewhere.vdp")).find(".node"), std::string::npos);

  ASSERT_TRUE(WriteFile(path, "Connection.dsType=0\nConnection.connectionString=Database=shop.db\n"
                              "Connection.nodes=0\n[General]\nItems=0\n"));
  model.LoadProject(path);
  EXPECT_TRUE(model.Nodes().Empty());
  EXPECT_EQ(model.NodeProblems(),
            (std::vector<std::string>{
                "Connection.nodes is 0: a cluster has at least one node; the project's cluster nodes are not used"}));
}

// A window's run shows the skipped node in one warning before it reads.
TEST(NodeSessionsTest, WindowRunShowsTheSkippedNode) {
  TempDir dir;
  const std::string db = dir.File("shop.db");
  // Of the two rows, one has a null in column c and one has not.
  Sql(db, "create table t (id integer primary key, c text); insert into t values (1, 'a'), (2, null);");
  ProgramSettings settings;
  settings.SetFilePath(dir.File("veldra.ini"));
  settings.LoadData();
  ScriptedUi ui;
  FileSessions sessions;
  // The connection is made before the nodes are set below. In the other order the nodes would
  // belong to the connection before it and would be dropped.
  sessions.Replace(SqliteAt(db));
  AppModel model(settings, ui, sessions, false);
  model.libraryPath = testenv::BinaryDir() + "/bin/lib_vld.db";
  ClusterNodes nodes;
  const std::string gone = dir.File("gone/shop.db");
  nodes.nodes = {"Database=" + db, "Database=" + gone};
  model.SetNodes(nodes);
  Rule r;
  r.table = "t";
  r.column = "c";
  r.colCheck = kCheckIsNull;
  r.not_ = 1;
  model.verifyList.rules = {r};
  // Lookups get a session of their own on the same file, apart from the one the run reads with.
  FileSessions lookup;
  lookup.Replace(SqliteAt(db));
  // The controller is given functions that fetch the session, not the session itself, so it gets
  // the one in place at the time of the call.
  RunController runs(model, [&sessions] { return sessions.db.get(); }, [&lookup] { return lookup.db.get(); });
  ASSERT_EQ(runs.RunAll(0), RunStart::kRan);
  // Exactly one message: the skipped node is told once, and the other node and the run itself add
  // nothing.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("cluster node 1 (Connection.node1, SQLite: " + gone + ") cannot be reached: ", 0),
            0u)
      << ui.messages[0].text;
  EXPECT_EQ(ui.messages[0].icon, MsgIcon::kWarning);
  // The run came to its result although one of the two nodes was skipped.
  EXPECT_EQ(runs.Page(0).Text(0, 4), "1");
}

// A console run over nodes of which one cannot be reached names it on
// standard error, and its report is the one a run without nodes writes.
TEST(NodeSessionsTest, ConsoleRunNamesTheSkippedNodeAndReportsTheSame) {
  TempDir home, dir;
  const std::string db = dir.File("cars.db");
  Sql(db, "create table cars (id integer primary key, mpg integer);"
          "insert into cars values (1, 40), (2, 25), (3, 35);");
  const std::string rules = "[Rule1]\ntable=cars\ncolumn=mpg\ncolCheck=0\nopCode=4\nvalue=30\n";
  // The projects made here differ only in their node lines and the report's path, so any
  // difference between two reports comes from the nodes. The node lines go in before [General],
  // beside the other Connection keys.
  auto project = [&](const std::string& nodes, const std::string& report) {
    return "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=cars.db\n"
           "Connection.owner=\n" + nodes + "[General]\nFormat1=2\nVerifyReport=" + dir.File(report) +
           "\nItems=1\n" + rules;
  };
  ASSERT_TRUE(WriteFile(dir.File("plain.vdp"), project("", "plain.txt")));
  const Outcome plain = Veldra({"-c", "-v", dir.File("plain.vdp")}, home);
  ASSERT_EQ(plain.status, 0) << plain.err;

  const std::string gone = dir.File("gone/cars.db");
  ASSERT_TRUE(WriteFile(dir.File("nodes.vdp"),
                        project("Connection.nodes=3\nConnection.node0=Database=cars.db\nConnection.node1=Database=" +
                                    gone + "\nConnection.node2=Database=" + db + "\n",
                                "nodes.txt")));
  const Outcome nodes = Veldra({"-c", "-v", dir.File("nodes.vdp")}, home);
  // A skipped node is a notice, not a failure: the exit status stays 0 as long as the others can
  // take its share.
  EXPECT_EQ(nodes.status, 0) << nodes.err;
  EXPECT_NE(nodes.err.find("veldra: cluster node 1 (Connection.node1, SQLite: " + gone + ") cannot be reached: "),
            std::string::npos)
      << nodes.err;
  // The whole reports are compared. A row range lost with the skipped node, or read twice by the
  // others, would show up here.
  EXPECT_EQ(ReadFile(dir.File("nodes.txt")), ReadFile(dir.File("plain.txt")));

  // A damaged count is named, and the run goes on without nodes.
  ASSERT_TRUE(WriteFile(dir.File("bad.vdp"), project("Connection.nodes=-1\n", "bad.txt")));
  const Outcome bad = Veldra({"-c", "-v", dir.File("bad.vdp")}, home);
  EXPECT_EQ(bad.status, 0) << bad.err;
  // Here the message carries the project's path, unlike the one about an unreachable node, because
  // the fault is in the file's text.
  EXPECT_NE(bad.err.find("veldra: " + dir.File("bad.vdp") +
                         ": Connection.nodes is -1: a cluster has at least one node; the project's cluster nodes are "
                         "not used"),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(ReadFile(dir.File("bad.txt")), ReadFile(dir.File("plain.txt")));
}

}  // namespace
