/*
 * Checks the HTML project report, which lists the project's properties, then its verification
 * rules, then its cleaning rules. Each test passes a RuleCollection and ProjectProperties to
 * WriteProjectReport and compares the file with text built by Row and HeaderRow, or searches it
 * for fragments. The connection comes from SetConnection on the writer, not from the connected
 * sessions. Records and format set on the same writer must neither affect the report nor be lost.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/log.h"
#include "project/project_properties.h"
#include "project/rule_collection.h"
#include "reports/connected_sessions.h"
#include "reports/report_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kTable =
    "<table border=1 cellpadding=3 cellspacing=0 width=\"100%\" bordercolorlight=\"#000000\" "
    "style=\"border-collapse: collapse\" bordercolor=\"#111111\">\n";

// The report with its creation time (18-Dec-2026 12:11, without seconds)
// replaced by "TIME"; "" when the time is missing or malformed.
std::string Normalized(std::string html) {
  const std::string label = "<td width=40%>Report Created</td><td>";
  const size_t at = html.find(label);
  if (at == std::string::npos) return "";
  const size_t start = at + label.size();
  // The closing tag is part of the form, so a time with seconds is refused: after 12:11 the check
  // wants "<", not ":".
  const std::string form = "00-Aaa-0000 00:00</td>";
  for (size_t i = 0; i < form.size(); ++i) {
    const char f = form[i];
    // Reading past the end of the file yields '\0', which no character of the form accepts.
    const char c = start + i < html.size() ? html[start + i] : '\0';
    const bool ok = f == '0'   ? (c >= '0' && c <= '9')
                    : f == 'A' ? (c >= 'A' && c <= 'Z')
                    : f == 'a' ? (c >= 'a' && c <= 'z')
                               : c == f;
    if (!ok) return "";
  }
  // The 5 is the length of "</td>", which stays in the text; the 17 characters of the time are
  // replaced.
  return html.replace(start, form.size() - 5, "TIME");
}

// Label and value go in as they are, so callers write expected data in its escaped form, such as
// "Ann &amp; Bob".
std::string Row(const std::string& label, const std::string& value) {
  return "<tr><td width=40%>" + label + "</td><td>" + value + "</td></tr>\n";
}
std::string HeaderRow(const std::string& label, const std::string& value) {
  return "<tr bgcolor=#e6e6e6><td width=40%><b>" + label + "</b></td><td><b>" + value +
         "</b></td></tr>\n";
}

// A kind of 0 gives a verification rule, shown as "T.B is NULL", and 1 a cleaning rule, shown as
// "IF T.A is NULL THEN set to NULL". The action is set for both but appears in the text of the
// cleaning rule alone.
Rule MakeRule(int kind, const std::string& column, const std::string& note) {
  Rule r;
  r.isVeldra = kind;
  r.table = "T";
  r.column = column;
  r.colCheck = kCheckIsNull;
  r.Action = kActSetNull;
  r.note = note;
  return r;
}

TEST(ProjectReportTest, PropertiesThenVerificationThenCleaningRules) {
  TempDir dir;
  ConnectedSessions sessions(dir.File("shop.db"));
  RuleCollection rules;
  // The collection mixes the kinds; each table keeps the order of its kind.
  rules.Append(MakeRule(1, "A", "first cleaning"));
  rules.Append(MakeRule(0, "B", ""));
  rules.Append(MakeRule(0, "C", "second <verification>"));
  Rule hostile = MakeRule(1, "D", "");
  // Comparing with a value puts the value into the rule's text, which checks that this text is
  // escaped as well as the notes.
  hostile.colCheck = kCheckCompareValue;
  hostile.value = "<script>";
  rules.Append(hostile);
  ProjectProperties props;
  props.author = "Ann & Bob";
  props.description = "Shop data";
  // The $DATE$ placeholder must appear in the report literally, not replaced by a date.
  props.verifyReport = "out/v-$DATE$.html";
  ReportWriter w;
  w.SetConnection(sessions.description());
  w.Reset(FormatText);  // the format plays no part: always HTML
  // This record must stay out of the project report and still be stored after the write, as the
  // count at the end checks.
  w.AddRecord(1, "T", "C", "v", "", "r", "", "");
  ASSERT_EQ(w.WriteProjectReport(dir.File("p.html"), rules, props), ReportStatus::kWritten);
  // Append order was A, B, C, D; the report lists B and C, then A and D. An empty rule note
  // becomes &nbsp;, while the empty cleaning report path leaves its cell empty.
  const std::string expected =
      std::string("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n") +
      "<title>Project Report</title>\n</head>\n<body>\n<p align=center><h3>Project "
      "Report</h3></p>" +
      kTable + HeaderRow("Property", "Value") + Row("QOR Data Veldra", CLog::Version(0)) +
      Row("Report Created", "TIME") + Row("Connection", sessions.description()) +
      Row("Author", "Ann &amp; Bob") + Row("Description", "Shop data") +
      Row("Verification Report File", "out/v-$DATE$.html") + Row("Cleaning Report File", "") +
      "</table>\n<p align=center><h3>Verification Rules, 2 items</h3></p>" + kTable +
      HeaderRow("Verification Rule, expected data is", "Description") +
      Row("T.B is NULL", "&nbsp;") + Row("T.C is NULL", "second &lt;verification&gt;") +
      "</table>\n<p align=center><h3>Cleaning Rules, 2 items</h3></p>" + kTable +
      HeaderRow("Cleaning Rule", "Description") +
      Row("IF T.A is NULL THEN set to NULL", "first cleaning") +
      Row("IF T.D = &#39;&lt;script&gt;&#39; THEN set to NULL", "&nbsp;") +
      "</table>\n</body>\n</html>\n";
  EXPECT_EQ(Normalized(ReadFile(dir.File("p.html"))), expected);
  EXPECT_EQ(w.RecordCount(), 1u);
}

TEST(ProjectReportTest, ItemCountsAndOptionalRows) {
  TempDir dir;
  // A connected main session that the writers are not given.
  ConnectedSessions sessions(dir.File("other.db"));
  struct Case {
    int verification, cleaning;
    const char* verifyHeading;
    const char* cleanHeading;
  };
  // The count 1 needs the singular "item", while 0 and 2 take the plural. With 0 the section keeps
  // its heading.
  const Case cases[] = {
      {0, 0, "Verification Rules, 0 items", "Cleaning Rules, 0 items"},
      {1, 1, "Verification Rules, 1 item", "Cleaning Rules, 1 item"},
      {0, 2, "Verification Rules, 0 items", "Cleaning Rules, 2 items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cleanHeading);
    RuleCollection rules;
    for (int i = 0; i < c.verification; ++i) rules.Append(MakeRule(0, "V", "n"));
    for (int i = 0; i < c.cleaning; ++i) rules.Append(MakeRule(1, "C", "n"));
    ReportWriter w;
    ASSERT_EQ(w.WriteProjectReport(dir.File("p.html"), rules, ProjectProperties()),
              ReportStatus::kWritten);
    const std::string html = ReadFile(dir.File("p.html"));
    EXPECT_NE(html.find(std::string("<h3>") + c.verifyHeading + "</h3>"), std::string::npos);
    EXPECT_NE(html.find(std::string("<h3>") + c.cleanHeading + "</h3>"), std::string::npos);
    // One table for the properties and one per kind, each with its header row.
    EXPECT_EQ(Normalized(html).empty(), false);
    size_t tables = 0;
    for (size_t p = html.find("<table"); p != std::string::npos; p = html.find("<table", p + 1))
      ++tables;
    // The count is the same in each case, so a kind without rules still has its table.
    EXPECT_EQ(tables, 3u);
    // Empty author and description leave their rows out; the report file
    // rows stay, with empty values. A writer given no connection names
    // none.
    EXPECT_EQ(html.find("Author"), std::string::npos);
    // The rule tables also have a Description heading, but in bold, where "</b>" follows the word;
    // this search matches the property row's plain cell.
    EXPECT_EQ(html.find(">Description</td>"), std::string::npos);
    EXPECT_NE(html.find(Row("Connection", "")), std::string::npos);
    EXPECT_NE(html.find(Row("Verification Report File", "")), std::string::npos);
    EXPECT_NE(html.find(Row("Cleaning Report File", "")), std::string::npos);
  }
}

TEST(ProjectReportTest, FileThatCannotBeCreatedWritesNothing) {
  TempDir dir;
  // The existing file is in the parent of the missing folder; it must stay unchanged when the
  // write fails.
  WriteFile(dir.File("p.html"), "older");
  ReportWriter w;
  EXPECT_EQ(w.WriteProjectReport(dir.File("missing/p.html"), RuleCollection(), ProjectProperties()),
            ReportStatus::kNotCreated);
  EXPECT_NE(theLog.GetLastRows(1).find("Report file not created"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.File("p.html")), "older");
}

}  // namespace
