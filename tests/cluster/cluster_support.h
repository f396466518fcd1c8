#pragma once
// Access to the three-node cluster that the "cluster" test fixture starts
// (scripts/cluster), for the cluster tests only.

#include <string>

namespace testcluster {

// True when the fixture started a cluster (its connection strings are
// there); the tests skip otherwise (a machine without the Galera provider).
bool Available();

// The ODBC connection string of node `node` (1 to 3), database "veldra".
std::string Connection(int node);
// The same with database `database`.
std::string ConnectionFor(int node, const std::string& database);

// The client port of node `node`, as its connection string names it.
std::string Port(int node);

// Runs `sql` (several statements) through the mariadb client on node
// `node`, database `database` (created first when missing), for set-up
// outside the code under test. Returns the client's exit status.
int Sql(int node, const std::string& sql, const std::string& database);

// The client's tab-separated output of `sql` on node `node` (no column
// names, values raw, NULL as "NULL"), trailing newlines removed; the error
// text when it fails. The read waits until the node has applied every
// write the cluster committed before it (wsrep_sync_wait=1).
std::string Read(int node, const std::string& sql, const std::string& database);

// The rows of `table` in key order (`key` its key column), one line each,
// read as Read does: what a node holds of the table.
std::string Rows(int node, const std::string& database, const std::string& table,
                 const std::string& key = "id");

// The row checksum of `table` on node `node`: the number of rows and the
// sum of the CRC-32 of each row's values, "count:sum".
std::string Checksum(int node, const std::string& database, const std::string& table);

// scripts/cluster kill / restart / status: the script's exit status; the
// status lines for Status.
int Kill(int node);
int Restart(int node);
std::string Status();

// Brings every node that is down back (Restart), so that the next test
// finds three Synced nodes. Returns true when all three are Synced.
bool Heal();

}  // namespace testcluster
