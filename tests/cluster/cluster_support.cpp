/*
 * Drives the cluster from outside the program under test: SQL goes through a client script for
 * each node, and node control through scripts/cluster, both as shell commands. Set-up SQL and node
 * commands fail the running test themselves on a non-zero exit, while reads drop the exit status,
 * so a failed read shows only as an unexpected value in the caller's comparison. Connection
 * strings come from the conn files in the fixture's directory.
 */
#include "cluster_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/test_env.h"

namespace testcluster {
namespace {

std::string Dir() { return testenv::BinaryDir() + "/cluster"; }

// The client on node `node` reading `sql` from a file; the tests' databases
// are plain words.
std::string Client(int node, const std::string& sql, const std::string& database, const char* options,
                   int& status) {
  // The SQL travels in a file, so its quotes and backticks need no shell escaping; the database
  // name sits in single quotes and must hold none.
  const std::string file = testenv::WriteInputFile(Dir(), sql);
  const std::string out = testenv::ShellOutput("sh '" + Dir() + "/node" + std::to_string(node) + "' " +
                                                   options + " --database='" + database + "' < '" + file + "'",
                                               status);
  std::remove(file.c_str());
  return out;
}

// scripts/cluster `command` on node `node`: its exit status (a failure
// fails the test, with what the script said).
int NodeCommand(const char* command, int node) {
  int status = -1;
  const std::string out = testenv::ShellOutput("'" + testenv::SourceDir() + "/scripts/cluster' " + command +
                                                   " '" + Dir() + "' " + std::to_string(node),
                                               status);
  if (status != 0) ADD_FAILURE() << "scripts/cluster " << command << " " << node << ": " << out;
  return status;
}

}  // namespace

// Reads the file directly, because Connection would fail the test where the caller wants to skip
// it.
bool Available() { return !testenv::FixtureText(Dir() + "/conn1").empty(); }

std::string Connection(int node) {
  const std::string conn = testenv::FixtureText(Dir() + "/conn" + std::to_string(node));
  if (conn.empty()) ADD_FAILURE() << "the cluster fixture wrote no connection string for node " << node;
  return conn;
}

std::string ConnectionFor(int node, const std::string& database) {
  std::string conn = Connection(node);
  // The semicolon is part of the match, so a longer name that begins the same way is left alone. A
  // string without this part is returned unchanged.
  const std::string veldra = "Database=veldra;";
  const size_t at = conn.find(veldra);
  if (at == std::string::npos) return conn;
  conn.replace(at, veldra.size(), "Database=" + database + ";");
  return conn;
}

std::string Port(int node) {
  const std::string conn = Connection(node);
  const size_t at = conn.find("Port=");
  if (at == std::string::npos) return "";
  // "Port=" is 5 characters: "Port=4001;" gives "4001". With no semicolon after it, substr runs to
  // the end of the string.
  return conn.substr(at + 5, conn.find(';', at) - at - 5);
}

int Sql(int node, const std::string& sql, const std::string& database) {
  int status = -1;
  // The client connects to "veldra" because the named database may not exist yet.
  const std::string out = Client(node, "create database if not exists " + database + "; use " + database +
                                           ";\n" + sql,
                                 "veldra", "", status);
  if (status != 0) ADD_FAILURE() << "node " << node << ": " << out;
  return status;
}

std::string Read(int node, const std::string& sql, const std::string& database) {
  int status = -1;
  // The setting lasts only for its session, so it must go in the same client call as the query.
  return Client(node, "set session wsrep_sync_wait = 1;\n" + sql, database,
                "--batch --skip-column-names --raw", status);
}

std::string Rows(int node, const std::string& database, const std::string& table, const std::string& key) {
  return Read(node, "select * from " + table + " order by " + key, database);
}

std::string Checksum(int node, const std::string& database, const std::string& table) {
  // Every column of each row, in order, separated by a byte no value holds.
  const std::string columns =
      Read(node,
           "select group_concat(concat('coalesce(`', column_name, '`, 0x00)') order by ordinal_position "
           "separator ', ') from information_schema.columns where table_schema = '" +
               database + "' and table_name = '" + table + "'",
           database);
  // The sum does not depend on row order; an empty table gives "0:0", since sum over no rows is
  // NULL.
  return Read(node,
              "select concat(count(*), ':', coalesce(sum(crc32(concat_ws(0x1f, " + columns +
                  "))), 0)) from " + table,
              database);
}

int Kill(int node) { return NodeCommand("kill", node); }
int Restart(int node) { return NodeCommand("restart", node); }

std::string Status() {
  int status = -1;
  return testenv::ShellOutput("'" + testenv::SourceDir() + "/scripts/cluster' status '" + Dir() + "'", status);
}

bool Heal() {
  const std::string status = Status();
  for (int node = 1; node <= 3; ++node)
    if (status.find("node " + std::to_string(node) + ": down") != std::string::npos) Restart(node);
  // Asked again because the restarts changed the state. A node that is up but not Synced is not
  // restarted and makes the result false.
  const std::string now = Status();
  return now == "node 1: size 3, Synced\nnode 2: size 3, Synced\nnode 3: size 3, Synced";
}

}  // namespace testcluster
