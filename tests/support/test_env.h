#pragma once
// The environment every test program runs in. Before main, the test support
// points HOME-like folders (XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR)
// at a private folder under the build tree, selects Qt's offscreen platform
// and points ODBCSYSINI at the PostgreSQL fixture's driver list, so that no
// test touches the user's own settings, log or display.

#include <string>

namespace testenv {

// The source tree's root (to find fixtures under tests/).
std::string SourceDir();

// The build tree's root.
std::string BinaryDir();

// The text of a file that a server fixture wrote (a connection string, a
// port), without the line ends at its end; "" when there is no such file.
std::string FixtureText(const std::string& path);

}  // namespace testenv
