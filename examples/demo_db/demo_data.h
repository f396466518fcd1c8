#pragma once
// The demo database: a small shop's customers and orders with the wrong
// values real data collect (typing errors, imports that lost a leading zero,
// fields left empty, test rows, duplicates), in known shares.
//
// Tables (about 100,000 rows with the default sizes):
//   customers           id INTEGER PRIMARY KEY, names, contact data, address,
//                       country and currency codes, birth date, ...
//   orders              order_id INTEGER PRIMARY KEY, customer_id, dates,
//                       quantity, unit price, amount, currency, status, ...
//   order_statuses      code TEXT PRIMARY KEY: the valid order statuses
//   newsletter_signups  no primary key, exact duplicate rows, a BLOB column
//
// The same seed and sizes give the same file, byte for byte in content.

#include <cstdint>
#include <string>

#include "fault_tally.h"

struct DemoSizes {
  int customers = 20000;
  int orders = 75000;
  int signups = 4000;
};

// Writes the demo database to `path` (which must not exist yet, unless the
// caller removed it). Returns false with `error` set on failure; nothing is
// left at `path` then. `tally` receives the planted faults.
bool WriteDemoDatabase(const std::string& path, uint64_t seed, const DemoSizes& sizes,
                       FaultTally& tally, std::string& error);
