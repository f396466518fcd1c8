#include "engine/scan_workers.h"

#include <chrono>
#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "common/db.h"
#include "common/log.h"
#include "engine/buffered_ui.h"
#include "engine/exec_page.h"
#include "engine/run_log.h"
#include "engine/runner.h"
#include "engine/scan_records.h"
#include "engine/table_ranges.h"
#include "project/rule.h"

namespace {

constexpr size_t kNoPiece = static_cast<size_t>(-1);

// The progress interval a worker starts with, in rows (as the lead's).
constexpr int32_t kFirstInterval = 100;

int32_t Clamp32(int64_t n) { return n > INT32_MAX ? INT32_MAX : n < 0 ? 0 : static_cast<int32_t>(n); }

// Adds what one piece gave to the run's outcome, as the lead's own scans add
// theirs: counts, per-rule results, the first wrong values (up to the
// bound, in piece order) and the failures not yet recorded.
void AddOutcome(RunOutcome& run, RunOutcome& scan) {
  run.rowsRead += scan.rowsRead;
  run.wrongRows += scan.wrongRows;
  run.rulesWithHits += scan.rulesWithHits;
  const size_t n = run.ruleResults.size() < scan.ruleResults.size() ? run.ruleResults.size()
                                                                    : scan.ruleResults.size();
  for (size_t k = 0; k < n; ++k) {
    RuleResult& to = run.ruleResults[k];
    RuleResult& from = scan.ruleResults[k];
    to.rowsChecked += from.rowsChecked;
    to.wrongRows += from.wrongRows;
    for (std::string& v : from.firstWrongValues)
      if (to.firstWrongValues.size() < RuleResult::kFirstWrongValues)
        to.firstWrongValues.push_back(std::move(v));
  }
  for (RuleFailure& f : scan.failures)
    if (run.FailureOf(f.number) == nullptr) run.failures.push_back(std::move(f));
}

// Moves a worker's outcome counts into `out` and leaves the worker's entries
// without counts for its next piece.
void TakeOutcome(RunOutcome& worker, RunOutcome& out) {
  out.rowsRead = worker.rowsRead;
  out.wrongRows = worker.wrongRows;
  out.rulesWithHits = worker.rulesWithHits;
  out.failures.swap(worker.failures);
  out.ruleResults.resize(worker.ruleResults.size());
  for (size_t k = 0; k < worker.ruleResults.size(); ++k) {
    RuleResult& from = worker.ruleResults[k];
    RuleResult& to = out.ruleResults[k];
    to.rowsChecked = from.rowsChecked;
    to.wrongRows = from.wrongRows;
    to.firstWrongValues.swap(from.firstWrongValues);
    from.rowsChecked = 0;
    from.wrongRows = 0;
    from.firstWrongValues.clear();
  }
  worker.rowsRead = 0;
  worker.wrongRows = 0;
  worker.rulesWithHits = 0;
  worker.failures.clear();
}

// The entries one worker writes once per scan at most (a rule's key list
// that names no column, its lookup query that failed, a lookup connection
// that failed): the ranges after the first must not repeat them.
bool OncePerScan(const char* context) {
  if (context == nullptr) return false;
  const std::string c = context;
  return c == "Runner::PrepareTable" || c == "Runner::CheckCondition" || c == "Runner::LookupSession";
}

}  // namespace

struct ScanWorkers::Worker {
  size_t index = 0;
  std::unique_ptr<CDB> main;
  std::unique_ptr<CDB> lookup;
  BufferedUi ui;
  int32_t console = 1;
  // A window run's worker writes its scan's page line here (its own page,
  // never the window's); every change is published to its piece's result.
  ExecutionPage page;
  std::unique_ptr<Runner> runner;
  size_t piece = kNoPiece;  // the piece it reads; guarded by mutex_
  std::thread thread;
};

// One scan, or one range of a split scan.
struct ScanWorkers::Piece {
  size_t scan = 0;
  size_t part = 0;   // its range, from 0
  size_t parts = 1;  // the ranges of its scan (1: not split)
  TableRange range;
};

