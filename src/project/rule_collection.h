#pragma once
// RuleCollection: the project's rules of both kinds, in project order. It is
// the one list that saving, the runs and the reports read. Each rule list
// page edits a working copy of one kind (RuleList) and commits it back, so
// the rules of one kind always stand together.
//
// Not thread-safe.

#include <cstddef>
#include <vector>

#include "project/rule.h"

class RuleCollection {
 public:
  void RemoveAll() { rules_.clear(); }
  // Appends a copy of `rule` at the end.
  void Append(const Rule& rule) { rules_.push_back(rule); }
  // REQUIRES: index < Count().
  const Rule& At(size_t index) const { return rules_[index]; }
  Rule& At(size_t index) { return rules_[index]; }
  size_t Count() const { return rules_.size(); }
  // Removes the rule at `index`; later rules move up. An index past the end
  // is ignored.
  void RemoveAt(size_t index);

  // Replaces the rules of kind `kind` (isVeldra 0 or 1) by copies of
  // `working`, which go to the end in their order; the rules of the other
  // kind keep their order in front.
  void Commit(int kind, const std::vector<Rule>& working);

  const std::vector<Rule>& Rules() const { return rules_; }

 private:
  std::vector<Rule> rules_;
};

// The working copy of a rule list page: the rules of one kind, in row order.
struct RuleList {
  explicit RuleList(int kind_) : kind(kind_) {}

  // Empties the copy and fills it with copies of the collection's rules of
  // this kind, in collection order (after a project is loaded).
  void Refill(const RuleCollection& collection);
  // Hands the copy back to the collection (before a save, a run, a report).
  void CommitTo(RuleCollection& collection) const { collection.Commit(kind, rules); }

  int kind;  // 0 verification, 1 cleaning
  std::vector<Rule> rules;
};
