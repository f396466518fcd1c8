#pragma once
// NodeSessions: the sessions of a run's workers on the nodes of the
// project's cluster (project/cluster_nodes.h).
//
// At the start of a run every node is probed, all at once, by connecting a
// session to it with the main connection's kind and owner (and, for a node
// string without a password, the main connection's password). A node that
// cannot be reached is skipped: Messages names it, with the reason, and the
// workers are spread over the others. Worker k gets a session on reachable
// node (k mod reachable nodes). Sessions on a node of a MariaDB Galera
// cluster read causally (wsrep_sync_wait = 1, set by the node string's
// InitStmt unless it has one of its own): a worker there sees every write
// the cluster committed before its read, as the main session does. The
// session of a node's probe is the one its
// first worker gets, later workers on that node connect their own. When a
// node fails to connect a worker after its probe succeeded, the worker is
// given the next reachable node that connects.
//
// Open may be called from several threads at once. The object must outlive
// every call of the function Hook gives.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/db.h"
#include "engine/worker_session.h"
#include "project/cluster_nodes.h"
#include "project/connection.h"

// WorkerSessionFn (engine/worker_session.h): the function that gives worker
// `worker` its session.

class NodeSessions {
 public:
  // Probes every node of `nodes`; `main` is the run's main connection (its
  // dsType, owner and secrets are the nodes').
  NodeSessions(const CONN_INFO& main, const ClusterNodes& nodes);
  ~NodeSessions();
  NodeSessions(const NodeSessions&) = delete;
  NodeSessions& operator=(const NodeSessions&) = delete;

  size_t NodeCount() const { return nodes_.size(); }
  size_t ReachableCount() const { return reachable_.size(); }
  // One line for each node that was skipped, in node order:
  // "cluster node 1 (Connection.node1, ODBC: ...) cannot be reached: WHY; it
  // is skipped and its share goes to the other nodes", and one more when no
  // node could be reached (the run then reads on its main connection).
  const std::vector<std::string>& Messages() const { return messages_; }

  // The session of worker `worker` (above). Null, with `error` naming the
  // nodes tried, when no reachable node connects (or none was reachable).
  std::unique_ptr<CDB> Open(size_t worker, std::string& error);
  // Open as a WorkerSessionFn, borrowing this object.
  WorkerSessionFn Hook();

  // The number of sessions handed to workers so far on each node (node
  // order; 0 for the skipped ones).
  std::vector<size_t> SessionsPerNode() const;

  // The description of node `node` for messages: "cluster node N
  // (Connection.nodeN, <connection text without secrets>)".
  std::string Describe(size_t node) const;

 private:
  struct Node {
    CONN_INFO info;                // with the borrowed secrets: never shown
    std::unique_ptr<CDB> probe;    // the probe's session until a worker takes it
    size_t handedOut = 0;
  };
  std::vector<Node> nodes_;
  std::vector<size_t> reachable_;  // indexes into nodes_
  std::vector<std::string> messages_;
  mutable std::mutex mutex_;  // guards probe and handedOut of every node
};

// The sessions of a run on `nodes`, probed now (null when the project names
// no nodes). Each message of the probe (a skipped node) is logged and given
// to `tell` when it is set.
std::unique_ptr<NodeSessions> ProbeClusterNodes(const CONN_INFO& main, const ClusterNodes& nodes,
                                                const std::function<void(const std::string&)>& tell);