// A waiting piece's log entries: held back, or passed on once the piece
// writes straight into the log.
struct PieceLog final : public LogSink {
  void Take(const char* text, const char* context, const char* source, int line) override {
    if (forward)
      forward->Take(text, context, source, line);
    else
      held.Take(text, context, source, line);
  }
  LogBuffer held;
  LogSink* forward = nullptr;
};

// One rule's undecided rows in one piece.
struct Undecided {
  std::string context;
  int64_t rows = 0;
  SearchStatus first = SearchStatus::kNoMatch;
};

struct ScanWorkers::ScanResult {
  bool done = false;    // the piece ended (or was skipped) and waits to be merged
  bool begun = false;   // Runner::RunScan began it
  bool direct = false;  // its records and log entries went straight to the lead's
  bool tableRead = false;
  int32_t rowsRead = 0, checks = 0, hits = 0;
  ScanRecords records;
  std::vector<BoundStatement> statements;
  PieceLog log;
  std::vector<BufferedUi::ShownMessage> messages;
  RunOutcome outcome;
  std::vector<Undecided> undecided;  // split scans: by plan entry
  std::optional<TableProgress> end;  // the piece's last progress report
  // A window run: the piece's page line as its worker last wrote it, and
  // the figures behind columns 2 to 4.
  bool hasLine = false;
  ExecutionPage::Line line;
  int32_t liveRows = 0, liveChecks = 0, liveHits = 0;
};

// What the merge keeps of a split scan from range to range; its log entries
// pass through it (as a sink) to the run's log, without the once-per-scan
// entries that an earlier range gave.
struct ScanWorkers::SplitScan final : public LogSink {
  explicit SplitScan(RunLog& log) : out(log) {}
  void Take(const char* text, const char* context, const char* source, int line) override {
    if (OncePerScan(context)) {
      std::string key = std::string(context) + '\t' + (text ? text : "");
      if (before.count(key) != 0) return;
      now.insert(std::move(key));
    }
    out.Take(text, context, source, line);
  }
  // A range is merged: its entries count as given.
  void EndPart() {
    before.insert(now.begin(), now.end());
    now.clear();
  }

  RunLog& out;
  std::set<std::string> before, now;  // once-per-scan entries given
  std::set<std::string> messages;     // messages given by earlier ranges
  int64_t rows = 0;                   // rows of the ranges merged
  int64_t total = 0;                  // the ranges' estimates
  int32_t checks = 0, hits = 0;
  std::vector<char> ruleHit;          // by rule result: a range found a wrong row
  std::vector<Undecided> undecided;   // summed, by plan entry
};

ScanWorkers::ScanWorkers(Runner& lead, int32_t jobs) : lead_(lead), jobs_(jobs) {}

ScanWorkers::~ScanWorkers() {
  for (auto& w : workers_)
    if (w->thread.joinable()) w->thread.join();
  for (auto& w : workers_) {
    if (w->runner) w->runner->ReleaseLookupSessions();
    w->runner.reset();
    if (w->lookup) w->lookup->Disconnect();
    if (w->main) w->main->Disconnect();
  }
}

