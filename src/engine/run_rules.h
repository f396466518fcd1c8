#pragma once
// RunRules: the rules that take part in a run and the scans they make. A
// rule takes part when it is of the run's kind (0 verification, 1
// cleaning), enabled, and, when the run is of one rule only (`runOne`, its
// 0-based position among the rules of the kind, disabled ones counted; -1
// for all), that rule.
//
// The scans are one per table and row filter, in first-use order: rules
// that name the same table with the same `where` share one scan, and a rule
// with a filter of its own sees only its rows (a shared scan under the first
// rule's filter would check rows that a later rule's filter leaves out, or
// miss rows it takes in). Table names are compared exactly, as the rules
// write them.
//
// Borrows the collection (null: no rule takes part); it must outlive this
// object and not change while it is used. Nothing here touches a database;
// one thread at a time, or several reading only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "project/rule.h"
#include "project/rule_collection.h"

struct RuleResult;

class RunRules {
 public:
  RunRules(const RuleCollection* rules, int32_t kind, int32_t runOne)
      : rules_(rules), kind_(kind), runOne_(runOne) {}

  // Whether rule `r`, number `number` (0-based) among the rules of its kind,
  // takes part.
  bool TakesPart(const Rule& r, int32_t number) const {
    return r.isVeldra == kind_ && r.enabled != 0 && (runOne_ == -1 || runOne_ == number);
  }

  // The run's scans: `tables[i]` read with row filter `wheres[i]` (both
  // replaced). With `results`, each rule taking part also gets its entry
  // appended there, in rule order: its number (1-based), check, table,
  // column and description (its note, or Rule::Describe), no counts.
  void Scans(std::vector<std::string>& tables, std::vector<std::string>& wheres,
             std::vector<RuleResult>* results = nullptr) const;

  // Calls `f(rule, number)` for each rule taking part in the scan of `table`
  // with row filter `where`, in rule order; `number` counts from 1 among the
  // rules of the kind.
  template <typename F>
  void ForEachScanRule(const std::string& table, const std::string& where, F f) const {
    if (!rules_) return;
    int32_t number = 0;
    for (const Rule& r : rules_->Rules()) {
      if (r.isVeldra != kind_) continue;
      const int32_t this_number = number++;
      if (!TakesPart(r, this_number) || r.table != table || r.where != where) continue;
      f(r, this_number + 1);
    }
  }
  // The same rules, borrowed from the collection.
  std::vector<const Rule*> ScanRules(const std::string& table, const std::string& where) const;

  // Where a rule of a scan reads its column in the scan's result.
  struct Placed {
    size_t ruleIndex = 0;  // position in the collection
    int32_t number = 0;    // 0-based among the rules of the kind
    const Rule* rule = nullptr;
    int32_t column = -1;   // position in the result; -1: not in it
  };
  // The rules of the scan of `table` with row filter `where`, in rule
  // order, each with the position of its column among `columns` (the
  // result's column names; compared exactly, the first that matches).
  std::vector<Placed> Place(const std::string& table, const std::string& where,
                            const std::vector<std::string>& columns) const;

 private:
  const RuleCollection* rules_;
  int32_t kind_;
  int32_t runOne_;
};
