#include "project/cluster_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sysreg.h"
#include "project/project_file.h"
#include "project/project_keys.h"
#include "support/temp_dir.h"

namespace {

const char kNode0[] = "DRIVER={MariaDB};Server=127.0.0.1;Port=3306;Database=shop;UID=app;PWD=s3cret";
const char kNode1[] = "DRIVER={MariaDB};Server=127.0.0.1;Port=3307;Database=shop;UID=app;PWD=s3cret";

CONN_INFO Main() {
  CONN_INFO c;
  c.dsType = 1;
  c.connectionString = kNode0;
  c.owner = "shop";
  return c;
}

// What a project file with `head` before its [General] section loads as.
struct Loaded {
  LoadedProject file;
  std::string saved;  // the file the loaded project saves as
};

Loaded LoadAndSave(const std::string& head, const TempDir& dir) {
  const std::string path = dir.File("in.vdp");
  EXPECT_TRUE(WriteFile(path, head + "[General]\nItems=0\n"));
  ProjectProperties props;
  RuleCollection rules;
  Loaded out;
  out.file = LoadProjectFile(path, true, props, rules);
  const std::string again = dir.File("out.vdp");
  EXPECT_TRUE(SaveProjectFile(again, {&out.file.connection, &props, &rules, &out.file.nodes}, false, nullptr));
  out.saved = ReadFile(again);
  return out;
}

// A project with nodes, saved and loaded and saved again, is the same file;
// one without any is written exactly as before, with no node entries; the
// nodes' passwords stay in memory.
TEST(ClusterNodesTest, RoundTripAndSecrets) {
  TempDir dir;
  ProjectProperties props;
  RuleCollection rules;
  const CONN_INFO main = Main();
  for (const size_t count : {0u, 1u, 2u}) {
    SCOPED_TRACE(count);
    ClusterNodes nodes;
    for (size_t i = 0; i < count; ++i) nodes.nodes.push_back(i == 0 ? kNode0 : kNode1);
    const std::string first = dir.File("first.vdp");
    ASSERT_TRUE(SaveProjectFile(first, {&main, &props, &rules, &nodes}, false, nullptr));
    const std::string text = ReadFile(first);
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    if (count == 0) {
      // The form of a project without a cluster, as the writer made it before
      // there were nodes.
      ASSERT_TRUE(SaveProjectFile(dir.File("plain.vdp"), {&main, &props, &rules}, false, nullptr));
      EXPECT_EQ(text, ReadFile(dir.File("plain.vdp")));
      EXPECT_EQ(text.find(".node"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("Connection.owner=shop\nConnection.nodes=" + std::to_string(count) +
                          "\nConnection.node0=DRIVER={MariaDB};Server=127.0.0.1;Port=3306;Database=shop;UID=app\n"),
                std::string::npos)
          << text;
    }
    // The file a hand put the passwords in loads them, and saves as the
    // program wrote it.
    std::string with_secrets = text;
    for (size_t at = 0; (at = with_secrets.find("UID=app\n", at)) != std::string::npos; at += 8)
      with_secrets.replace(at, 8, "UID=app;PWD=s3cret\n");
    const Loaded l = LoadAndSave(with_secrets.substr(0, with_secrets.find("[General]")), dir);
    EXPECT_TRUE(l.file.nodeProblems.empty());
    EXPECT_EQ(l.file.nodes.nodes, nodes.nodes);
    EXPECT_EQ(l.saved, text);
  }
}

// Damaged or impossible counts and missing nodes: a clear line each, and
// the nodes that can be used.
TEST(ClusterNodesTest, BadEntriesAreNamed) {
  struct Case {
    std::string entries;
    std::vector<std::string> nodes;
    std::vector<std::string> problems;
  };
  const std::string n0 = "Connection.node0=DSN=a\n";
  const std::string n1 = "Connection.node1=DSN=b\n";
  const std::vector<Case> cases = {
      {"Connection.nodes=0\n" + n0, {},
       {"Connection.nodes is 0: a cluster has at least one node; the project's cluster nodes are not used"}},
      {"Connection.nodes=-3\n" + n0, {},
       {"Connection.nodes is -3: a cluster has at least one node; the project's cluster nodes are not used"}},
      {"Connection.nodes=two\n" + n0, {},
       {"Connection.nodes is not a number ('two'): the project's cluster nodes are not used"}},
      {"Connection.nodes=65\n" + n0, {},
       {"Connection.nodes is 65, more than 64 nodes: the project's cluster nodes are not used"}},
      {"Connection.nodes=99999999999\n" + n0, {},
       {"Connection.nodes is 99999999999, more than 64 nodes: the project's cluster nodes are not used"}},
      {"Connection.nodes=3\n" + n0 + "Connection.node2=DSN=c\n", {"DSN=a", "DSN=c"},
       {"Connection.node1 is missing (Connection.nodes is 3): that node is left out"}},
      {"Connection.nodes=2\nConnection.node0=  \n" + n1, {"DSN=b"},
       {"Connection.node0 is empty (Connection.nodes is 2): that node is left out"}},
      {"Connection.nodes=1\n", {}, {"Connection.node0 is missing (Connection.nodes is 1): that node is left out"}},
      {"Connection.nodes=64\n" + n0, {"DSN=a"}, {}},  // 63 missing lines, checked by count below
      {n0 + n1, {}, {}},                                // no count: no cluster, no problem
      {"Connection.nodes=2\n" + n0 + n1, {"DSN=a", "DSN=b"}, {}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    const Loaded l = LoadAndSave("Connection.dsType=1\nConnection.connectionString=DSN=a\n" + c.entries, dir);
    EXPECT_EQ(l.file.nodes.nodes, c.nodes);
    if (c.entries.rfind("Connection.nodes=64\n", 0) == 0) {
      EXPECT_EQ(l.file.nodeProblems.size(), 63u);
      EXPECT_EQ(l.file.nodeProblems.back(), "Connection.node63 is missing (Connection.nodes is 64): that node is left out");
    } else {
      EXPECT_EQ(l.file.nodeProblems, c.problems);
    }
    // What is saved again is the sound form: the nodes used, numbered anew.
    ProjectProperties props;
    RuleCollection rules;
    ASSERT_TRUE(WriteFile(dir.File("again.vdp"), l.saved));
    const LoadedProject again = LoadProjectFile(dir.File("again.vdp"), true, props, rules);
    EXPECT_EQ(again.nodes.nodes, c.nodes);
    EXPECT_TRUE(again.nodeProblems.empty());
  }
}

// The node entries are project keys up to the stored count; one beyond it,
// or a misspelt count, is named.
TEST(ClusterNodesTest, NodeKeysAreKnownUpToTheCount) {
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  ASSERT_TRUE(WriteFile(path,
                        "Connection.dsType=1\nConnection.connectionString=DSN=a\nConnection.nodes=2\n"
                        "Connection.node0=DSN=a\nConnection.node1=DSN=b\nConnection.node2=DSN=c\n"
                        "Connection.nodse=3\n[General]\nItems=0\n"));
  std::vector<std::string> found;
  for (const UnknownProjectKey& k : FindUnknownProjectKeys(path)) found.push_back(DescribeUnknownKey(k));
  const std::vector<std::string> want = {
      "unknown key 'Connection.node2' before the first section (Connection.nodes is 2, so it is not read)",
      "unknown key 'Connection.nodse' before the first section (did you mean 'Connection.nodes'?)",
  };
  EXPECT_EQ(found, want);
}

// A node without a password of its own borrows the main connection's; one
// with its own keeps it; libpq strings borrow nothing.
TEST(ClusterNodesTest, NodesBorrowTheMainConnectionsSecrets) {
  struct Case {
    int32_t dsType;
    std::string node, main, want;
  };
  const std::vector<Case> cases = {
      {1, "DSN=b;UID=u", "DSN=a;UID=u;PWD=x", "DSN=b;UID=u;PWD=x"},
      {1, "DSN=b;UID=u;PWD=y", "DSN=a;UID=u;PWD=x", "DSN=b;UID=u;PWD=y"},
      {1, "DSN=b", "DSN=a;Password={p;w}", "DSN=b;Password={p;w}"},
      {1, "DSN=b", "DSN=a", "DSN=b"},
      {2, "host=b", "host=a password=x", "host=b"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithSecretsOf(c.dsType, c.node, c.main), c.want) << c.node;
}

}  // namespace
