// The formula tester veldra-eval, run as users and other programs run it.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_env.h"

// POSIX leaves this declaration to the program. It hands the test's own environment on to the
// tool.
extern char** environ;

namespace {

// The status stays -1 when a pipe or the spawn fails or a signal ends the tool, so it matches no
// expected exit code.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads until the end of the pipe or an error. The end comes only when every write end is closed,
// so RunTool closes its own two before calling this.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Starts the tool without a shell, so quotes, blanks and @ in a formula reach it unchanged.
ToolRun RunTool(const std::vector<std::string>& args) {
  const std::string tool = testenv::BinaryDir() + "/bin/veldra-eval";
  // posix_spawn wants char* but does not change the strings, hence the casts. The pointers borrow
  // from tool and args, which outlive the call, and the list must end with a null.
  std::vector<char*> argv = {const_cast<char*>(tool.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2], err[2];
  ToolRun run;
  if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid = 0;
  // Returns an error number instead of setting errno; only after 0 is there a child to read from
  // and wait for.
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned == 0) {
    run.out = ReadAll(out[0]);  // the outputs are small: reading one after the other cannot block
    run.err = ReadAll(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(out[0]);
  ::close(err[0]);
  return run;
}

// A formula error is printed to standard output after the result and leaves the exit status at 0.
// The mask decides what + 1 adds: a day turns 28.02.2007 into 01.03.2007, a second turns 23:59:59
// into 00:00:00.
TEST(EvalToolTest, PrintsResultAndError) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--date-format", "DD.MM.YYYY", "@'Hired' + 1", "Hired:date=28.02.2007"}, "01.03.2007\n"},
      {{"--date-format", "HH:MM:SS", "@'T' + 1", "T:timestamp=23:59:59"}, "00:00:00\n"},
      {{"2 + 3 * 4"}, "14\n"},
      {{"@'A' * @'B'", "A=6", "B=7"}, "42\n"},
      {{"@'A'", "A='x=y'"}, "x=y\n"},                  // the value is all after the first "="
      {{"@'A:b' + 1", "A:b=2"}, "3\n"},                // other suffixes stay in the name
      {{"@'D'", "D:date=28.02.2007"}, "28.02\n"},      // no date format: read as a literal
      {{"@'X'", "X=1", "X=2"}, "1\n"},                 // the first column of a name
      {{""}, "0\n"},
      {{"(1"}, "1\nerror 80: Expression: factor error: expect ')'\n"},
      {{"@"}, "0\nerror 81: Expression: Factor error: expect value instead of '@'\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "") << c.args[0];
  }
}

// The four lines have no arguments, an option without its mask, no formula, and a column without
// "=". Status 2 sets them apart from formula errors, and the usage goes to standard error.
TEST(EvalToolTest, WrongCommandLinesShowTheUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--date-format"}, {"--date-format", "DD.MM.YYYY"}, {"1", "NOEQUALS"}}) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: veldra-eval [--date-format MASK] FORMULA"), std::string::npos);
  }
}

}  // namespace
