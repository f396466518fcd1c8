#pragma once
// Where the help pages are. The pages lie in share/veldra/help/ beside the
// program's bin/ folder: in the build tree (build/bin/veldra and
// build/share/veldra/help/) and in an installation (PREFIX/bin/veldra and
// PREFIX/share/veldra/help/) alike.

#include <string>
#include <vector>

namespace help {

// Every topic the program opens by name (a page's F1, the Help menu's
// Index…, the dialogs' Help buttons).
const std::vector<std::string>& Topics();

// The contents page.
inline constexpr char kIndexTopic[] = "index.html";

}  // namespace help

// The help folder of a program whose executable lies in `program_folder`
// (ProgramFolder()): `program_folder`/../share/veldra/help, normalised,
// without a trailing slash. The folder need not exist.
std::string HelpFolder(const std::string& program_folder);

// A topic's file, or why there is none.
struct HelpTopicFile {
  std::string path;   // the page's absolute path when found
  std::string error;  // "" when found; else a message naming the topic and the folder
  bool found() const { return error.empty(); }
};

// The file of `topic` (a file name such as "rules.html", optionally with a
// "#anchor", which is ignored) in `folder`. A topic that is not a plain file
// name (empty, with a "/" or ".."), a missing folder and a missing page each
// give their own message.
HelpTopicFile FindHelpTopic(const std::string& folder, const std::string& topic);
