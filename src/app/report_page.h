#pragma once
// ReportPageModel: what one of the window's three report pages shows, and
// the work behind it, without widgets. Its kind decides the file:
//   0 "    Data Verification Report": the last verification report a run of
//     all verification rules wrote in this program run;
//   1 "    Data Clearing Report": the same for the cleaning rules;
//   2 "    Project Report": the project report, written afresh (both rule
//     lists committed first) at every Refresh into the model's private
//     temporary folder (private_temp_folder.h), never to a name in the
//     shared temporary folder.
//
// Refresh reads the file into a ReportView: an HTML report as its text, a
// tab-separated one ("Excel", "Text") as a table. Which one it is, is told
// by the content, not the name: a file that starts (after blanks) with "<"
// is HTML. A file above kMaxShownBytes is not shown whole: the view holds
// its beginning only (the first kSummaryBytes of an HTML report, cut after
// its last complete table, which keeps the title, the properties and the
// summary the report opens with; the first kSummaryLines lines of a
// tab-separated one), and OpenWhole opens the file with the desktop's
// default application.
//
// Errors go to the person through the model's UiServices: no report yet (or
// a file that is gone) shows kReportMissing with the file name as caption
// and the error icon; a project report that cannot be written, or a file
// that cannot be read, shows the reason. In each case Refresh returns false
// and the view keeps what it showed.
//
// Borrows the model, which must outlive it. Not thread-safe.

#include <cstdint>
#include <memory>
#include <string>

#include "app/private_temp_folder.h"
#include "app/tab_report_table.h"

class AppModel;

namespace app_text {
inline constexpr char kVerifyReportTitle[] = "    Data Verification Report";
inline constexpr char kClearReportTitle[] = "    Data Clearing Report";
inline constexpr char kProjectReportPageTitle[] = "    Project Report";
inline constexpr char kReportMissing[] =
    "The report file is not specified or not created yet.\n"
    "Open \"Project Properties\" page for details.";
inline constexpr char kReportUnreadable[] = "The report could not be read: ";
inline constexpr char kReportNotOpened[] =
    "The report could not be opened with the desktop's application: ";
inline constexpr char kOpenWholeReport[] = "Open the Whole Report";
inline constexpr char kNoRecords[] =
    "The report lists no records: the run found nothing to report.";
inline constexpr char kLinkNotFollowed[] =
    "This link leads out of the report and is not followed here: ";
}  // namespace app_text

// What a report page shows.
struct ReportView {
  enum class Form { kNothing, kHtml, kTable };
  Form form = Form::kNothing;
  std::string path;         // the file shown
  uint64_t fileSize = 0;    // its size in bytes
  bool beginningOnly = false;  // too large: only its beginning is shown
  std::string html;         // kHtml: the document, or its beginning
  TabReportTable table;     // kTable: the lines, or the first ones
  // False when the last Refresh found the file shown unchanged and left the
  // view as it was (nothing to show anew); true when it read the file.
  bool reloaded = false;
  // What tells a file rewritten since from the one shown: each report write
  // makes a new file (a new inode) and stamps its time.
  uint64_t inode = 0;
  int64_t modifiedNs = 0;

  // The note above a report shown in part ("This report is 24.3 MB, ...");
  // "" when the whole report is shown.
  std::string Notice() const;
};

// Where a link in a shown report leads: the anchor name for a link inside
// the report ("#rule-3" gives "rule-3"), "" for any other link (a file, a
// script, a web address, a relative path), which the page does not follow.
std::string ReportAnchor(const std::string& href);

class ReportPageModel {
 public:
  static constexpr uint64_t kMaxShownBytes = 20u * 1024u * 1024u;
  static constexpr size_t kSummaryBytes = 512u * 1024u;
  static constexpr size_t kSummaryLines = 1000;
  // How much of a large file is read for its beginning.
  static constexpr uint64_t kHeadBytes = 4u * 1024u * 1024u;
  // The project report's file name in the private folder.
  static constexpr char kProjectReportName[] = "project-report.html";

  // `kind` 0, 1 or 2 (above); another value is taken as 0.
  ReportPageModel(AppModel& model, int kind);

  int Kind() const { return kind_; }
  const char* Title() const;
  // The help topic of the page: "view.html", or "index.html" for kind 2.
  const char* HelpTopic() const;

  // Looks the file up again (kind 2: writes it first) and reads it into
  // `view`; when `view` already shows that file as it is now, it is not
  // read again (view.reloaded false). False, after the message, when there
  // is nothing to show; `view` is then left as it was.
  bool Refresh(ReportView& view);

  // Opens the report of `view` with the desktop's default application;
  // false, after a message naming it, when that could not be started.
  bool OpenWhole(const ReportView& view);

  // The private folder of the project report (kind 2); "" until written.
  const std::string& PrivateFolder() const { return folder_.Path(); }

 private:
  // The file to show, "" when none; kind 2 writes it. False after a message
  // when the project report could not be written.
  bool ChooseFile(std::string& path);

  AppModel& model_;
  int kind_;
  PrivateTempFolder folder_;
};
