#pragma once
// MatchKnownData: the built-in patterns of the "Is well known data" check
// (regex/known_data.h), decided by hand-written validators instead of the
// pattern engine.
//
// Each validator answers exactly what a search of KnownDataPattern(kind) with
// the pattern engine answers, for every byte string up to
// kKnownDataFastBytes bytes (NUL and high bytes included); a differential
// test over generated and real values holds them to it. The engine's search
// of these patterns never stops at a limit on such values, so the validators
// never need to say "undecided". Longer values are left to the engine, whose
// step and stack bounds can stop a search there. All of this holds under the
// engine's default limits (or wider ones): an engine with lower limits can
// stop where a validator decides, so it must search itself
// (KnownDataMatcherApplies).
//
// Pure and thread-safe; allocates nothing.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "regex/regexp.h"

// The longest value the validators decide.
inline constexpr size_t kKnownDataFastBytes = 4096;

enum class KnownDataVerdict {
  kNo,         // the pattern does not match (also: no pattern for the kind)
  kYes,        // the pattern matches
  kAskEngine,  // the value is longer than kKnownDataFastBytes: search the pattern
};

// The verdict of KnownDataPattern(kind) on `value`.
KnownDataVerdict MatchKnownData(int32_t kind, std::string_view value);

// True when MatchKnownData answers as the engine does under `limits`: each
// of them at least the default.
bool KnownDataMatcherApplies(const RegExpLimits& limits);
