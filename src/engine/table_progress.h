#pragma once
// TableProgress: how far a run has got in the table it reads, for a console
// that shows it (engine/runner.h, RunnerHost::tableProgress).
//
// The Runner reports each table it reads: once when its rows are about to
// be read (rowsRead 0), then at its progress interval while reading (at most
// about ten times a second once the rate is known, never per row), and once
// when the table is done (done true). Tables that cannot be read are not
// reported.

#include <cstdint>
#include <functional>
#include <string_view>

struct TableProgress {
  int32_t kind = 0;        // the run's kind: 0 verification, 1 cleaning
  std::string_view table;  // the table's name as the rules give it; valid for the call
  int64_t rowsRead = 0;    // rows read so far in this scan of the table
  // The rows the scan is expected to read: a count, or the database's
  // estimate (engine/row_estimate.h), which may be below the rows read;
  // 0 when unknown.
  int64_t rowsTotal = 0;
  bool done = false;       // the last report of this scan
};

// Called on the run's thread; must not call back into the Runner.
using TableProgressFn = std::function<void(const TableProgress&)>;
