#include "engine/list_index.h"

namespace {

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// FNV-1a over the bytes (ASCII letters lowered when `fold`), with the high
// half mixed into the low bits that pick a slot.
uint64_t Hash(std::string_view text, bool fold) {
  uint64_t h = 1469598103934665603ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(fold ? Lower(c) : c);
    h *= 1099511628211ull;
  }
  return h ^ (h >> 29);
}

bool Same(std::string_view a, std::string_view b, bool fold) {
  if (a.size() != b.size()) return false;
  if (!fold) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

void FoldCase(std::string_view text, std::string& out) {
  out.assign(text);
  for (char& c : out) c = Lower(c);
}

void IndexedList::Build(Table& table, bool fold) const {
  size_t size = 16;
  while (size < 2 * values_.size()) size *= 2;
  table.cells.assign(size, 0);
  const size_t mask = size - 1;
  for (size_t i = 0; i < values_.size(); ++i) {
    const std::string& v = values_[i];
    for (size_t at = Hash(v, fold) & mask;; at = (at + 1) & mask) {
      const uint32_t slot = table.cells[at];
      if (slot == 0) {
        table.cells[at] = static_cast<uint32_t>(i + 1);
        break;
      }
      if (Same(values_[slot - 1], v, fold)) break;  // an entry equal to it is in
    }
  }
  table.built = true;
}

bool IndexedList::Find(const Table& table, std::string_view value, bool fold) const {
  const size_t mask = table.cells.size() - 1;
  for (size_t at = Hash(value, fold) & mask;; at = (at + 1) & mask) {
    const uint32_t slot = table.cells[at];
    if (slot == 0) return false;
    if (Same(values_[slot - 1], value, fold)) return true;
  }
}

bool IndexedList::Contains(std::string_view value, bool ignore_case) {
  // Short lists are walked: building a table would cost more than it saves.
  constexpr size_t kWalkLimit = 8;
  if (values_.size() <= kWalkLimit) {
    for (const std::string& v : values_)
      if (Same(v, value, ignore_case)) return true;
    return false;
  }
  Table& table = ignore_case ? folded_ : exact_;
  if (!table.built) Build(table, ignore_case);
  return Find(table, value, ignore_case);
}
