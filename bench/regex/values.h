#pragma once
// Deterministic, realistic column values for the built-in patterns: about
// half valid, half the mistakes such columns really hold.

#include <cstdint>
#include <string>
#include <vector>

// `count` values for KnownData kind `kind` (0..8), the same on every run.
std::vector<std::string> MakeValues(int32_t kind, size_t count);
