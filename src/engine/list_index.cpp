#include "engine/list_index.h"

#include <cstring>

namespace {

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Eight bytes of `p` as one number (little or big end first alike: the
// same bytes give the same number on one machine).
inline uint64_t Load8(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

inline uint64_t Load4(const char* p) {
  uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}

// The `n` bytes of `p` (1 to 7) as one number in which each of them shows
// (with `n`, they are told apart: for 4 to 7 two loads overlap, below that
// the first, middle and last bytes are all there are).
inline uint64_t LoadTail(const char* p, size_t n) {
  if (n >= 4) return Load4(p) | (Load4(p + n - 4) << 32);
  return static_cast<unsigned char>(p[0]) | (static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
         (static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
}

// True when the `n` bytes at `a` and `b` are equal.
inline bool EqualBytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8)
      if (Load8(a + i) != Load8(b + i)) return false;
    return Load8(a + n - 8) == Load8(b + n - 8);
  }
  if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Eight bytes with their ASCII capitals lowered, all at once: a byte's top
// bit is set in `upper` when it lies in 'A'..'Z' (bytes above ASCII never
// count), and its 0x20 bit is then added.
inline uint64_t Lower8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t low = x & 0x7f7f7f7f7f7f7f7full;
  const uint64_t at_least_a = low + (0x80 - 'A') * kOnes;
  const uint64_t above_z = low + (0x80 - 'Z' - 1) * kOnes;
  const uint64_t upper = at_least_a & ~above_z & ~x & (0x80 * kOnes);
  return x | (upper >> 2);
}

inline uint64_t Mix(uint64_t h, uint64_t x) {
  h ^= x;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

// A hash of the bytes (ASCII letters lowered when `fold`), eight at a time,
// with the length mixed in.
__attribute__((always_inline)) inline uint64_t Hash(std::string_view text, bool fold) {
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = 0x243F6A8885A308D3ull ^ n;
  for (; n >= 8; p += 8, n -= 8) h = Mix(h, fold ? Lower8(Load8(p)) : Load8(p));
  if (n > 0) h = Mix(h, fold ? Lower8(LoadTail(p, n)) : LoadTail(p, n));
  h *= 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// The cell of entry `index` with hash `h`.
inline uint64_t Cell(uint64_t h, size_t index) {
  return (h & 0xFFFFFFFF00000000ull) | static_cast<uint64_t>(index + 1);
}

// True when the `n` bytes at `a` and `b` are equal with their ASCII
// capitals lowered.
inline bool EqualFolded(const char* a, const char* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (Lower8(Load8(a + i)) != Lower8(Load8(b + i))) return false;
  for (; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool Same(std::string_view a, std::string_view b, bool fold) {
  if (a.size() != b.size()) return false;
  return fold ? EqualFolded(a.data(), b.data(), a.size()) : EqualBytes(a.data(), b.data(), a.size());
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
    const uint64_t h = Hash(v, fold);
    const uint64_t tag = h & 0xFFFFFFFF00000000ull;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
      const uint64_t cell = table.cells[at];
      if (cell == 0) {
        table.cells[at] = Cell(h, i);
        break;
      }
      // An entry equal to it is in.
      if ((cell & 0xFFFFFFFF00000000ull) == tag && Same(values_[(cell & 0xFFFFFFFFu) - 1], v, fold))
        break;
    }
  }
  table.built = true;
}

bool IndexedList::Find(const Table& table, std::string_view value, bool fold) const {
  const size_t mask = table.cells.size() - 1;
  const uint64_t h = Hash(value, fold);
  const uint64_t tag = h & 0xFFFFFFFF00000000ull;
  for (size_t at = h & mask;; at = (at + 1) & mask) {
    const uint64_t cell = table.cells[at];
    if (cell == 0) return false;
    if ((cell & 0xFFFFFFFF00000000ull) == tag && Same(values_[(cell & 0xFFFFFFFFu) - 1], value, fold))
      return true;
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