size_t ScanWorkers::MakeWorkers(size_t wanted) {
  for (size_t k = 0; k < wanted; ++k) {
    auto w = std::make_unique<Worker>();
    w->index = k;
    std::string error;
    w->main = lead_.host_.workerSession(k, error);
    if (w->main && w->main->Connected == 0) {
      if (error.empty()) error = w->main->LastError;
      w->main.reset();
    }
    if (w->main) {
      // Lookups answer many small queries: no streaming, as the lead's.
      w->lookup = CDB::newDB(w->main->DsType());
      if (w->lookup) {
        w->lookup->SetStreaming(false);
        if (!CDB::isOK(w->lookup->Connect(w->main->Connection))) {
          error = "its lookup session: " + w->lookup->LastError;
          w->lookup.reset();
        }
      } else {
        error = "its lookup session could not be made";
      }
    }
    if (!w->main || !w->lookup) {
      const std::string text = "Worker " + std::to_string(k + 1) +
                               " has no database session, its scans go to the other workers" +
                               (error.empty() ? std::string() : ": " + error);
      theLog.Bug(text.c_str(), "ScanWorkers", nullptr, 0);
      continue;
    }
    RunnerHost host = lead_.host_;
    CDB* main = w->main.get();
    CDB* lookup = w->lookup.get();
    host.mainSession = [main] { return main; };
    host.lookupSession = [lookup] { return lookup; };
    host.ui = &w->ui;
    // A window run's workers read as the window's run would (progress,
    // counts, messages), into pages of their own.
    w->console = window_ ? 0 : 1;
    host.consoleMode = &w->console;
    host.reviewer = nullptr;
    host.workerSession = nullptr;
    Worker* self = w.get();
    if (lead_.host_.tableProgress)
      host.tableProgress = [this, self](const TableProgress& p) { Progress(*self, p); };
    else
      host.tableProgress = nullptr;
    w->runner = std::make_unique<Runner>(std::move(host));
    w->runner->BeginWorkerRun(lead_);
    if (window_) {
      w->runner->page = &w->page;
      w->page.onChange = [this, self] { Publish(*self); };
    }
    workers_.push_back(std::move(w));
  }
  return workers_.size();
}

void ScanWorkers::Plan() {
  Runner& lead = lead_;
  const size_t scans = lead.tables.size();
  pieces_.clear();
  units_.clear();
  splits_.clear();
  splits_.resize(scans);
  if (lead.runKind == 1) {
    // A cleaning run keeps the scans of one table together, in order.
    for (size_t i = 0; i < scans; ++i) pieces_.push_back(Piece{i, 0, 1, {}});
    std::vector<char> placed(scans, 0);
    for (size_t i = 0; i < scans; ++i) {
      if (placed[i]) continue;
      std::vector<size_t>& unit = units_.emplace_back();
      for (size_t j = i; j < scans; ++j)
        if (!placed[j] && lead.tables[j] == lead.tables[i]) {
          unit.push_back(j);
          placed[j] = 1;
        }
    }
    return;
  }
  CDB* db = lead.ScanSession();
  const bool split = db && lead.splitRows > 0 && scans < static_cast<size_t>(jobs_);
  for (size_t i = 0; i < scans; ++i) {
    std::vector<TableRange> ranges;
    if (split && (i >= lead.tableWheres.size() || lead.tableWheres[i].empty())) {
      // A scan that reads key pages is split on its key; a plain scan of
      // such a driver has no order to keep, and is not split.
      std::string key;
      bool splittable = true;
      if (db->BuffersWholeResults()) {
        std::vector<PK_DESC> pk;
        if (lead.scanPageRows >= 1 && !db->QuoteChar().empty() &&
            CDB::isOK(db->GetPrimaryKeys(pk, lead.tables[i], db->Connection.owner)) && pk.size() == 1)
          key = db->QuotedStr(pk[0].Name(), 0);
        splittable = !key.empty();
      }
      if (splittable) ranges = SplitTable(*db, lead.tables[i], key, jobs_, lead.splitRows);
    }
    if (ranges.size() < 2) {
      units_.push_back({pieces_.size()});
      pieces_.push_back(Piece{i, 0, 1, {}});
      continue;
    }
    splits_[i] = std::make_unique<SplitScan>(lead.runLog_);
    splits_[i]->ruleHit.assign(lead.outcome.ruleResults.size(), 0);
    for (size_t r = 0; r < ranges.size(); ++r) {
      splits_[i]->total += ranges[r].rows;
      units_.push_back({pieces_.size()});
      pieces_.push_back(Piece{i, r, ranges.size(), std::move(ranges[r])});
    }
  }
}

