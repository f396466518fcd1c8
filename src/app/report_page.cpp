/*
 * Turns a report file into what a report page can display, and passes failures to the user as
 * message boxes. A refresh first settles the path, writing the project report on the spot for kind
 * 2, then compares the file's stat data with the view, and only for a different file reads it and
 * sorts it into HTML or table form. The result is assembled in a separate view and moved to the
 * caller at the end, so the earlier exits leave the displayed content alone.
 */
#include "app/report_page.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/app_model.h"
#include "app/project_report_command.h"
#include "common/log.h"
#include "common/ui_services.h"
#include "reports/report_writer.h"

namespace {

// Reads at most `limit` bytes of `path` into `out`. False with `error`.
bool ReadHead(const std::string& path, uint64_t limit, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  out.assign(static_cast<size_t>(limit), '\0');
  in.read(out.data(), static_cast<std::streamsize>(limit));
  if (in.bad()) {
    error = "read error";
    return false;
  }
  // Reaching the end early sets eofbit and failbit but not badbit, so a file shorter than `limit`
  // is accepted; the zero padding beyond the bytes read is dropped here.
  out.resize(static_cast<size_t>(in.gcount()));
  return true;
}

// An HTML report starts with markup; a tab-separated one with "Row" or a
// row number (or is empty).
bool LooksLikeHtml(const std::string& text) {
  size_t i = 0;
  // Skips a UTF-8 byte order mark, which isspace would not count as blank. Empty or all-blank text
  // fails the final test and so becomes a table.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  return i < text.size() && text[i] == '<';
}

// The beginning of a large HTML report: cut after its last complete table
// (else after its last tag), so no row is shown half.
std::string HtmlBeginning(std::string head) {
  // The lowercase copy lets "</TABLE>" match too; it has the same length as `head`, so a position
  // found in it is valid in both.
  std::string lower(head.size(), '\0');
  std::transform(head.begin(), head.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  size_t cut = lower.rfind("</table>");
  if (cut != std::string::npos) {
    // Steps over the 8 characters of the closing tag: in "<p>a</TABLE><tr><td" the tag starts at
    // 4, so the cut is at 12 and the unfinished row goes.
    cut += 8;
  } else {
    cut = head.rfind('>');
    // Without any '>' nothing is kept.
    cut = cut == std::string::npos ? 0 : cut + 1;
  }
  head.resize(cut);
  return head;
}

// The first `lines` lines of `text`.
std::string FirstLines(std::string text, size_t lines) {
  // `at` is the start of the next line, so the newline of the last kept line stays: "a\nb\nc" with
  // 2 lines gives at = 4 and "a\nb\n". Text with fewer newlines is returned whole.
  size_t at = 0;
  for (size_t n = 0; n < lines; ++n) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return text;
    at = end + 1;
  }
  text.resize(at);
  return text;
}

}  // namespace

std::string ReportAnchor(const std::string& href) {
  // A bare "#" names no anchor and also gives "".
  if (href.size() < 2 || href[0] != '#') return "";
  return href.substr(1);
}

std::string ReportView::Notice() const {
  if (!beginningOnly) return "";
  char text[320];
  std::snprintf(text, sizeof text,
                "This report is %.1f MB, too large to show here whole: the page shows its "
                "beginning only (%s). Open the whole report in the desktop's application with "
                "the button.",
                static_cast<double>(fileSize) / (1024.0 * 1024.0),
                form == Form::kTable ? "its first lines" : "its title, properties and summary");
  return text;
}

ReportPageModel::ReportPageModel(AppModel& model, int kind)
    : model_(model), kind_(kind >= 0 && kind <= 2 ? kind : 0) {}

const char* ReportPageModel::Title() const {
  switch (kind_) {
    case 1: return app_text::kClearReportTitle;
    case 2: return app_text::kProjectReportPageTitle;
    default: return app_text::kVerifyReportTitle;
  }
}

