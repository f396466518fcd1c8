#include "app/program_support.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/test_env.h"

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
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

