/*
 * Starts the veldra binary in three ways and gives back its exit status and output: through the
 * shell and waiting, by fork and exec without waiting, and on a pseudo-terminal. All three point
 * the XDG configuration and state folders into the caller's `home`, so runs that share a home
 * share settings and log. The first two write the files out and err there, which are read back
 * after the process has ended; a started run must therefore be finished before another one uses
 * the same home.
 */
#include "app/program_support.h"

#include <fcntl.h>
#include <pty.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/test_env.h"

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so it closes the string, adds an escaped
  // quote and opens the string again: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Outcome Veldra(const std::vector<std::string>& args, const TempDir& home) {
  std::string cmd = "XDG_CONFIG_HOME=" + ShellQuote(home.File("config")) +
                    " XDG_STATE_HOME=" + ShellQuote(home.File("state")) + " " +
                    ShellQuote(testenv::BinaryDir() + "/bin/veldra");
  for (const std::string& a : args) cmd += " " + ShellQuote(a);
  cmd += " >" + ShellQuote(home.File("out")) + " 2>" + ShellQuote(home.File("err")) + " </dev/null";
  Outcome r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(home.File("out"));
  r.err = ReadFile(home.File("err"));
  return r;
}


int StartVeldra(const std::vector<std::string>& args, const TempDir& home) {
  const std::string program = testenv::BinaryDir() + "/bin/veldra";
  const std::string config = home.File("config"), state = home.File("state");
  const std::string out = home.File("out"), err = home.File("err");
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argv_text, which must not grow or go out of scope before the exec.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  // This covers the parent and also a failed fork, whose -1 goes to the caller; FinishVeldra skips
  // the wait for such an id and leaves the status at -1.
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls until exec.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  const int in = open("/dev/null", O_RDONLY);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || o < 0 || e < 0) _exit(127);
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  execv(program.c_str(), argv.data());
  // Reached only when the exec fails. _exit leaves without flushing the stdio buffers copied from
  // the test process, which would otherwise print their text twice.
  _exit(127);
}

Outcome FinishVeldra(int pid, const TempDir& home) {
  Outcome r;
  int raw = 0;
  if (pid > 0 && waitpid(pid, &raw, 0) == pid)
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(home.File("out"));
  r.err = ReadFile(home.File("err"));
  return r;
}

std::string ErrorLines(const std::string& err) {
  std::string out;
  size_t from = 0;
  while (from < err.size()) {
    size_t end = err.find('\n', from);
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string line = err.substr(from, end - from);
    // rfind from position 0 can match only at the start of the line, so a failure that mentions
    // "cleaning: " further on is kept.
    if (line.rfind("verification: ", 0) != 0 && line.rfind("cleaning: ", 0) != 0) out += line;
    from = end;
  }
  return out;
}

Outcome VeldraOnTerminal(const std::vector<std::string>& args, const TempDir& home) {
  const std::string program = testenv::BinaryDir() + "/bin/veldra";
  const std::string config = home.File("config"), state = home.File("state");
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome r;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return r;
  if (pid == 0) {
    // The child, on the terminal's slave side: only exec from here.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Read until the slave side is closed by the child's end (EIO).
  char buffer[4096];
  // The output is drained before the wait: a child that filled the terminal's buffer would block
  // in its write, and waitpid would then not return.
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      r.out.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(master);
  int raw = 0;
  if (waitpid(pid, &raw, 0) == pid) r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

std::string Sql(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  std::string out;
  sqlite3_exec(
      h, sql.c_str(),
      [](void* p, int, char** v, char**) {
        *static_cast<std::string*>(p) = v[0] ? v[0] : "NULL";
        // Zero asks SQLite for the next row. Each row overwrites the text, which leaves the last
        // one.
        return 0;
      },
      &out, nullptr);
  sqlite3_close(h);
  return out;
}
