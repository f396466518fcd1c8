#pragma once
// RunLog: where a Runner's scans write their log entries (a LogSink for
// LogDivert, common/log.h). It passes every entry on to the program log as
// it comes, but a "Trap on RegExp" entry only the first time its pattern is
// seen in the Runner's life. A pattern cache logs a pattern's trap once in
// its own life; a run on several workers has a cache per worker, and the log
// must say it once all the same, where the one cache of a single worker
// would have said it. Likewise a lookup connection that fails is logged
// once per run (RunScans calls BeginRun), as one worker's memory of the
// connections that failed has it.
//
// Thread-safe: the workers of a run hand it their entries one scan after
// the other (engine/scan_workers.h).

#include <mutex>
#include <set>
#include <string>

#include "common/log.h"

class RunLog final : public LogSink {
 public:
  void Take(const char* text, const char* context, const char* source, int line) override;
  // A run starts: the failed lookup connections are forgotten.
  void BeginRun();

 private:
  std::mutex mutex_;
  std::set<std::string> traps_;        // the patterns whose trap was logged
  std::set<std::string> connections_;  // the lookup connections that failed in this run
};
