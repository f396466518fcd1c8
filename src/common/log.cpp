/*
 * Formats log entries as tab-separated lines and appends them to a file that is opened anew for
 * each one. Bug first looks at the calling thread's diversion and hands the entry to that sink, or
 * else to Write, which falls back to a bounded list in memory when the file refuses it. One mutex
 * guards the path, that list and the file access. The crash handler stays outside this machinery
 * and works from its own fixed copy of the path, which has to be filled before a signal arrives.
 */
#include "common/log.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/settings.h"
#include "common/ui_services.h"

#ifndef VELDRA_VERSION
#define VELDRA_VERSION "0.0.0"
#endif

CLog theLog;

namespace {

// The calling thread's diversion (LogDivert); null: the file.
thread_local LogSink* t_divert = nullptr;

// Kept ready for the crash handler, which may not allocate.
char g_crash_path[4096];
const int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
// Slot i holds the earlier action for kSignals[i], so both arrays must keep the same length and
// order.
struct sigaction g_previous[sizeof(kSignals) / sizeof(kSignals[0])];
bool g_installed = false;

void AppendRaw(const char* s) {
  // Async-signal-safe pieces only: open, write, close.
  int fd = ::open(g_crash_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, s, std::strlen(s));
  (void)ignored;
  ::close(fd);
}

// The buffer is filled without bounds checks: 34 bytes of prefix, at most 11 digits, 27 of tail
// and the NUL make 73 of 128. Recount before lengthening either text.
void CrashHandler(int sig) {
  char buf[128];
  // No snprintf here: format the signal number by hand.
  const char prefix[] = "CRASH\tthe program received signal ";
  size_t n = 0;
  for (const char* p = prefix; *p != '\0'; ++p) buf[n++] = *p;
  char digits[12];
  int d = 0;
  int v = sig;
  // Digits come out lowest first, so 10 is stored as '0', '1' and then copied backwards. The do
  // loop yields a digit even for 0.
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && d < 11);
  while (d > 0) buf[n++] = digits[--d];
  const char tail[] = "\tCLog::CrashMessage\tveldra\n";
  for (const char* p = tail; *p != '\0'; ++p) buf[n++] = *p;
  buf[n] = '\0';
  AppendRaw(buf);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Each separator becomes one blank, which keeps the tabs added by Write the only ones in an entry.
// Null gives an empty part.
std::string Clean(const char* s) {
  std::string out = s != nullptr ? s : "";
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return out;
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

// The path is found on first use, not at construction: the log is a global,
// constructed before main, and the environment may still be set up then.
CLog::CLog() = default;

const std::string& CLog::FilePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return const_cast<CLog*>(this)->PathLocked();
}

// An empty path_ means not chosen yet, so setting an empty path brings the default back on the
// next use.
const std::string& CLog::PathLocked() {
  if (path_.empty()) SetPathLocked(DefaultPath());
  return path_;
}

std::string CLog::DefaultPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  // A relative XDG_STATE_HOME is ignored, since it would make the log's place depend on the
  // working directory. With HOME=/home/u the result is /home/u/.local/state/veldra/veldra.log.
  if (state != nullptr && *state == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "/tmp") + "/.local/state";
  }
  return base + "/veldra/veldra.log";
}

void CLog::SetFilePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  SetPathLocked(path);
}

// Every change of path_ goes through here so that the crash handler's copy follows it. strncpy
// adds no NUL when the path fills the buffer, hence the explicit last byte.
void CLog::SetPathLocked(const std::string& path) {
  path_ = path;
  std::strncpy(g_crash_path, path_.c_str(), sizeof g_crash_path - 1);
  g_crash_path[sizeof g_crash_path - 1] = '\0';
}

// With null settings the path returns to the default but the level stays as it was. The path is
// set before the start entry, so that entry lands in the new file.
void CLog::Begin(int, const char*, const Settings* settings, const std::string&) {
  std::string path;
  if (settings != nullptr) {
    path = settings->getStr("LogFilePath");
    SetLevel(settings->getInt("LogLevel"));
  }
  SetFilePath(path.empty() ? DefaultPath() : path);
  Bug(("Started, version " + Version()).c_str(), nullptr, "veldra", 0);
}

void CLog::Bug(const char* text, const char* context, const char* source, int line) {
  // Null pointers are passed on as they are, so a sink must accept them.
  if (t_divert != nullptr) {
    t_divert->Take(text, context, source, line);
    return;
  }
  Write(text, context, source, line);
}

void CLog::Write(const char* text, const char* context, const char* source, int line) {
  std::string entry = Now() + "\t" + Clean(text) + "\t" + Clean(context) + "\t" + Clean(source);
  if (line != 0) entry += ":" + std::to_string(line);
  entry += "\n";
  // The entry is already complete here, so the lock covers just the path, the file and unwritten_.
  // It must not be held when calling FilePath or SetFilePath, which take the same non-recursive
  // mutex.
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string& path = PathLocked();
  std::error_code ec;
  std::filesystem::path p(path);
  // A failure to create the directory is not reported here; the open below then fails and the
  // entry goes to memory.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  bool written = false;
  if (fd >= 0) {
    // A short write counts as failed too, so the entry is kept whole in memory.
    written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    ::close(fd);
  }
  if (!written) {
    unwritten_.push_back(entry);
    // Bounds the memory used while the file stays unwritable: entry 1001 pushes out the oldest.
    if (unwritten_.size() > 1000) unwritten_.pop_front();
  }
}

