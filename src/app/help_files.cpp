/*
 * Turns the program's folder into the help folder and a topic name into a page file there.
 * HelpFolder only computes a path; FindHelpTopic looks at the disk and returns either a path or an
 * error, stopping at the first check that fails.
 */
#include "app/help_files.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace help {

const std::vector<std::string>& Topics() {
  static const std::vector<std::string> kTopics = {
      "index.html", "rules.html", "veldra.html", "logs.html",  "settings.html", "log.html",
      "runsql.html", "prprops.html", "view.html", "exec.html", "selpk.html",
  };
  return kTopics;
}

}  // namespace help

std::string HelpFolder(const std::string& program_folder) {
  // Normalised as text, without following symbolic links: /opt/app/bin becomes
  // /opt/app/share/veldra/help.
  fs::path p = fs::path(program_folder) / ".." / "share" / "veldra" / "help";
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

HelpTopicFile FindHelpTopic(const std::string& folder, const std::string& topic) {
  HelpTopicFile out;
  // "rules.html#top" is looked up as rules.html, while "#top" alone leaves an empty name and is
  // refused below.
  const std::string name = topic.substr(0, topic.find('#'));
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    out.error = "\"" + topic + "\" is not the name of a help topic.";
    return out;
  }
  // With an error code the checks return false instead of throwing, so an unreadable folder also
  // ends in a message.
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    out.error = "The help pages were not found: the folder " + folder +
                " does not exist. The program's installation may be incomplete.";
    return out;
  }
  const fs::path file = fs::path(folder) / name;
  if (!fs::is_regular_file(file, ec)) {
    out.error = "The help topic \"" + name + "\" was not found in " + folder + ".";
    return out;
  }
  out.path = file.string();
  return out;
}
