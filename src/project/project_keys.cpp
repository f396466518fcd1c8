/*
 * Finds the entries of a project file that loading ignores, by comparing the file with samples
 * written by the saving code itself. FindUnknownProjectKeys takes the fixed sections from one
 * sample project and makes a fresh sample rule for each numbered section. A key left over gets
 * either a note with the stored count that excludes it or a suggestion from NearestName, and
 * DescribeUnknownKey words the result. Reads go to the store's current section, so Section must be
 * called first.
 */
#include "project/project_keys.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "common/conn_info.h"
#include "common/sysreg.h"
#include "project/cluster_nodes.h"
#include "project/numbered.h"
#include "project/project_file.h"
#include "project/rule.h"

namespace {

constexpr char kRulePrefix[] = "Rule";
constexpr char kConnectionKey[] = "Connection";

// The keys every section of a sample project holds, as WriteProjectEntries
// writes them: a stored connection, the properties, one rule.
struct SampleLayout {
  std::vector<std::string> sections;  // "" and "General" (rules are numbered)
  // keys[i] belongs to sections[i]: WriteSample appends to both together, and the lookup relies on
  // the shared index.
  std::vector<std::vector<std::string>> keys;
};

SampleLayout WriteSample() {
  CONN_INFO connection;
  ProjectProperties properties;
  RuleCollection rules;
  rules.Append(Rule());
  ProjectToSave project;
  project.connection = &connection;
  project.properties = &properties;
  project.rules = &rules;
  CSysReg store("");
  WriteProjectEntries(store, project);
  SampleLayout layout;
  for (const std::string& name : store.SectionNames()) {
    // Rule sections are left out because some of their key names hold the rule's number; RuleKeys
    // makes them for the number at hand.
    if (NumberAfter(name, kRulePrefix) >= 0) continue;
    store.Section(name);
    layout.sections.push_back(name);
    layout.keys.push_back(store.EntryKeys());
  }
  store.DiscardChanges();
  return layout;
}

// The keys of rule section `number`: what Rule::Save writes for a rule with
// its own connection and no key list ("Key<i>" entries are counted apart).
std::vector<std::string> RuleKeys(int32_t number) {
  Rule sample;
  sample.CustomConn = 1;
  CSysReg store("");
  store.Section(kRulePrefix + std::to_string(number));
  sample.Save(store, number);
  std::vector<std::string> keys = store.EntryKeys();
  store.DiscardChanges();
  return keys;
}

// std::tolower is undefined for negative values other than EOF, which bytes above 127 become where
// char is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edit distance in tenths: a letter that differs only in case costs 1; an
// insertion, a deletion, a substitution or two neighbours swapped ("mgp"
// for "mpg") cost 10.
int Distance(const std::string& a, const std::string& b) {
  // The table is stored row by row: d[i * w + j] is the lowest cost of turning the first i letters
  // of a into the first j of b.
  const size_t w = b.size() + 1;
  std::vector<int> d((a.size() + 1) * w);
  for (size_t j = 0; j <= b.size(); ++j) d[j] = static_cast<int>(j) * 10;
  for (size_t i = 1; i <= a.size(); ++i) {
    d[i * w] = static_cast<int>(i) * 10;
    for (size_t j = 1; j <= b.size(); ++j) {
      const int sub = a[i - 1] == b[j - 1] ? 0 : Lower(a[i - 1]) == Lower(b[j - 1]) ? 1 : 10;
      int v = std::min({d[(i - 1) * w + j] + 10, d[i * w + j - 1] + 10, d[(i - 1) * w + j - 1] + sub});
      // A swap must match in exact case. It adds 10 to the cell two rows and two columns back, so
      // "mgp" to "mpg" costs 10 instead of 20 for two substitutions; i and j above 1 keep that
      // cell inside the table.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        v = std::min(v, d[(i - 2) * w + j - 2] + 10);
      d[i * w + j] = v;
    }
  }
  return d[a.size() * w + b.size()];
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
  std::string best;
  int best_distance = 0;
  for (const std::string& c : candidates) {
    const int d = Distance(name, c);
    // An empty best means nothing is chosen yet, so candidates should be non-empty names. On a tie
    // the earlier candidate stays.
    if (best.empty() || d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  if (best.empty()) return best;
  const size_t longer = std::max(name.size(), best.size());
  // The division drops the remainder: "colChek" against "colCheck" has longer 8, so 20 is allowed
  // and the distance of 10 passes. Up to 5 letters, one edit is allowed.
  const int allowed = static_cast<int>(std::max<size_t>(1, longer / 3)) * 10;
  return best_distance <= allowed ? best : std::string();
}

std::vector<UnknownProjectKey> FindUnknownProjectKeys(const std::string& path) {
  std::vector<UnknownProjectKey> unknown;
  CSysReg store(path);
  if (store.Status() == CSysReg::LoadStatus::kMissing ||
      store.Status() == CSysReg::LoadStatus::kUnreadable)
    return unknown;
  const SampleLayout layout = WriteSample();
  std::vector<std::string> section_names = layout.sections;
  for (const std::string& name : store.SectionNames()) {
    const int32_t number = NumberAfter(name, kRulePrefix);
    std::vector<std::string> known;
    int32_t count = 0;    // "nKeys" as stored
    int32_t entries = 0;  // the key entries the loader reads: Key0 .. Key<entries - 1>
    int32_t node_count = 0;  // "Connection.nodes" as stored, in the first section
    if (number >= 0) {
      store.Section(name);
      store.Read("nKeys", count, 0);
      // The same bound the loader applies to a damaged count.
      const int32_t highest =
          count > kTrustedCount ? HighestNumberBelow(store.EntryKeys(), "Key", count) : -1;
      entries = EntriesToRead(count, highest);
      known = RuleKeys(number);
    } else {
      const auto at = std::find(layout.sections.begin(), layout.sections.end(), name);
      if (at == layout.sections.end()) {
        std::vector<std::string> candidates = layout.sections;
        // The empty name marks the entries before the first section and is no spelling to suggest.
        candidates.erase(std::remove(candidates.begin(), candidates.end(), std::string()),
                         candidates.end());
        // One example stands for all rule sections: "Rul1" is one insertion away from it, cost 10,
        // just within the limit for 5 letters.
        candidates.push_back(kRulePrefix + std::string("1"));
        UnknownProjectKey k;
        k.section = name;
        k.nearest = NearestName(name, candidates);
        unknown.push_back(std::move(k));
        continue;
      }
      known = layout.keys[static_cast<size_t>(at - layout.sections.begin())];
      if (name.empty()) {
        // The cluster nodes: "Connection.nodes" and the node entries its
        // count names (the sample has no cluster).
        store.Section(name);
        store.Read(std::string(kConnectionKey) + ".nodes", node_count, 0);
        for (std::string& key : ClusterNodes::KeysFor(kConnectionKey, node_count)) known.push_back(std::move(key));
      }
    }
    const std::unordered_set<std::string> known_set(known.begin(), known.end());
    store.Section(name);
    for (const std::string& key : store.EntryKeys()) {
      if (known_set.count(key) != 0) continue;
      const int32_t key_number = number >= 0 ? NumberAfter(key, "Key") : -1;
      // RuleKeys holds no key list entries, so they are accepted here by number: with entries 2,
      // Key0 and Key1 pass, while Key2 is reported with a note.
      if (key_number >= 0 && key_number < entries) continue;
      const int32_t node_number = name.empty() ? NumberAfter(key, std::string(kConnectionKey) + ".node") : -1;
      UnknownProjectKey k;
      k.section = name;
      k.key = key;
      k.ruleNumber = number > 0 ? number : 0;
      if (key_number >= 0)
        k.note = "nKeys is " + std::to_string(count) + ", so it is not read";
      else if (node_number >= 0)
        k.note = std::string(kConnectionKey) + ".nodes is " + std::to_string(node_count) + ", so it is not read";
      else
        k.nearest = NearestName(key, known);
      unknown.push_back(std::move(k));
    }
  }
  return unknown;
}

std::string DescribeUnknownKey(const UnknownProjectKey& k) {
  std::string text;
  if (k.key.empty()) {
    text = "unknown section [" + k.section + "]";
  } else {
    text = "unknown key '" + k.key + "'";
    text += k.section.empty() ? std::string(" before the first section")
                              : " in section [" + k.section + "]";
  }
  // FindUnknownProjectKeys fills at most one of nearest and note, so the order of these tests
  // loses nothing for its results.
  if (!k.nearest.empty())
    text += " (did you mean '" + k.nearest + "'?)";
  else if (!k.note.empty())
    text += " (" + k.note + ")";
  return text;
}
