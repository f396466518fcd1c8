#include "support/test_env.h"

#include <unistd.h>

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
    std::error_code ec;
    for (const char* sub : {"/config", "/state", "/runtime"})
      std::filesystem::create_directories(home + sub, ec);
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
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace testenv
