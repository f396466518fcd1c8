#pragma once
// IndexedList: a list of texts with a membership test that costs the same
// however long the list is. It answers exactly as a walk over the entries
// comparing each (exactly, or with ASCII letters folded) would, so a query
// result set of a million rows is searched once per row in constant time.
// The hash sets are built on the first test of each kind.
//
// Not thread-safe.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class IndexedList {
 public:
  // The entries, in order.
  const std::vector<std::string>& Values() const { return values_; }
  void Assign(const std::vector<std::string>& values) {
    values_ = values;
    Invalidate();
  }
  void Clear() {
    values_.clear();
    Invalidate();
  }
  void Append(std::string value) {
    values_.push_back(std::move(value));
    Invalidate();
  }

  // True when an entry equals `value` (with `ignore_case`: ASCII letters
  // without regard to case).
  bool Contains(std::string_view value, bool ignore_case);

 private:
  void Invalidate() {
    exact_.clear();
    folded_.clear();
    exact_built_ = folded_built_ = false;
  }

  std::vector<std::string> values_;
  std::unordered_set<std::string_view> exact_;  // views into values_
  std::unordered_set<std::string> folded_;      // lower-cased copies
  bool exact_built_ = false;
  bool folded_built_ = false;
  std::string probe_;  // reused for the folded form of a probe
};

// Writes `text` with ASCII letters in lower case into `out`.
void FoldCase(std::string_view text, std::string& out);
