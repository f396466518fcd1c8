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

// Writes `text` to a new file in folder `dir` (named by the process and a
// counter, so tests running side by side never share one) and returns its
// path; the caller removes it.
std::string WriteInputFile(const std::string& dir, const std::string& text);

// Runs `command` through the shell with its standard error joined to its
// output; gives the output without the line feeds at its end, and the exit
// status in `status` (-1 when it did not exit normally).
std::string ShellOutput(const std::string& command, int& status);

}  // namespace testenv
