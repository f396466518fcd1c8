#pragma once
// ScanWorkers: runs the scans of one run (one per table and row filter, as
// Runner::MakeTableList gives them) on several worker threads, and merges
// what they make so that the run ends exactly as if one worker had read the
// scans one after the other.
//
// Each worker has a Runner of its own (its runner state, pattern cache,
// evaluator and value library), over a main session from the host's
// workerSession and a lookup session connected like that one. The workers
// take the scans in their order; a cleaning run keeps all scans of one table
// on one worker, in order, so that a rule with `terminate` ends the table's
// later scans as it does with one worker. The statements of a cleaning run
// are executed afterwards by the lead (on the run's main session), as before.
//
// Order. A scan whose predecessors are all merged when it starts writes its
// report records straight into the lead's report and its log entries
// straight into the log (one worker alone is always in that case, so its
// memory stays as flat as before). Any other scan keeps its output (report
// records, statements, log entries, messages, its part of the outcome) in a
// buffer of its own; when a scan ends, every finished scan whose
// predecessors are merged is merged, in scan order: records replayed into
// the lead's report, statements appended (their report record positions
// moved), log entries and messages replayed, counts, per-rule results,
// failures and first wrong values added. The report, the statements and the
// log (but for the times of its entries) are the same byte for byte as with
// one worker, and so is the outcome. Console progress is told for the
// oldest unmerged scan only, and each scan's end when it is merged, one
// call at a time.
//
// Ranges. When the run has fewer scans than jobs, a verification scan of a
// large table without a row filter (Runner::splitRows) is read in ranges
// (engine/table_ranges.h), each a piece of its own for any worker, merged in
// range order: each range's row numbers offset by the rows of the ranges
// before it, the rules' undecided rows summed into one log entry per rule,
// the entries and messages one worker gives once per scan (a key list that
// names no column, a failed lookup query, an unresolved reference) given
// once, and a rule counted once among the rules with hits. Cleaning scans
// are never split.
//
// Memory. A verification piece that waits for its turn holds its records
// up to its share of Runner::workerHeldBytes (the run's budget, shared by
// the workers but the one writing straight into the report); then its
// worker waits until the pieces before it are merged, hands over what it
// holds and writes the rest straight into the report (and its log entries
// straight into the log), as the oldest piece does. So a report of many
// records costs at most that budget, whatever the number of workers.
//
// The stop request is honoured by every worker (their Runners poll the
// lead's flag). A worker whose session cannot be opened takes no part; when
// none can, Run returns false and the lead reads on its own session.
//
// Threads: Run is called on the thread that owns the lead; it returns when
// every worker has ended. Merges happen under one lock, on the worker thread
// that ended a scan. In a console run the merged messages are shown there,
// under that lock, one after the other. In a window run (the lead has a
// page and is not in console mode) the lead's thread never blocks on the
// workers: it waits in short slices, letting the window work (PumpMessage:
// it paints, and Stop sets the flag the workers poll), shows the merged
// messages in their order, and alone writes the execution page: each
// worker's Runner writes its scan's line into a page of its own and
// publishes it under the lock, and the lead adds a line per scan in scan
// order (as one worker does) and copies the texts and figures into it (a
// scan read in ranges: the first range's texts, naming the table's rows as
// a whole scan does, and the ranges' figures summed). Worker threads never
// touch the window, the lead's page or its UI services.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/buffered_ui.h"

class Runner;
struct TableProgress;

class ScanWorkers {
 public:

  // At most `jobs` workers for the run `lead` has started (StartRun).
  ScanWorkers(Runner& lead, int32_t jobs);
  ~ScanWorkers();
  ScanWorkers(const ScanWorkers&) = delete;
  ScanWorkers& operator=(const ScanWorkers&) = delete;

  // Runs every scan of the lead's run on the workers, records reported when
  // `reporting`; the lead's report, statements and outcome hold the result.
  // False when no worker got a session: then nothing was run.
  bool Run(bool reporting);

 private:
  struct Worker;
  struct ScanResult;
  struct Piece;
  struct SplitScan;

  // Opens the workers' sessions and makes their Runners; logs each worker
  // that cannot take part. The number of workers made.
  size_t MakeWorkers(size_t wanted);
  void WorkerLoop(Worker& worker, bool reporting);
  // REQUIRES: mutex_ held. Merges every finished scan whose predecessors
  // are merged.
  void MergeReady();
  // REQUIRES: mutex_ held.
  void Merge(ScanResult& result);
  void Progress(Worker& worker, const TableProgress& progress);
  // The captureFull_ of worker `worker`'s Runner while it reads piece `p`.
  void WaitForTurn(Worker& worker, size_t p);
  // A window run: the lead's wait, in short slices, letting the window work
  // (PumpMessage), showing the workers' messages and writing the page.
  void Lead();
  // REQUIRES: mutex_ held; the lead's thread. Adds the page lines of the
  // scans whose turn has come and writes every line's texts and figures
  // from what the workers published; `ending`: the workers have ended, a
  // scan that never wrote a line gets none.
  void ShowLines(bool ending);
  // REQUIRES: mutex_ held. The figures of scan `scan` so far (a scan read
  // in ranges: summed); false when it has none yet.
  bool Figures(size_t scan, int64_t& rows, int64_t& checks, int64_t& hits) const;
  // On a worker's thread: its page changed; publishes its line.
  void Publish(Worker& worker);
  // REQUIRES: mutex_ held. Shows the messages of a merged piece: at once
  // in a console run, through the lead in a window run.
  void Show(std::vector<BufferedUi::ShownMessage>& messages);

  Runner& lead_;
  int32_t jobs_;
  std::vector<std::unique_ptr<Worker>> workers_;
  // Makes the pieces (scans and ranges of scans) and the work units.
  void Plan();
  // The pieces in merge order; the work units, each the pieces one worker
  // reads in order; what each piece gave; the state of each split scan.
  std::vector<Piece> pieces_;
  std::vector<std::vector<size_t>> units_;
  std::vector<std::unique_ptr<ScanResult>> results_;  // by piece
  std::vector<std::unique_ptr<SplitScan>> splits_;    // by scan; null when not split
  std::mutex mutex_;
  std::condition_variable turn_;  // told when pieces are merged
  size_t nextUnit_ = 0;  // guarded by mutex_
  size_t merged_ = 0;    // the pieces merged, in order; guarded by mutex_
  // A window run: the lead's page is written by the lead alone.
  bool window_ = false;
  size_t running_ = 0;  // workers not yet ended; guarded by mutex_
  std::condition_variable wake_;
  // Guarded by mutex_: the messages the lead is to show; by scan, its first
  // piece, its line on the lead's page (-1: none yet or none), whether its
  // line is final; the next scan to get its line.
  std::vector<BufferedUi::ShownMessage> messages_;
  std::vector<size_t> firstPiece_;
  std::vector<int32_t> scanLine_;
  std::vector<char> scanFinal_;
  size_t nextLineScan_ = 0;
};
