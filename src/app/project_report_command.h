#pragma once
// The Tools menu's "Save Project Report to...": asks for an HTML file and
// writes the project report of the project's rules and properties. Both
// rule lists are committed into the collection first, so the report holds
// what the pages show, edits not yet committed included.

#include <string>

class AppModel;

namespace app_text {
inline constexpr char kProjectReportFilter[] =
    "HTML documents (*.html)|*.html|All Files (*.*)|*.*||";
inline constexpr char kProjectReportTitle[] = "Save Project Report to";
inline constexpr char kProjectReportFailed[] = "The project report could not be written to ";
}  // namespace app_text

// What became of the command.
enum class ProjectReportResult { kWritten, kCancelled, kFailed };

// Asks through the model's UiServices for the file (default extension
// "html"), commits both rule lists, then writes it. A file that could not be
// written shows "The project report could not be written to FILE:" with the
// system's reason on the next line ("Error", error icon), and is logged.
// `written` receives the file's path when it was written.
ProjectReportResult SaveProjectReportCommand(AppModel& model, std::string* written = nullptr);
