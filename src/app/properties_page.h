#pragma once
// PropertiesPageModel: the project properties page without widgets. The
// page shows and edits AppModel::properties: the project's description and
// author, for each kind of run (0 verification, 1 cleaning) the format and
// the file of its execution report, and how many records of one rule an
// HTML verification report lists.
//
// Every edit goes into the properties at once, so a run, a save or the
// project report reads what the page shows without a commit step. The
// modified flag follows real changes only: a control set to the value the
// properties already hold (the page showing a project just loaded) changes
// nothing; a changed text or a changed format marks the project modified
// and updates the window's title.
//
// The "..." button of a report file asks for the file through UiServices
// with the filter and default extension of the format selected at that
// moment (not the one saved).
//
// Not thread-safe; everything runs on the window's thread.

#include <cstdint>
#include <functional>
#include <string>

class AppModel;

namespace properties_text {
inline constexpr char kCaption[] = "     Project Properties";
inline constexpr char kHelpTopic[] = "prprops.html";
inline constexpr char kDescriptionLabel[] = "&Description :";
inline constexpr char kAuthorLabel[] = "&Author :";
inline constexpr char kVerificationHeading[] = "Verification Report";
inline constexpr char kCleaningHeading[] = "Cleaning Report";
inline constexpr char kVerifyFormatLabel[] = "&Report Format :";
inline constexpr char kVerifyFileLabel[] = "Report &File :";
inline constexpr char kClearFormatLabel[] = "R&eport Format :";
inline constexpr char kClearFileLabel[] = "Report Fi&le :";
inline constexpr char kChooseFile[] = "...";
inline constexpr char kMaxReportRowsLabel[] = "Records per rule in HTML reports (0 = all):";
// The largest value of the records-per-rule box.
inline constexpr int32_t kMaxReportRowsLimit = 100000000;
inline constexpr char kMacrosNote[] = "$DATE$ and $TIME$ macros can be used in the file names.";
inline constexpr char kVerifyDialogTitle[] = "Save Verification Report to";
inline constexpr char kClearDialogTitle[] = "Save Clearing Report to";
// The entries of both format lists, by format code.
inline constexpr const char* kFormatNames[] = {"HTML", "Excel", "Text"};
}  // namespace properties_text

// The save dialog of a report format: its filter in the bar-separated form
// ("Name|pattern|...||", FileFilter in app_model.h converts it) and its
// default extension. Codes other than 0 and 1 get the text file's: the
// report writer writes tab-separated lines for every code but 0.
struct ReportFileKind {
  const char* filter;
  const char* extension;
};
ReportFileKind ReportFileKindOf(int32_t format);

// The texts of the page that a person edits.
enum class PropertyText { kDescription, kAuthor, kVerifyReport, kClearReport };

class PropertiesPageModel {
 public:
  // `model` is borrowed and must outlive this object.
  explicit PropertiesPageModel(AppModel& model);
  ~PropertiesPageModel();
  PropertiesPageModel(const PropertiesPageModel&) = delete;
  PropertiesPageModel& operator=(const PropertiesPageModel&) = delete;

  // Called after a load or New Project replaced the project, so that the
  // page shows the properties anew (New Project keeps them as they were).
  // One listener; empty for none.
  void SetReplacedListener(std::function<void()> listener) { replaced_ = std::move(listener); }

  const std::string& Text(PropertyText which) const;
  // Stores `text`. True, and the project marked modified, when it differs
  // from what the properties held.
  bool SetText(PropertyText which, const std::string& text);

  // The report format of `kind` (0 verification, 1 cleaning).
  int32_t Format(int kind) const;
  // The entry of the format list to select: the format, or -1 when it is
  // no entry of the list (a window never loads such a code; the list then
  // keeps its selection).
  int FormatEntry(int kind) const;
  // Stores `format` (a list entry, 0..2; anything else is ignored and
  // answers false). True, and the project marked modified, when it changed.
  bool SetFormat(int kind, int32_t format);

  // How many records of one rule an HTML verification report lists (0 all).
  int32_t MaxReportRows() const;
  // Stores `rows` (0..kMaxReportRowsLimit; anything else is ignored and
  // answers false). True, and the project marked modified, when it changed.
  bool SetMaxReportRows(int32_t rows);

  // The save dialog's title for `kind`.
  static const char* DialogTitle(int kind);
  // The folder the save dialog opens in: that of the report file now
  // named (relative names are taken against the project's folder, as the
  // runs take them) when it exists, else the project's folder, else "".
  std::string DialogFolder(int kind) const;
  // The "..." button: the save dialog with the title of `kind`, the filter
  // and extension of the format selected now, no file name, opened in
  // DialogFolder. True when a file was chosen: it becomes the report file
  // (SetText).
  bool ChooseReportFile(int kind);

 private:
  AppModel& model_;
  int listener_id_ = 0;
  std::function<void()> replaced_;
};
