#pragma once
// ConsoleProgressLine: the progress line of a console run on a terminal. One
// line per table, rewritten in place ("\r", the line cleared to its end
// with ESC [K) and ended with a line feed when the table is done:
//
//   verification: cars, 45,000 of 99,000 rows, 61,200 rows/s, 1 s left
//
// Reports come from the Runner (engine/table_progress.h); this class draws
// at most about ten of them a second, always the first and the last of a
// table. The rate and the time left are measured from the table's first
// report; they are left out until there is something to measure.
//
// Writes to the FILE given to the constructor, which it borrows. Only for a
// terminal: the caller decides (isatty). Not for use from several threads.

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/table_progress.h"

class ConsoleProgressLine {
 public:
  explicit ConsoleProgressLine(std::FILE* out);

  void Show(const TableProgress& progress);

  // The text of one line, without "\r" and ESC [K; `seconds` since the
  // table's first report (0: no rate).
  static std::string LineText(const TableProgress& progress, double seconds);

 private:
  std::FILE* out_;
  std::chrono::steady_clock::time_point tableStart_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool inTable_ = false;  // a scan's line is drawn and not yet ended
  std::string line_;      // reused
};
