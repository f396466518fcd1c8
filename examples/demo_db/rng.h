#pragma once
// Rng: a small seeded pseudo-random generator (SplitMix64) with the few
// draws the generators need. The standard library's distributions are not
// the same on every library version, so everything here is computed from
// the raw 64-bit stream: one seed gives the same data on every machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

  // A number in [0, n). REQUIRES: n > 0.
  uint64_t Below(uint64_t n) {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(Next()) * n) >> 64);
  }

  // A number in [lo, hi]. REQUIRES: lo <= hi.
  int64_t Between(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(Below(static_cast<uint64_t>(hi - lo) + 1));
  }

  // True with a chance of `perMille` in 1000.
  bool PerMille(uint32_t perMille) { return Below(1000) < perMille; }

  // One entry of a list. REQUIRES: the list is not empty.
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

  // `count` decimal digits.
  std::string Digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + Below(10));
    return s;
  }

 private:
  uint64_t state_;
};