bool ScanWorkers::Run(bool reporting) {
  CDB* session = lead_.ScanSession();
  if (!session || session->Connected == 0) return false;
  window_ = !lead_.ConsoleMode() && lead_.page != nullptr;
  Plan();
  const size_t wanted = static_cast<size_t>(jobs_) < units_.size() ? static_cast<size_t>(jobs_)
                                                                   : units_.size();
  if (wanted < 2) return false;
  if (MakeWorkers(wanted) == 0) {
    theLog.Bug("No worker has a database session: the run reads on its own session",
               "ScanWorkers", nullptr, 0);
    return false;
  }
  results_.clear();
  // A streamed HTML report lists at most its limit of a rule's records: a
  // piece keeps the texts of no more.
  const ReportWriter& report = lead_.report;
  const int64_t listed =
      report.Streaming() && report.format() == FormatHtml ? report.RecordLimit() : 0;
  for (size_t p = 0; p < pieces_.size(); ++p) {
    results_.push_back(std::make_unique<ScanResult>());
    results_.back()->records.SetListedLimit(listed);
  }
  nextUnit_ = 0;
  merged_ = 0;
  const size_t scans = lead_.tables.size();
  firstPiece_.assign(scans, 0);
  for (size_t p = pieces_.size(); p-- > 0;) firstPiece_[pieces_[p].scan] = p;
  scanLine_.assign(scans, -1);
  scanFinal_.assign(scans, 0);
  nextLineScan_ = 0;
  messages_.clear();
  running_ = workers_.size();
  for (auto& w : workers_) {
    Worker* self = w.get();
    w->thread = std::thread([this, self, reporting] {
      WorkerLoop(*self, reporting);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
      }
      wake_.notify_all();
    });
  }
  if (window_) Lead();
  for (auto& w : workers_) w->thread.join();
  // After a stop some pieces never ran: what the others made still reaches
  // the log and the outcome, in order.
  std::vector<BufferedUi::ShownMessage> shown;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (; merged_ < results_.size(); ++merged_)
      if (results_[merged_]->done) Merge(*results_[merged_]);
    if (window_) {
      ShowLines(true);
      // Stopped, the last line may be a scan that was not merged: the run's
      // end writes its figures, as one worker's stopped run does.
      for (size_t s = scanLine_.size(); s-- > 0;) {
        if (scanLine_[s] < 0) continue;
        if (scanLine_[s] == lead_.progressItem && lead_.Stopped()) {
          int64_t rows = 0, checks = 0, hits = 0;
          lead_.lastTableRead_ = Figures(s, rows, checks, hits);
          lead_.rowsRead = Clamp32(rows);
          lead_.checks = Clamp32(checks);
          lead_.hits = Clamp32(hits);
        }
        break;
      }
    }
    shown.swap(messages_);
  }
  BufferedUi::Replay(shown, lead_.host_.ui);
  return true;
}

void ScanWorkers::Lead() {
  std::vector<BufferedUi::ShownMessage> shown;
  for (;;) {
    PumpMessage();
    bool ended = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // A short slice: the window's events wait no longer than that.
      wake_.wait_for(lock, std::chrono::milliseconds(20),
                     [this] { return running_ == 0 || !messages_.empty(); });
      ended = running_ == 0;
      ShowLines(false);
      shown.swap(messages_);
    }
    // A message box holds the window's thread (its own loop keeps the
    // window working); the workers read on meanwhile.
    BufferedUi::Replay(shown, lead_.host_.ui);
    shown.clear();
    if (ended) {
      // The window shows the lines the last slice wrote while the run is on.
      PumpMessage();
      return;
    }
  }
}

namespace {

void SetChanged(ExecutionPage& page, int32_t line, int32_t column, const std::string& text) {
  if (page.Text(line, column) != text) page.SetText(line, column, text);
}

}  // namespace

