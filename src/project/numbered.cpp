/*
 * Parses the numbers out of numbered names and bounds how many such entries a stored count may
 * make a loader read.
 */
#include "project/numbered.h"

int32_t NumberAfter(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const size_t digits = name.size() - prefix.size();
  // Ten digits are enough for INT32_MAX and cannot overflow the 64-bit sum.
  if (digits > 10 || (digits > 1 && name[prefix.size()] == '0')) return -1;
  int64_t n = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n > INT32_MAX ? -1 : static_cast<int32_t>(n);
}

int32_t HighestNumberBelow(const std::vector<std::string>& names, const std::string& prefix,
                           int64_t limit) {
  int32_t best = -1;
  for (const std::string& name : names) {
    const int32_t n = NumberAfter(name, prefix);
    if (n > best && n < limit) best = n;
  }
  return best;
}

int32_t EntriesToRead(int32_t count, int32_t highest) {
  if (count <= 0) return 0;
  if (count <= kTrustedCount || count <= highest + 1) return count;
  // A count of 5000 with highest 41 reads 42 entries, 0 to 41; with highest -1 it reads none.
  return highest + 1;
}
