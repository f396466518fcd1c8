/*
 * Stores a cluster's node list as a count entry plus numbered entries, and reads it back
 * tolerantly, turning each problem into a line of text. Save, Load and KeysFor build entry names
 * through NodeKey, so they agree. Save strips passwords; WithSecretsOf can supply them again from
 * the main connection.
 */
#include "project/cluster_nodes.h"

#include "common/conn_string.h"
#include "common/sysreg.h"

namespace {

std::string NodeKey(const std::string& key, size_t n) { return key + ".node" + std::to_string(n); }

}  // namespace

void ClusterNodes::Save(CSysReg& store, const std::string& key, int32_t dsType) const {
  if (nodes.empty()) return;
  store.Save(key + ".nodes", static_cast<int32_t>(nodes.size()));
  for (size_t i = 0; i < nodes.size(); ++i)
    store.Save(NodeKey(key, i), connstr::StripPasswordsOf(dsType, nodes[i]));
}

void ClusterNodes::Load(const CSysReg& store, const std::string& key, std::vector<std::string>& problems) {
  nodes.clear();
  const std::string count_key = key + ".nodes";
  std::string text;
  if (!store.Read(count_key, text, "")) return;
  // A value of blanks alone ends up empty: this erases everything, and npos + 1 wraps to 0 in the
  // next line.
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t") + 1);
  // Told apart from a stored 0: the store reads a word as the default.
  int32_t count = 0;
  // INT32_MIN marks unparsable text, so a stored 0 or -5 goes on to the range check and its own
  // message.
  store.Read(count_key, count, INT32_MIN);
  if (count == INT32_MIN) {
    problems.push_back(count_key + " is not a number ('" + text + "'): the project's cluster nodes are not used");
    return;
  }
  if (count < 1) {
    problems.push_back(count_key + " is " + text + ": a cluster has at least one node; the project's cluster nodes are not used");
    return;
  }
  if (count > kMaxClusterNodes) {
    problems.push_back(count_key + " is " + text + ", more than " +
                       std::to_string(kMaxClusterNodes) + " nodes: the project's cluster nodes are not used");
    return;
  }
  for (int32_t n = 0; n < count; ++n) {
    const std::string node_key = NodeKey(key, static_cast<size_t>(n));
    std::string node;
    const bool found = store.Read(node_key, node, "");
    // Later nodes close the gap: with count 3 and node1 blank, node2 lands at index 1.
    if (node.find_first_not_of(" \t") == std::string::npos) {
      problems.push_back(node_key + (found ? " is empty" : " is missing") + " (" + count_key + " is " +
                         std::to_string(count) + "): that node is left out");
      continue;
    }
    nodes.push_back(std::move(node));
  }
}

std::vector<std::string> ClusterNodes::KeysFor(const std::string& key, int32_t count) {
  std::vector<std::string> keys{key + ".nodes"};
  // Load reads no node entries for an oversized count, so just the count key remains; a negative
  // count skips the loop.
  if (count > kMaxClusterNodes) count = 0;
  for (int32_t n = 0; n < count; ++n) keys.push_back(NodeKey(key, static_cast<size_t>(n)));
  return keys;
}

std::string WithSecretsOf(int32_t dsType, const std::string& node, const std::string& main) {
  if (dsType == 2 || !connstr::PasswordsOf(dsType, node).empty()) return node;
  std::string out = node;
  for (const connstr::Attribute& a : connstr::Parse(main))
    if (!a.malformed && connstr::IsSecretKey(a.key)) out = connstr::Append(out, a.key, a.value);
  return out;
}
