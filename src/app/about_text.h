#pragma once
// The About box's content without widgets: the program's name and version,
// where the value library's lists come from and under which licences, and
// the notes on the libraries the program is built on.

#include <string>
#include <vector>

namespace app_text {
inline constexpr char kProgramName[] = "QOR Data Veldra";
}  // namespace app_text

// One source of the value library's lists (as data/README.md lists them).
struct DataSourceNote {
  std::string data;     // what the list holds
  std::string source;   // where it comes from
  std::string version;  // the version used ("—" when none)
  std::string licence;  // the licence of the data
};

// Every source of the value library, in the README's order.
const std::vector<DataSourceNote>& ValueLibrarySources();

// "Version 0.1.0" (the build's version, CLog::Version).
std::string AboutVersionLine();

// The About box's text as HTML: the name, the version, a short line on what
// the program does, the value library's sources with their licences, and
// the folder of their licence texts (`licence_folder`, LicenceFolder of
// library/library_file.h), and the notes on Qt (`qt_version`, the Qt the
// program runs on) and SQLite (the library it runs on). Every text is escaped.
std::string AboutHtml(const std::string& qt_version, const std::string& licence_folder);
