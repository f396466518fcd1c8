#include "engine/scan_workers.h"

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "common/db.h"
#include "common/log.h"
#include "engine/buffered_ui.h"
#include "engine/runner.h"
#include "engine/scan_records.h"

namespace {

constexpr size_t kNoScan = static_cast<size_t>(-1);

// The progress interval a worker starts with, in rows (as the lead's).
constexpr int32_t kFirstInterval = 100;

// Adds what one scan gave to the run's outcome, as the lead's own scans add
// theirs: counts, per-rule results, the first wrong values (up to the
// bound, in scan order) and the failures not yet recorded.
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
// without counts for its next scan.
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

}  // namespace

struct ScanWorkers::Worker {
  size_t index = 0;
  std::unique_ptr<CDB> main;
  std::unique_ptr<CDB> lookup;
  BufferedUi ui;
  int32_t console = 1;
  std::unique_ptr<Runner> runner;
  size_t scan = kNoScan;  // the scan it reads; guarded by mutex_
  std::thread thread;
};

struct ScanWorkers::ScanResult {
  bool done = false;    // the scan ended (or was skipped) and waits to be merged
  bool begun = false;   // Runner::RunScan began it
  bool direct = false;  // its records and log entries went straight to the lead's
  bool tableRead = false;
  int32_t rowsRead = 0, checks = 0, hits = 0;
  ScanRecords records;
  std::vector<BoundStatement> statements;
  LogBuffer log;
  std::vector<BufferedUi::ShownMessage> messages;
  RunOutcome outcome;
  std::optional<TableProgress> end;  // the scan's last progress report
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
    workers_.push_back(std::move(w));
  }
  return workers_.size();
}

bool ScanWorkers::Run(bool reporting) {
  Runner& lead = lead_;
  CDB* session = lead.ScanSession();
  if (!session || session->Connected == 0) return false;
  const size_t scans = lead.tables.size();
  // The work units: a cleaning run keeps the scans of one table together.
  units_.clear();
  if (lead.runKind == 1) {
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
  } else {
    for (size_t i = 0; i < scans; ++i) units_.push_back({i});
  }
  const size_t wanted = static_cast<size_t>(jobs_) < units_.size() ? static_cast<size_t>(jobs_)
                                                                   : units_.size();
  if (wanted < 2) return false;
  if (MakeWorkers(wanted) == 0) {
    theLog.Bug("No worker has a database session: the run reads on its own session",
               "ScanWorkers", nullptr, 0);
    return false;
  }
  results_.clear();
  for (size_t i = 0; i < scans; ++i) results_.push_back(std::make_unique<ScanResult>());
  nextUnit_ = 0;
  merged_ = 0;
  for (auto& w : workers_) {
    Worker* self = w.get();
    w->thread = std::thread([this, self, reporting] { WorkerLoop(*self, reporting); });
  }
  for (auto& w : workers_) w->thread.join();
  // After a stop some scans never ran: what the others made still reaches
  // the log and the outcome, in order.
  std::lock_guard<std::mutex> lock(mutex_);
  for (; merged_ < results_.size(); ++merged_)
    if (results_[merged_]->done) Merge(*results_[merged_]);
  return true;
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
    for (size_t i : units_[unit]) {
      if (r.Stopped()) return;
      ScanResult& result = *results_[i];
      {
        std::lock_guard<std::mutex> lock(mutex_);
        result.direct = merged_ == i;
        worker.scan = i;
      }
      if (result.direct) {
        r.capture_ = nullptr;
        r.reportOut_ = &lead_.report;
      } else {
        r.capture_ = &result.records;
      }
      {
        LogDivert divert(result.direct ? static_cast<LogSink*>(&lead_.runLog_) : &result.log);
        result.begun = r.RunScan(i, reporting, interval);
      }
      r.capture_ = nullptr;
      r.reportOut_ = &r.report;
      result.statements.swap(r.statements);
      r.statements.clear();
      worker.ui.TakeMessages(result.messages);
      TakeOutcome(r.outcome, result.outcome);
      result.rowsRead = r.rowsRead;
      result.checks = r.checks;
      result.hits = r.hits;
      result.tableRead = r.lastTableRead_;
      std::lock_guard<std::mutex> lock(mutex_);
      worker.scan = kNoScan;
      result.done = true;
      MergeReady();
    }
  }
}

void ScanWorkers::MergeReady() {
  while (merged_ < results_.size() && results_[merged_]->done) {
    Merge(*results_[merged_]);
    ++merged_;
  }
}

void ScanWorkers::Merge(ScanResult& result) {
  Runner& lead = lead_;
  const size_t base = lead.report.RecordCount();
  if (!result.direct) {
    result.records.Replay(lead.report);
    result.log.Replay(lead.runLog_);
  }
  for (BoundStatement& st : result.statements) {
    if (!result.direct && st.record >= 0) st.record += static_cast<int64_t>(base);
    lead.statements.push_back(std::move(st));
  }
  BufferedUi::Replay(result.messages, lead.host_.ui);
  AddOutcome(lead.outcome, result.outcome);
  if (result.begun) {
    lead.rowsRead = result.rowsRead;
    lead.checks = result.checks;
    lead.hits = result.hits;
    lead.lastTableRead_ = result.tableRead;
  }
  if (result.end && lead.host_.tableProgress) lead.host_.tableProgress(*result.end);
  // The buffers are spent.
  result.records.Clear();
  result.statements = std::vector<BoundStatement>();
  result.messages.clear();
  result.outcome = RunOutcome();
}

void ScanWorkers::Progress(Worker& worker, const TableProgress& progress) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (worker.scan >= results_.size()) return;
  if (progress.done) {
    results_[worker.scan]->end = progress;
    return;
  }
  // Only the oldest unmerged scan draws: the console shows one table at a
  // time, in the order of the scans.
  if (worker.scan == merged_) lead_.host_.tableProgress(progress);
}
