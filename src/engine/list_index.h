#pragma once
// IndexedList: a list of texts with a membership test that costs the same
// however long the list is. It answers exactly as a walk over the entries
// comparing each (exactly, or with ASCII letters folded) would, so a query
// result set of a million rows is searched once per row in constant time.
// The hash tables are built on the first test of each kind; each is one
// array of entry numbers (open addressing), so building one allocates once
// and a test allocates nothing.
//
// Not thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IndexedList {
 public:
  // The entries, in order.
  const std::vector<std::string>& Values() const { return values_; }
  void Assign(const std::vector<std::string>& values) {
    values_ = values;
    Invalidate();
  }
  // Takes the entries over without copying them.
  void Assign(std::vector<std::string>&& values) {
    values_ = std::move(values);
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
  // Cells of entry numbers plus one (0: empty) in the low half and the high
  // half of the entry's hash in the high half (so that most entries that
  // differ are told apart without reading them), a power of two in size and
  // at most half full; the hash is the entry's, folded or not.
  struct Table {
    std::vector<uint64_t> cells;
    bool built = false;
  };

  void Invalidate() {
    exact_ = Table();
    folded_ = Table();
  }
  void Build(Table& table, bool fold) const;
  bool Find(const Table& table, std::string_view value, bool fold) const;

  std::vector<std::string> values_;
  Table exact_;
  Table folded_;
};

// Writes `text` with ASCII letters in lower case into `out`.
void FoldCase(std::string_view text, std::string& out);
