/*
 * Starts programs with fork and exec and collects what they leave behind. RunChild builds the
 * argument and environment arrays, forks, redirects the child's standard streams, waits within a
 * bound and then reads the output files back. XServer launches Xvfb in a similar way but learns
 * its display through a pipe, and its destructor stops the process that Start recorded. Both share
 * the bounded wait, which polls and also reaps the child.
 */
#include "gui/child_process_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// A file that cannot be opened reads as "".
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The environment of the child: the test's own with `changes` applied, as
// the NAME=VALUE strings execve takes. Made before the fork, so that the
// child only calls async-signal-safe functions.
std::vector<std::string> ChildEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Changed names are dropped here whether they are to be set or removed, so a name set below
    // does not appear twice. With HOME mapped to "/x" the old entry goes and HOME=/x is added;
    // mapped to nullopt it only goes.
    if (changes.count(name) == 0) out.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) out.push_back(name + "=" + *value);
  return out;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged until exec.
// The closing null marks the end of the array for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (std::string& t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// Waits for `pid` for at most `bound_seconds`; true with its raw status when
// it ended.
bool WaitBounded(pid_t pid, int bound_seconds, int& raw) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(bound_seconds);
  for (;;) {
    const pid_t r = waitpid(pid, &raw, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    // Checked after waitpid, so even a bound of 0 polls once. False means either that time ran out
    // or that waitpid failed.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::optional<std::string>>& env,
                     const std::string& out_file, const std::string& err_file,
                     int bound_seconds) {
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text = ChildEnvironment(env);
  std::vector<char*> argv = Pointers(argv_text), envp = Pointers(env_text);
  ChildResult result;
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and buffered output copied from the test process. The caller
    // sees status 127, the same as when execve fails.
    if (in < 0 || o < 0 || e < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // Its own process group, so that a kill reaches what it started.
    setpgid(0, 0);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int raw = 0;
  if (WaitBounded(pid, bound_seconds, raw)) {
    result.exited = WIFEXITED(raw);
    // A child ended by a signal counts as not exited and keeps status -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  } else {
    kill(-pid, SIGKILL);
    // The group does not exist until the child has run setpgid, so the child is also signalled by
    // its own id.
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
  }
  result.out = Slurp(out_file);
  result.err = Slurp(err_file);
  return result;
}

std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::stringstream s(dirs + ":/usr/bin");
  std::string dir;
  while (std::getline(s, dir, ':')) {
    // An empty PATH entry would mean the current directory; it is skipped.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

XServer::~XServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int raw = 0;
  if (!WaitBounded(pid_, 10, raw)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &raw, 0);
  }
}

bool XServer::Start(const std::string& xvfb, int bound_seconds, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // Xvfb gets the number of the pipe's write end as text. The descriptor stays open across exec
  // because pipe sets no close-on-exec flag.
  const std::string fd_text = std::to_string(fds[1]);
  std::vector<std::string> argv_text = {xvfb, "-displayfd", fd_text, "-nolisten", "tcp",
                                        "-screen", "0", "1280x1024x24"};
  std::vector<char*> argv = Pointers(argv_text);
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(xvfb.c_str(), argv.data());
    _exit(127);
  }
  // Recorded before the wait, so the destructor also stops a server that never names its display.
  pid_ = pid;
  // With this copy left open, read would not report end of file when Xvfb dies early.
  close(fds[1]);
  // Xvfb writes the display number and a newline once it accepts clients.
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(bound_seconds);
  while (got.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    // The time left is worked out anew on each pass, so interrupted polls and partial reads share
    // one total bound.
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  const size_t nl = got.find('\n');
  if (nl == std::string::npos || nl == 0) {
    error = "Xvfb did not name a display within " + std::to_string(bound_seconds) + " s";
    return false;
  }
  // "7\n" becomes ":7".
  display_ = ":" + got.substr(0, nl);
  return true;
}
