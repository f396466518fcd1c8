#pragma once
// CLog: the program log. One instance, `theLog`, alive from before start-up to
// exit.
//
// The log is a text file, one entry a line:
//   2026-12-18 11:54:37<TAB>message<TAB>context<TAB>source:line
// Line breaks and tabs inside the parts are written as blanks so that an entry
// stays one line. The file is $XDG_STATE_HOME/veldra/veldra.log (default
// ~/.local/state/veldra/veldra.log) unless the setting "LogFilePath" names
// another; "LogLevel" (0 "Default", 1 "Full (debug)") says how much the runs
// write (callers ask Level()).
//
// Writing never fails loudly: when the file cannot be written the entry is
// kept only in memory (GetLastRows still shows it).
//
// Thread-safe: entries may come from several threads at once (the workers
// of a run); each entry reaches the file as one whole line, the entries of
// one thread in the order written. A thread may divert its entries into a
// sink (LogDivert, below), such as a LogBuffer that holds them back to be
// written later, in their order, by whichever thread replays it: the
// workers of a run do that, so that the log gets each scan's entries in the
// order one worker would write them. Changing the file (SetFilePath, Begin)
// while other threads write is safe, but a reference from FilePath() is
// valid only until the next change. The crash handler only uses
// async-signal-safe calls.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class Settings;
class UiServices;

class CLog {
 public:
  CLog();

  // Starts the log: reads "LogFilePath" and "LogLevel" from `settings` (may
  // be null: the defaults) and writes a start entry with the version.
  // `product_code` is 8; `unused` is null. Safe to call again when the
  // settings change: the log then follows the new file and level.
  void Begin(int product_code, const char* unused, const Settings* settings,
             const std::string& program_path);

  // Appends one entry. Any of the pointers may be null; `line` 0 means none.
  // On a thread whose entries are diverted (LogDivert) the entry goes to
  // that sink instead.
  void Bug(const char* text, const char* context = nullptr, const char* source = nullptr,
           int line = 0);
  // Appends one entry to the file, whatever the thread's diversion.
  void Write(const char* text, const char* context, const char* source, int line);
  void Bug(const std::string& text, const std::string& context, const char* source, int line) {
    Bug(text.c_str(), context.c_str(), source, line);
  }

  // The last `count` entries of the log file, oldest first, one a line.
  std::string GetLastRows(int count = 50) const;

  // Shows the whole log through the UI services.
  void ViewLog(UiServices& ui) const;

  // Empties the log file. The arguments are 0, 0.
  void TruncateLog(int unused1 = 0, int unused2 = 0);

  // The program's version text, e.g. "0.1.0".
  static std::string Version(int unused = 0);

  // The system's text for an error number; -1 means the current errno.
  static std::string FormatLastError(int error = -1);

  // Installs the crash handlers (SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL):
  // each appends a crash record to the log file and then re-raises the signal
  // with the default action. Call once, first thing at start-up.
  void InstallCrashHandlers();

  // Removes the crash handlers, restoring the previous ones.
  void RemoveCrashHandlers();

  // The log file in use.
  const std::string& FilePath() const;
  // Points the log at another file (tests, and a changed "LogFilePath").
  void SetFilePath(const std::string& path);

  // "LogLevel": 0 default, 1 full (debug).
  int32_t Level() const { return level_.load(std::memory_order_relaxed); }
  void SetLevel(int32_t level) { level_.store(level, std::memory_order_relaxed); }

  // The default log file: $XDG_STATE_HOME/veldra/veldra.log.
  static std::string DefaultPath();

 private:
  // REQUIRES: mutex_ held.
  const std::string& PathLocked();
  void SetPathLocked(const std::string& path);

  mutable std::mutex mutex_;  // guards path_ and unwritten_, and orders the writes
  std::string path_;
  std::atomic<int32_t> level_{0};
  std::deque<std::string> unwritten_;  // entries that could not reach the file
};

// The program log.
extern CLog theLog;

// Where a thread's entries go instead of the file while a LogDivert for it
// is alive on that thread (see CLog's thread notes): every entry that thread
// writes through any CLog is handed to the sink, in the order written,
// without a time. A sink that passes entries on writes them with
// CLog::Write, which no diversion turns aside.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Take(const char* text, const char* context, const char* source, int line) = 0;
};

// Entries held back: Replay hands them to a sink (or a log) later, each then
// stamped with the time of the replay. Not itself thread-safe: one thread
// fills it, and the thread that replays it must be ordered after that one.
class LogBuffer final : public LogSink {
 public:
  struct Entry {
    std::string text, context, source;
    int line = 0;
  };
  void Take(const char* text, const char* context, const char* source, int line) override;
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  const std::vector<Entry>& Entries() const { return entries_; }
  // Hands the entries to `sink` in their order and empties the buffer.
  void Replay(LogSink& sink);
  // Writes the entries to `log` (CLog::Write) in their order and empties
  // the buffer.
  void Replay(CLog& log);
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

// Diverts the calling thread's log entries into `sink` for its lifetime
// (null: to the log file as usual); the previous diversion comes back at its
// end, so diversions nest.
class LogDivert {
 public:
  explicit LogDivert(LogSink* sink);
  ~LogDivert();
  LogDivert(const LogDivert&) = delete;
  LogDivert& operator=(const LogDivert&) = delete;

 private:
  LogSink* previous_;
};

// Values from the database in log texts (the debug log writes the values a
// statement carries as bound parameters into its text). Such a text is for
// reading only and is never run.
//
// The most bytes of one value that a log text shows.
inline constexpr size_t kLogValueBytes = 200;
// Appends `value` as the log shows it: at most kLogValueBytes of its bytes
// (cut before a UTF-8 character that would not fit whole; "..." follows a
// cut), and every byte below 32 and 127 as \xHH, so that a NUL cannot end
// the entry early and a line break cannot start a line of its own.
void AppendLogValue(std::string& out, std::string_view value);
// The same between apostrophes with every apostrophe doubled, as an SQL
// literal reads: 'O''Brien'. A cut value gets its "..." after the closing
// apostrophe.
void AppendLogLiteral(std::string& out, std::string_view value);
