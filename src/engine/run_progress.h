#pragma once
// RunProgress: what the displays of a run learn of its progress while it
// reads a table: the scan has begun (its rows are about to be read), it has
// read so many rows (at the run's progress interval, never per row), and it
// has ended. Each time with the scan's figures (ScanProgress).
//
// Two displays implement it: PageProgress writes the figures into the
// table's line of the window's execution page (engine/exec_page.h), and
// ConsoleProgress hands them to the console's display function
// (engine/table_progress.h). The Runner tells every display it has; a run
// on several workers gives each worker's runner a display of its own.
//
// Called on the thread of the run that reads the table; a display must not
// call back into the run.

#include <cstdint>
#include <string_view>

#include "engine/table_progress.h"

class ExecutionPage;

// A scan's figures at one report.
struct ScanProgress {
  int32_t kind = 0;        // the run's kind: 0 verification, 1 cleaning
  std::string_view table;  // the table's name as the rules give it; valid for the call
  int32_t pageLine = -1;   // the table's line on the execution page (-1: none)
  int64_t rowsRead = 0;
  int64_t rowsTotal = 0;   // a count or an estimate (may be below rowsRead); 0 unknown
  int64_t checks = 0;      // rule decisions so far
  int64_t hits = 0;        // rows found wrong (verification) or acted on (cleaning)
};

class RunProgress {
 public:
  virtual ~RunProgress() = default;
  // The scan's rows are about to be read (rowsRead 0).
  virtual void ScanBegun(const ScanProgress& p) = 0;
  // The scan has read p.rowsRead rows.
  virtual void ScanRead(const ScanProgress& p) = 0;
  // The scan has ended: its final figures.
  virtual void ScanEnded(const ScanProgress& p) = 0;
};

// The figures of a scan into columns 2 to 4 ("Rows", "Rules Checked" /
// "Rules", "Not Matched" / "Changes") of the table's page line, as they
// come and when the scan ends. A begun scan's line keeps its texts. The
// page is borrowed; null writes nothing.
class PageProgress final : public RunProgress {
 public:
  explicit PageProgress(ExecutionPage* page = nullptr) : page_(page) {}
  void SetPage(ExecutionPage* page) { page_ = page; }
  void ScanBegun(const ScanProgress&) override {}
  void ScanRead(const ScanProgress& p) override { WriteFigures(p); }
  void ScanEnded(const ScanProgress& p) override { WriteFigures(p); }

 private:
  void WriteFigures(const ScanProgress& p);
  ExecutionPage* page_;
};

// Every report of a scan to the console's display function as a
// TableProgress (done with the last). An empty function is told nothing.
class ConsoleProgress final : public RunProgress {
 public:
  explicit ConsoleProgress(const TableProgressFn* display = nullptr) : display_(display) {}
  void ScanBegun(const ScanProgress& p) override { Tell(p, false); }
  void ScanRead(const ScanProgress& p) override { Tell(p, false); }
  void ScanEnded(const ScanProgress& p) override { Tell(p, true); }

 private:
  void Tell(const ScanProgress& p, bool done);
  const TableProgressFn* display_;  // borrowed
};
