/*
 * Builds a throwaway folder tree under the system's temporary directory, points the process's XDG
 * variables into it, then writes two project files and generates a database there. Make stops at
 * the first step that fails and leaves the cleaning up to the destructor, which removes whatever
 * exists by then.
 */
#include "gui/gallery/demo_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "demo_data.h"

namespace {

// Closing before the test flushes the buffer, so a write that fails late, as on a full disk, gives
// false just like a failed open.
bool WriteText(const std::string& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

DemoFolder::~DemoFolder() {
  // Empty until mkdtemp has succeeded, so a failed Make never leads to removing a folder it did
  // not create.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool DemoFolder::Make(std::string& error) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "veldra-gallery-XXXXXX").string();
  // mkdtemp replaces the six X's in place, hence the writable data(); afterwards pattern is the
  // real folder name.
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary folder in " + pattern;
    return false;
  }
  path_ = pattern;
  for (const char* sub : {"/out", "/config", "/state", "/runtime"}) {
    // create_directories also returns false for a folder that already exists, so only a set ec
    // counts as failure.
    if (!std::filesystem::create_directories(path_ + sub, ec) && ec) {
      error = "cannot make " + path_ + sub + ": " + ec.message();
      return false;
    }
  }
  setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
  setenv("XDG_STATE_HOME", (path_ + "/state").c_str(), 1);
  // Qt wants its runtime folder private to the user.
  std::filesystem::permissions(path_ + "/runtime", std::filesystem::perms::owner_all, ec);
  setenv("XDG_RUNTIME_DIR", (path_ + "/runtime").c_str(), 1);
  if (!WriteText(VerifyProject(), kVerifyDemoProject) || !WriteText(CleanProject(), kCleanDemoProject)) {
    error = "cannot write the demo projects into " + path_;
    return false;
  }
  FaultTally tally;
  // The demo generator's own default seed and sizes: the pictures show the
  // data the README describes.
  if (!WriteDemoDatabase(Database(), 7, DemoSizes{}, tally, error)) {
    error = "cannot make the demo database: " + error;
    return false;
  }
  return true;
}
