#pragma once
// ClusterNodes: the nodes of one database cluster that a project's
// connection may name, so that the workers of a run spread their reads over
// them. In the project file they follow the connection's entries:
//
//   Connection.nodes=3                    how many nodes follow
//   Connection.node0=DRIVER={...};Server=db1;Port=3306;...
//   Connection.node1=...                  one connection string each, of the
//   Connection.node2=...                  connection's own kind (dsType)
//
// The main connection (Connection.connectionString) stays the run's own
// session: it scans when the run has one worker, it runs the lookups, and a
// cleaning run's statements execute on it in one transaction. The nodes are
// where the workers of a run read: worker k reads on reachable node
// (k mod reachable nodes), node0 first. Usually node0 names the same server
// as the main connection; the nodes must all hold the same database (the
// nodes of one cluster do).
//
// Secrets follow the main connection's rules (common/conn_info.h): a node's
// password is never written to the file (Save strips it), never shown
// (Describe) and never logged. A node string without a secret of its own
// borrows the main connection's (WithSecretsOf), so a password typed once
// serves every node of the cluster.

#include <cstdint>
#include <string>
#include <vector>

class CSysReg;

// The most nodes a project may name; a larger count is taken as a damaged
// entry.
inline constexpr int32_t kMaxClusterNodes = 64;

struct ClusterNodes {
  // The nodes' connection strings, node0 first, as loaded (with whatever
  // secrets the file held) or as set. Empty: the project names no cluster.
  std::vector<std::string> nodes;

  bool Empty() const { return nodes.empty(); }

  // Writes key.nodes and key.node0 .. into the current section of `store`,
  // each string without its secrets (read as `dsType`'s strings). Writes
  // nothing when there are no nodes, so a project without a cluster is
  // stored exactly as before.
  void Save(CSysReg& store, const std::string& key, int32_t dsType) const;

  // Reads what Save writes from the current section of `store`. A missing
  // key.nodes gives no nodes and no problem. Each problem of the entries
  // appends one line to `problems`, naming the entry and what became of it:
  //   a count that is not a number, below 1 or above kMaxClusterNodes: no
  //   nodes are used;
  //   a node entry that is missing or empty: that node is left out, the
  //   others are used.
  void Load(const CSysReg& store, const std::string& key, std::vector<std::string>& problems);

  // The keys Load reads for a stored count of `count` ("Connection.nodes",
  // "Connection.node0", ...): the known keys of the project file.
  static std::vector<std::string> KeysFor(const std::string& key, int32_t count);
};

// `node` with the secret attributes of `main` appended when `node` holds no
// secret of its own; otherwise `node` unchanged. Only ODBC-style strings
// (dsType 0 and 1) borrow: a libpq session (dsType 2) takes its passwords
// from ~/.pgpass or PGPASSWORD.
std::string WithSecretsOf(int32_t dsType, const std::string& node, const std::string& main);
