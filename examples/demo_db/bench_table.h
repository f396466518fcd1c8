#pragma once
// The benchmark table: `rows` customers in one table `bench_customers`, with
// the columns and the dirty values of the demo's customers table (no
// duplicate rows), for timing whole runs over a large table.

#include <cstdint>
#include <string>

#include "fault_tally.h"

// Writes the table into a new database at `path`. Returns false with
// `error` set on failure; nothing is left at `path` then.
bool WriteBenchDatabase(const std::string& path, uint64_t seed, int64_t rows, FaultTally& tally,
                        std::string& error);
