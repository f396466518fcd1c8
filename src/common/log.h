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
// one thread in the order written. Changing the file (SetFilePath, Begin)
// while other threads write is safe, but a reference from FilePath() is
// valid only until the next change. The crash handler only uses
// async-signal-safe calls.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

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
  void Bug(const char* text, const char* context = nullptr, const char* source = nullptr,
           int line = 0);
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