const char* ReportPageModel::HelpTopic() const { return kind_ == 2 ? "index.html" : "view.html"; }

bool ReportPageModel::ChooseFile(std::string& path) {
  if (kind_ != 2) {
    // An empty path still counts as success here; Refresh turns it into the missing-report
    // message.
    path = kind_ == 0 ? model_.properties.GetVerifyReport(1) : model_.properties.GetClearReport(1);
    return true;
  }
  // The report of the rules as the pages show them.
  model_.CommitLists();
  std::string error;
  // An empty path means no file could be made: writing is skipped and `error` goes into the
  // message below.
  path = folder_.FreshFile(kProjectReportName, error);
  ReportWriter writer;
  if (!path.empty()) {
    if (model_.Connected()) writer.SetConnection(model_.Connection().ConInfo());
    if (writer.WriteProjectReport(path, model_.rules, model_.properties) == ReportStatus::kWritten)
      return true;
    error = writer.LastError();
  }
  const std::string text = app_text::kProjectReportFailed +
                           (path.empty() ? std::string(kProjectReportName) : path) +
                           (error.empty() ? "" : ":\n" + error);
  theLog.Bug(text.c_str(), "ReportPage::Activate", "veldra", __LINE__);
  model_.Ui().Message(text, "Error", MsgIcon::kError, MsgButtons::kOk);
  return false;
}

bool ReportPageModel::Refresh(ReportView& view) {
  std::string path;
  if (!ChooseFile(path)) return false;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    model_.Ui().Message(app_text::kReportMissing, path, MsgIcon::kError, MsgButtons::kOk);
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const int64_t modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                             static_cast<int64_t>(st.st_mtim.tv_nsec);
  // The kNothing test keeps a view that has never been filled from passing as current.
  if (view.form != ReportView::Form::kNothing && view.path == path && view.fileSize == size &&
      view.inode == static_cast<uint64_t>(st.st_ino) && view.modifiedNs == modifiedNs) {
    // Rendering a large report takes seconds: not again for the same file.
    view.reloaded = false;
    return true;
  }
  // A file of exactly 20971520 bytes is still shown whole.
  const bool beginningOnly = size > kMaxShownBytes;
  std::string error;
  std::string text;
  // `error` alone signals failure, so ReadHead's result is not needed.
  if (!S_ISREG(st.st_mode))
    error = "not a file";
  else
    ReadHead(path, beginningOnly ? kHeadBytes : size, text, error);
  if (!error.empty()) {
    model_.Ui().Message(app_text::kReportUnreadable + path + ":\n" + error, "Error",
                        MsgIcon::kError, MsgButtons::kOk);
    return false;
  }
  ReportView next;
  next.path = path;
  next.fileSize = size;
  next.inode = static_cast<uint64_t>(st.st_ino);
  next.modifiedNs = modifiedNs;
  next.reloaded = true;
  next.beginningOnly = beginningOnly;
  if (LooksLikeHtml(text)) {
    next.form = ReportView::Form::kHtml;
    // Of the up to 4 MB read, HTML keeps at most the first 524288 bytes before the cut; the table
    // branch can draw its lines from all of it.
    if (next.beginningOnly) text = HtmlBeginning(text.substr(0, kSummaryBytes));
    next.html = std::move(text);
  } else {
    next.form = ReportView::Form::kTable;
    if (next.beginningOnly) text = FirstLines(std::move(text), kSummaryLines);
    next.table.Parse(std::move(text));
  }
  view = std::move(next);
  return true;
}

bool ReportPageModel::OpenWhole(const ReportView& view) {
  // An empty path goes straight to the message without starting an application.
  if (!view.path.empty() && model_.Ui().OpenWithDefaultApp(view.path)) return true;
  model_.Ui().Message(app_text::kReportNotOpened + view.path, "Error", MsgIcon::kError,
                      MsgButtons::kOk);
  return false;
}
