/*
 * Keeps both kinds of rule in one vector and exchanges whole kinds with the working copies by
 * value.
 */
#include "project/rule_collection.h"

#include <algorithm>

void RuleCollection::RemoveAt(size_t index) {
  if (index < rules_.size()) rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(index));
}

void RuleCollection::Commit(int kind, const std::vector<Rule>& working) {
  // The other kind keeps its order: kinds 0,1,0 become 1 before the new 0s are appended.
  std::erase_if(rules_, [kind](const Rule& r) { return r.isVeldra == kind; });
  rules_.insert(rules_.end(), working.begin(), working.end());
}

void RuleList::Refill(const RuleCollection& collection) {
  rules.clear();
  for (const Rule& r : collection.Rules())
    if (r.isVeldra == kind) rules.push_back(r);
}