void ScanWorkers::ShowLines(bool ending) {
  ExecutionPage& page = *lead_.page;
  const size_t scans = scanLine_.size();
  // A line per scan in scan order, as one worker adds them: a scan's line
  // waits for the lines of the scans before it.
  while (nextLineScan_ < scans) {
    const ScanResult& first = *results_[firstPiece_[nextLineScan_]];
    if (first.hasLine) {
      scanLine_[nextLineScan_] = page.AddLine(first.line[0]);
      lead_.progressItem = scanLine_[nextLineScan_];
    } else if (!first.done && !ending) {
      break;
    }
    ++nextLineScan_;
  }
  for (size_t s = 0; s < nextLineScan_; ++s) {
    const int32_t line = scanLine_[s];
    if (line < 0 || scanFinal_[s]) continue;
    const size_t p0 = firstPiece_[s];
    const size_t parts = pieces_[p0].parts;
    const ScanResult& first = *results_[p0];
    SetChanged(page, line, 1, first.line[0]);
    const bool over = merged_ >= p0 + parts;
    int64_t rows = 0, checks = 0, hits = 0;
    if (parts == 1) {
      for (int32_t c = 2; c <= 4; ++c) SetChanged(page, line, c, first.line[c - 1]);
    } else if (Figures(s, rows, checks, hits)) {
      SetChanged(page, line, 2, std::to_string(rows));
      SetChanged(page, line, 3, std::to_string(checks));
      SetChanged(page, line, 4, std::to_string(hits));
    }
    if (over) scanFinal_[s] = 1;
  }
}

bool ScanWorkers::Figures(size_t scan, int64_t& rows, int64_t& checks, int64_t& hits) const {
  const size_t p0 = firstPiece_[scan];
  const size_t parts = pieces_[p0].parts;
  const SplitScan* split = splits_[scan].get();
  // A scan read in ranges: the ranges merged, and what the others have read
  // so far.
  rows = split ? split->rows : 0;
  checks = split ? split->checks : 0;
  hits = split ? split->hits : 0;
  bool figures = split && merged_ > p0;
  for (size_t p = p0 > merged_ || !split ? p0 : merged_; p < p0 + parts; ++p) {
    const ScanResult& r = *results_[p];
    if (!r.hasLine || r.line[1].empty()) continue;
    rows += r.liveRows;
    checks += r.liveChecks;
    hits += r.liveHits;
    figures = true;
  }
  return figures;
}

void ScanWorkers::Publish(Worker& worker) {
  const Runner& r = *worker.runner;
  std::lock_guard<std::mutex> lock(mutex_);
  if (worker.piece >= results_.size()) return;
  ScanResult& result = *results_[worker.piece];
  result.hasLine = worker.page.LineCount() > 0;
  if (result.hasLine) result.line = worker.page.Lines().front();
  result.liveRows = r.rowsRead;
  result.liveChecks = r.checks;
  result.liveHits = r.hits;
}

void ScanWorkers::Show(std::vector<BufferedUi::ShownMessage>& messages) {
  if (!window_) {
    BufferedUi::Replay(messages, lead_.host_.ui);
    return;
  }
  // The window's own thread shows them (Lead).
  for (BufferedUi::ShownMessage& m : messages) messages_.push_back(std::move(m));
  if (!messages.empty()) wake_.notify_all();
}

