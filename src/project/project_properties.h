#pragma once
// ProjectProperties: the data of the project properties page: the project's
// description and author, and for each kind of run the format and file name
// of its execution report. Saved in the project file's section "General";
// the window's page shows and edits this object.
//
// Formats are report format codes: 0 HTML, 1 Excel, 2 Text. A window shows a
// format in a list of those three entries, so outside console mode a loaded
// code outside 0..2 cannot be shown and leaves the format as it was; a
// console run uses the code as loaded.
//
// Not thread-safe.

#include <cstdint>
#include <string>

class CSysReg;

struct ProjectProperties {
  std::string author;        // key "Author"
  std::string description;   // key "Note"
  std::string verifyReport;  // key "VerifyReport"; may hold $DATE$ and $TIME$
  std::string clearReport;   // key "ClearReport"
  int32_t verifyFormat = 0;  // key "Format1"
  int32_t clearFormat = 0;   // key "Format2"
  // How many records of one rule an HTML execution report lists at most
  // (the summary counts them all; the tab-separated forms list every
  // record); 0 lists all. Key "MaxReportRows"; missing or negative: 1000.
  int32_t maxReportRows = kDefaultMaxReportRows;
  static constexpr int32_t kDefaultMaxReportRows = 1000;
  // The expanded file of the last report a run of all rules of that kind
  // wrote in this program run; never saved.
  std::string lastVerifyReport;
  std::string lastClearReport;

  // Reads the seven keys from the store's current section (chosen by the
  // caller); missing keys give "", 0 and (MaxReportRows) 1000.
  // `console_mode` as above.
  void Load(const CSysReg& store, bool console_mode);

  // Writes Format1, Format2, Author, Note, VerifyReport, ClearReport,
  // MaxReportRows, in that order, into the store's current section.
  void Save(CSysReg& store) const;

  // The report file (last == 0) or the last written report (last != 0).
  const std::string& GetVerifyReport(int last) const { return last ? lastVerifyReport : verifyReport; }
  const std::string& GetClearReport(int last) const { return last ? lastClearReport : clearReport; }
  int32_t GetVerifyFormat() const { return verifyFormat; }
  int32_t GetClearFormat() const { return clearFormat; }
  void SetLastVerifyReport(const std::string& path) { lastVerifyReport = path; }
  void SetLastClearReport(const std::string& path) { lastClearReport = path; }

  // Equality of the seven saved values (not the last reports).
  bool SameSaved(const ProjectProperties& o) const {
    return author == o.author && description == o.description && verifyReport == o.verifyReport &&
           clearReport == o.clearReport && verifyFormat == o.verifyFormat &&
           clearFormat == o.clearFormat && maxReportRows == o.maxReportRows;
  }
};

// Number of report formats a window offers ("HTML", "Excel", "Text").
constexpr int32_t kReportFormatCount = 3;
