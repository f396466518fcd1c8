/*
 * Prepares a private environment for the test process and supplies the file and shell helpers used
 * to talk to the server fixtures. A static object sets the variables during static initialization;
 * its folders carry the process id, which keeps programs running side by side apart. The helpers
 * read fixture files, write input files and collect command output.
 */
#include "support/test_env.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testenv {

std::string SourceDir() { return VELDRA_SOURCE_DIR; }
std::string BinaryDir() { return VELDRA_BINARY_DIR; }

namespace {

void Put(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}

// Runs before main in every test program.
struct Setup {
  Setup() {
    const std::string home = BinaryDir() + "/test-home/" + std::to_string(::getpid());
    // Errors land in ec, because an exception during static initialization would end the program
    // before any test ran.
    std::error_code ec;
    for (const char* sub : {"/config", "/state", "/runtime"})
      std::filesystem::create_directories(home + sub, ec);
    // The XDG rules want the runtime folder open to its owner alone.
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    Put("XDG_CONFIG_HOME", home + "/config");
    Put("XDG_STATE_HOME", home + "/state");
    Put("XDG_RUNTIME_DIR", home + "/runtime");
    Put("QT_QPA_PLATFORM", "offscreen");
    Put("ODBCSYSINI", BinaryDir() + "/pg");
  }
};

const Setup setup;

}  // namespace

std::string FixtureText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  // A missing or empty file inserts nothing, so the result is "".
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string WriteInputFile(const std::string& dir, const std::string& text) {
  static std::atomic<int> counter{0};
  const std::string file =
      dir + "/input-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".sql";
  // The stream closes on return, before the caller uses the path.
  std::ofstream out(file);
  out << text;
  return file;
}

std::string ShellOutput(const std::string& command, int& status) {
  std::string output;
  status = -1;
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    // pclose gives a wait status: on Linux exit code 3 arrives as 768 and is unpacked to 3, while
    // death by a signal gives -1.
    const int raw = ::pclose(p);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

}  // namespace testenv