void ScanWorkers::WorkerLoop(Worker& worker, bool reporting) {
  Runner& r = *worker.runner;
  int32_t interval = kFirstInterval;
  for (;;) {
    size_t unit = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (nextUnit_ >= units_.size()) return;
      unit = nextUnit_++;
    }
    for (size_t p : units_[unit]) {
      if (r.Stopped()) return;
      const Piece& piece = pieces_[p];
      ScanResult& result = *results_[p];
      SplitScan* split = splits_[piece.scan].get();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        result.direct = merged_ == p;
        worker.piece = p;
        // Straight into the report, a range's rows follow those merged.
        r.reportRowOffset_ = result.direct && split ? static_cast<uint32_t>(split->rows) : 0;
      }
      if (result.direct) {
        r.capture_ = nullptr;
        r.reportOut_ = &lead_.report;
      } else {
        r.capture_ = &result.records;
      }
      if (window_) {
        worker.page.Clear();
        r.pageCountsWholeTable_ = split != nullptr && piece.part == 0;
      }
      // A verification piece that waits holds no more than workerHeldBytes.
      if (!result.direct && lead_.runKind == 0) {
        // The budget is the run's: the pieces that wait share it (all
        // workers but the one writing straight into the report).
        const size_t waiting = workers_.size() > 1 ? workers_.size() - 1 : 1;
        r.captureLimit_ = lead_.workerHeldBytes / waiting;
        r.captureFull_ = [this, &worker, p] { WaitForTurn(worker, p); };
      }
      r.rangeFilter_ = piece.range.predicate;
      r.rangeRows_ = Clamp32(piece.range.rows);
      r.deferUndecided_ = split != nullptr;
      {
        LogSink* sink = &result.log;
        if (result.direct) sink = split ? static_cast<LogSink*>(split) : &lead_.runLog_;
        LogDivert divert(sink);
        result.begun = r.RunScan(piece.scan, reporting, interval);
      }
      if (split && result.begun) {
        for (size_t k = 0; k < r.plan.size(); ++k) {
          const Runner::PlannedRule& entry = r.plan[k];
          Undecided& u = result.undecided.emplace_back();
          if (k < r.ruleTexts_.size())
            u.context = r.ruleTexts_[k] + " on " + entry.rule->table + "." + entry.rule->column;
          u.rows = entry.undecidedRows;
          u.first = entry.firstLimit;
        }
      }
      r.capture_ = nullptr;
      r.captureFull_ = nullptr;
      r.reportOut_ = &r.report;
      r.reportRowOffset_ = 0;
      r.rangeFilter_.clear();
      r.deferUndecided_ = false;
      result.statements.swap(r.statements);
      r.statements.clear();
      worker.ui.TakeMessages(result.messages);
      TakeOutcome(r.outcome, result.outcome);
      result.rowsRead = r.rowsRead;
      result.checks = r.checks;
      result.hits = r.hits;
      result.tableRead = r.lastTableRead_;
      std::lock_guard<std::mutex> lock(mutex_);
      worker.piece = kNoPiece;
      result.done = true;
      MergeReady();
    }
  }
}

void ScanWorkers::MergeReady() {
  bool any = false;
  while (merged_ < results_.size() && results_[merged_]->done) {
    Merge(*results_[merged_]);
    ++merged_;
    any = true;
  }
  if (any) turn_.notify_all();
}

void ScanWorkers::WaitForTurn(Worker& worker, size_t p) {
  Runner& r = *worker.runner;
  std::unique_lock<std::mutex> lock(mutex_);
  // The pieces before it are all taken (verification pieces are taken in
  // order), so they end: each is the oldest in its turn.
  while (merged_ != p) {
    if (r.Stopped()) {
      r.captureFull_ = nullptr;  // a stopped run writes no report
      return;
    }
    turn_.wait_for(lock, std::chrono::milliseconds(50));
  }
  ScanResult& result = *results_[p];
  SplitScan* split = splits_[pieces_[p].scan].get();
  const uint32_t offset = split ? static_cast<uint32_t>(split->rows) : 0;
  result.records.Replay(lead_.report, offset);
  result.records.Clear();
  LogSink* target = split ? static_cast<LogSink*>(split) : &lead_.runLog_;
  result.log.held.Replay(*target);
  result.log.forward = target;
  result.direct = true;
  r.capture_ = nullptr;
  r.reportOut_ = &lead_.report;
  r.reportRowOffset_ = offset;
  r.captureFull_ = nullptr;
  // The held records' replay may have left other key columns in force.
  r.reportKeysSet_ = false;
}