std::string CLog::GetLastRows(int count) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::deque<std::string> rows;
  std::ifstream in(const_cast<CLog*>(this)->PathLocked(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    rows.push_back(line + "\n");
    // The whole file is read, but at most count + 1 rows are held. A count of 0 or less drops each
    // row at once and gives an empty result.
    if (static_cast<int>(rows.size()) > count) rows.pop_front();
  }
  for (const std::string& e : unwritten_) {
    rows.push_back(e);
    if (static_cast<int>(rows.size()) > count) rows.pop_front();
  }
  std::string out;
  for (const std::string& r : rows) out += r;
  return out;
}

void CLog::ViewLog(UiServices& ui) const {
  std::string path, text;
  {
    // The lock ends with this block, before ShowText runs, so that UI code that logs an entry does
    // not deadlock on mutex_.
    std::lock_guard<std::mutex> lock(mutex_);
    path = const_cast<CLog*>(this)->PathLocked();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    for (const std::string& e : unwritten_) text += e;
  }
  ui.ShowText("Log: " + path, text);
}

void CLog::TruncateLog(int, int) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without O_CREAT a missing log file is not created just to be emptied.
  int fd = ::open(PathLocked().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  unwritten_.clear();
}

std::string CLog::Version(int) { return VELDRA_VERSION; }

std::string CLog::FormatLastError(int error) {
  // With -1, call this straight after the failure, before another call can change errno.
  int e = error == -1 ? errno : error;
  return std::strerror(e);
}

void CLog::InstallCrashHandlers() {
  // A second installation would save CrashHandler itself in g_previous and lose the original
  // actions.
  if (g_installed) return;
  FilePath();  // fills the crash handler's copy of the path
  struct sigaction sa{};
  sa.sa_handler = CrashHandler;
  sigemptyset(&sa.sa_mask);
  // SA_RESETHAND restores the default action on entry, so a repeat of the signal does not run the
  // handler again.
  sa.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
    ::sigaction(kSignals[i], &sa, &g_previous[i]);
  g_installed = true;
}

void CLog::RemoveCrashHandlers() {
  if (!g_installed) return;
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
    ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = false;
}

namespace {

// The value's bytes as the log shows them (see AppendLogValue), `quote`
// doubled when it is not NUL; returns true when the value was cut.
bool AppendShown(std::string& out, std::string_view value, char quote) {
  size_t n = value.size();
  const bool cut = n > kLogValueBytes;
  if (cut) {
    // value is longer than 200 bytes here, so value[n] is in range. If a three-byte character
    // starts at byte 199, value[200] is a continuation byte and n drops to 199, leaving that
    // character out whole. In malformed text the search stops at 197.
    n = kLogValueBytes;
    // Back to the first byte of the character that the cut would split.
    // A UTF-8 character has at most three bytes after its first.
    while (n > kLogValueBytes - 3 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;
  }
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(value[i]);
    // Byte 10 becomes \x0A: the high half indexes '0', the low half 'A'. Bytes from 128 up pass
    // unchanged, which keeps UTF-8 readable. The limit counts input bytes, so 200 NULs give 800
    // characters.
    if (b < 32 || b == 127) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += static_cast<char>(b);
      if (quote != '\0' && static_cast<char>(b) == quote) out += quote;
    }
  }
  return cut;
}

}  // namespace

void AppendLogValue(std::string& out, std::string_view value) {
  if (AppendShown(out, value, '\0')) out += "...";
}

void AppendLogLiteral(std::string& out, std::string_view value) {
  out += '\'';
  const bool cut = AppendShown(out, value, '\'');
  out += '\'';
  if (cut) out += "...";
}

void LogBuffer::Take(const char* text, const char* context, const char* source, int line) {
  Entry& e = entries_.emplace_back();
  // The text is copied because the caller's pointers need not outlive the call; null leaves the
  // part empty.
  if (text) e.text = text;
  if (context) e.context = context;
  if (source) e.source = source;
  e.line = line;
}

void LogBuffer::Replay(LogSink& sink) {
  // Moved out first: a sink that writes into this very buffer must not loop.
  std::vector<Entry> entries;
  entries.swap(entries_);
  for (const Entry& e : entries) sink.Take(e.text.c_str(), e.context.c_str(), e.source.c_str(), e.line);
}

void LogBuffer::Replay(CLog& log) {
  std::vector<Entry> entries;
  entries.swap(entries_);
  // Write bypasses the diversion, so a replay reaches the file even on a thread still diverted
  // into this buffer.
  for (const Entry& e : entries) log.Write(e.text.c_str(), e.context.c_str(), e.source.c_str(), e.line);
}

// The saved pointer restores the outer diversion. Nested objects must end in reverse order, on the
// thread that made them, because t_divert is per thread.
LogDivert::LogDivert(LogSink* sink) : previous_(t_divert) { t_divert = sink; }

LogDivert::~LogDivert() { t_divert = previous_; }
