/*
 * Drops repeats of two kinds of entry before they reach the program log: the insert into a set,
 * under the mutex, tells whether the text is new.
 */
#include "engine/run_log.h"

#include <cstring>

void RunLog::Take(const char* text, const char* context, const char* source, int line) {
  if (context != nullptr && std::strcmp(context, "Trap on RegExp") == 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!traps_.insert(text != nullptr ? text : "").second) return;
  } else if (context != nullptr && std::strcmp(context, "Runner::LookupSession") == 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connections_.insert(text != nullptr ? text : "").second) return;
  }
  // The lock is already released here, so the write itself runs outside mutex_.
  theLog.Write(text, context, source, line);
}

void RunLog::BeginRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.clear();
}
