#include "app/node_sessions.h"

#include <thread>

#include "common/conn_string.h"
#include "common/log.h"
#include "common/sql_dialect.h"
#include "project/cluster_nodes.h"

namespace {

// A session connected with `info`, or null with `error` set.
std::unique_ptr<CDB> ConnectTo(const CONN_INFO& info, std::string& error) {
  std::unique_ptr<CDB> db = CDB::newDB(info.dsType);
  if (!db) {
    error = "unknown data-source type " + std::to_string(info.dsType);
    return nullptr;
  }
  if (!CDB::isOK(db->Connect(info))) {
    error = db->LastError.empty() ? std::string("the connection failed") : db->LastError;
    return nullptr;
  }
  return db;
}

// True when `db` is a node of a Galera cluster (MariaDB with wsrep on).
bool IsGaleraNode(CDB& db) {
  if (db.DsType() != DS_ODBC || db.Dialect().kind != SqlDialect::kMySql) return false;
  std::string value;
  int32_t length = 0;
  const bool on = CDB::isOK(db.Execute("select @@wsrep_on", 0)) && CDB::isOK(db.Fetch(0)) &&
                  CDB::isOK(db.GetData(1, value, length, 0, 0)) && value == "1";
  db.CloseCursor(0);
  return on;
}

// Connects `info`'s node for its probe. A Galera node applies the writes of
// the others a little later than they commit, so a read there right after a
// write on another node may miss it, and a worker there would report other
// rows than the main session sees. Its sessions therefore read causally:
// each statement first waits until the node has applied every write the
// cluster committed before it (wsrep_sync_wait = 1). The setting is put into
// the node's connection string (InitStmt, MariaDB Connector/ODBC), so that
// every session connected with it, the workers' lookup sessions too, reads
// so; a node string with an InitStmt of its own is left as it is.
std::unique_ptr<CDB> Probe(CONN_INFO& info, std::string& error) {
  std::unique_ptr<CDB> db = ConnectTo(info, error);
  std::string own;
  if (!db || connstr::Find(info.connectionString, {"InitStmt"}, own) || !IsGaleraNode(*db)) return db;
  CONN_INFO causal = info;
  causal.connectionString = connstr::Append(info.connectionString, "InitStmt", "set session wsrep_sync_wait = 1");
  std::unique_ptr<CDB> again = ConnectTo(causal, error);
  if (!again) return nullptr;
  info = causal;
  return again;
}

}  // namespace

NodeSessions::NodeSessions(const CONN_INFO& main, const ClusterNodes& nodes) {
  nodes_.resize(nodes.nodes.size());
  std::vector<std::string> errors(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    CONN_INFO& info = nodes_[i].info;
    info = main;
    info.connectionString = WithSecretsOf(main.dsType, nodes.nodes[i], main.connectionString);
  }
  // All at once: a node that does not answer costs its timeout once, not
  // once per node before it.
  {
    std::vector<std::thread> probes;
    probes.reserve(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i)
      probes.emplace_back([this, i, &errors] { nodes_[i].probe = Probe(nodes_[i].info, errors[i]); });
    for (std::thread& t : probes) t.join();
  }
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].probe) {
      reachable_.push_back(i);
      continue;
    }
    messages_.push_back(Describe(i) + " cannot be reached: " + errors[i] +
                        "; it is skipped and its share goes to the other nodes");
  }
  if (reachable_.empty() && !nodes_.empty())
    messages_.push_back("no node of the cluster can be reached: the run reads on its main connection (" +
                        main.ConInfo(1, 0) + ")");
}

NodeSessions::~NodeSessions() = default;

std::string NodeSessions::Describe(size_t node) const {
  if (node >= nodes_.size()) return "cluster node " + std::to_string(node);
  return "cluster node " + std::to_string(node) + " (Connection.node" + std::to_string(node) + ", " +
         nodes_[node].info.ConInfo(1, 0) + ")";
}

std::unique_ptr<CDB> NodeSessions::Open(size_t worker, std::string& error) {
  if (reachable_.empty()) {
    error = "no node of the cluster can be reached";
    return nullptr;
  }
  std::string tried;
  for (size_t step = 0; step < reachable_.size(); ++step) {
    const size_t node = reachable_[(worker + step) % reachable_.size()];
    Node& n = nodes_[node];
    std::unique_ptr<CDB> db;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      db = std::move(n.probe);
    }
    std::string why;
    // A probe session lost since the probe is no session to hand out.
    if (db && db->Connected == 0) db.reset();
    if (!db) db = ConnectTo(n.info, why);
    if (db) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++n.handedOut;
      return db;
    }
    if (!tried.empty()) tried += "; ";
    tried += Describe(node) + ": " + why;
  }
  error = "no node of the cluster could be connected for worker " + std::to_string(worker) + ": " + tried;
  return nullptr;
}

WorkerSessionFn NodeSessions::Hook() {
  return [this](size_t worker, std::string& error) { return Open(worker, error); };
}

std::vector<size_t> NodeSessions::SessionsPerNode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<size_t> counts;
  counts.reserve(nodes_.size());
  for (const Node& n : nodes_) counts.push_back(n.handedOut);
  return counts;
}

std::unique_ptr<NodeSessions> ProbeClusterNodes(const CONN_INFO& main, const ClusterNodes& nodes,
                                                const std::function<void(const std::string&)>& tell) {
  if (nodes.Empty()) return nullptr;
  auto sessions = std::make_unique<NodeSessions>(main, nodes);
  for (const std::string& message : sessions->Messages()) {
    theLog.Bug(message, "Cluster nodes", "node_sessions", __LINE__);
    if (tell) tell(message);
  }
  return sessions;
}
