#pragma once
// FaultTally: how many wrong values of each kind a generator put into the
// data, keyed "table.column: kind". Printed after a run, so the figures a
// verification run finds can be checked against what was planted.

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>

#include "rng.h"

class FaultTally {
 public:
  void Add(const std::string& key, int count = 1) { counts_[key] += count; }
  int Count(const std::string& key) const {
    const auto it = counts_.find(key);
    return it == counts_.end() ? 0 : it->second;
  }
  const std::map<std::string, int>& counts() const { return counts_; }

  // Adds every count of `other`.
  void Merge(const FaultTally& other) {
    for (const auto& [key, count] : other.counts_) counts_[key] += count;
  }

  // One line per kind, sorted by key: "count<TAB>key".
  void Print(std::FILE* out) const {
    for (const auto& [key, count] : counts_) std::fprintf(out, "%7d\t%s\n", count, key.c_str());
  }

 private:
  std::map<std::string, int> counts_;
};

// One kind of wrong value and its share, per mille of the rows.
struct Fault {
  const char* kind;
  int perMille;
};

// Draws once and returns the index of the fault that fell, or -1 for a clean
// value; a fault that fell is counted under "`column`: kind". The shares are
// cumulative: faults {a, 5}, {b, 3} give a with 5 and b with 3 in 1000.
inline int PickFault(Rng& rng, FaultTally& tally, const char* column,
                     std::initializer_list<Fault> faults) {
  int r = static_cast<int>(rng.Below(1000));
  int index = 0;
  for (const Fault& f : faults) {
    if (r < f.perMille) {
      tally.Add(std::string(column) + ": " + f.kind);
      return index;
    }
    r -= f.perMille;
    ++index;
  }
  return -1;
}
