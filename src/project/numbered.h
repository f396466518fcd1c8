#pragma once
// Helpers for names that carry a number ("Rule3", "Key0"), as the project
// file numbers its rule sections and a rule its key entries, and the one
// place that decides how far a stored count is believed.

#include <cstdint>
#include <string>
#include <vector>

// The number n when `name` is exactly `prefix` followed by n in plain
// decimal (no sign, no leading zero unless n is 0) and n fits in 31 bits;
// else -1.
int32_t NumberAfter(const std::string& name, const std::string& prefix);

// The largest number below `limit` that one of `names` carries after
// `prefix` (NumberAfter), or -1 when none does.
int32_t HighestNumberBelow(const std::vector<std::string>& names, const std::string& prefix,
                           int64_t limit);

// A stored count ("Items", "nKeys") up to this many is taken as it stands:
// entries it names that the file lacks read as defaults.
constexpr int32_t kTrustedCount = 1024;

// How many numbered entries to read for a stored `count` when the highest
// number stored below `count` is `highest` (-1 for none). A count within
// kTrustedCount, or not beyond what is stored, is used unchanged; a larger
// one (a damaged file) is cut after the last stored entry, so that a bad
// number never makes us build millions of empty entries. Negative counts
// read as 0.
int32_t EntriesToRead(int32_t count, int32_t highest);