void ScanWorkers::Merge(ScanResult& result) {
  Runner& lead = lead_;
  const size_t p = merged_;
  const Piece& pc = pieces_[p];
  SplitScan* split = splits_[pc.scan].get();
  const size_t base = lead.report.RecordCount();
  if (!result.direct) {
    result.records.Replay(lead.report, split ? static_cast<uint32_t>(split->rows) : 0);
    if (split)
      result.log.held.Replay(*split);
    else
      result.log.held.Replay(lead.runLog_);
  }
  for (BoundStatement& st : result.statements) {
    if (!result.direct && st.record >= 0) st.record += static_cast<int64_t>(base);
    lead.statements.push_back(std::move(st));
  }
  if (split) {
    split->EndPart();
    // A message the ranges before gave is not given again.
    std::vector<BufferedUi::ShownMessage> fresh;
    for (BufferedUi::ShownMessage& m : result.messages)
      if (split->messages.count(m.caption + '\t' + m.text) == 0) fresh.push_back(m);
    for (const BufferedUi::ShownMessage& m : fresh) split->messages.insert(m.caption + '\t' + m.text);
    Show(fresh);
    // A rule is counted once among the rules with hits.
    result.outcome.rulesWithHits = 0;
    for (size_t k = 0; k < result.outcome.ruleResults.size() && k < split->ruleHit.size(); ++k)
      if (result.outcome.ruleResults[k].wrongRows > 0) split->ruleHit[k] = 1;
    split->rows += result.rowsRead;
    split->checks += result.checks;
    split->hits += result.hits;
    if (split->undecided.size() < result.undecided.size()) split->undecided.resize(result.undecided.size());
    for (size_t k = 0; k < result.undecided.size(); ++k) {
      Undecided& sum = split->undecided[k];
      const Undecided& u = result.undecided[k];
      if (sum.context.empty()) sum.context = u.context;
      if (sum.rows == 0 && u.rows > 0) sum.first = u.first;
      sum.rows += u.rows;
    }
  } else {
    Show(result.messages);
  }
  AddOutcome(lead.outcome, result.outcome);
  if (result.begun) {
    lead.rowsRead = split ? static_cast<int32_t>(split->rows) : result.rowsRead;
    lead.checks = split ? split->checks : result.checks;
    lead.hits = split ? split->hits : result.hits;
    lead.lastTableRead_ = result.tableRead;
  }
  if (split && pc.part + 1 == pc.parts) {
    // The scan's last range: what one worker says at the scan's end.
    {
      LogDivert divert(&lead.runLog_);
      for (const Undecided& u : split->undecided)
        if (u.rows > 0) lead.LogUndecidedRule(u.rows, u.first, u.context);
    }
    for (char hit : split->ruleHit) lead.outcome.rulesWithHits += hit ? 1 : 0;
    if (result.end && lead.host_.tableProgress) {
      TableProgress end = *result.end;
      end.rowsRead = Clamp32(split->rows);
      end.rowsTotal = Clamp32(split->total);
      lead.host_.tableProgress(end);
    }
  } else if (!split && result.end && lead.host_.tableProgress) {
    lead.host_.tableProgress(*result.end);
  }
  // The buffers are spent.
  result.records.Clear();
  result.statements = std::vector<BoundStatement>();
  result.messages.clear();
  result.outcome = RunOutcome();
  result.undecided.clear();
}

void ScanWorkers::Progress(Worker& worker, const TableProgress& progress) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (worker.piece >= results_.size()) return;
  if (progress.done) {
    results_[worker.piece]->end = progress;
    return;
  }
  // Only the oldest unmerged piece draws: the console shows one table at a
  // time, in the order of the scans; a range counts the rows before it.
  if (worker.piece != merged_) return;
  const SplitScan* split = splits_[pieces_[worker.piece].scan].get();
  if (!split) {
    lead_.host_.tableProgress(progress);
    return;
  }
  TableProgress p = progress;
  p.rowsRead = Clamp32(split->rows + progress.rowsRead);
  p.rowsTotal = Clamp32(split->total);
  lead_.host_.tableProgress(p);
}
