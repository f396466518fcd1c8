#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/ui_services.h"
#include "reports/connected_sessions.h"
#include "reports/report_writer.h"
#include "support/temp_dir.h"

namespace {

// The opening tag shared by the property table and each group's table; expected texts must match
// it to the byte, including the line break at the end.
constexpr const char* kTable =
    "<table border=1 cellpadding=3 cellspacing=0 width=\"100%\" bordercolorlight=\"#000000\" "
    "style=\"border-collapse: collapse\" bordercolor=\"#111111\">\n";

// The results table of a verification and of a cleaning report: the same
// attributes and a class that names the value columns for the style sheet.
std::string ResultsTable(const char* kind) {
  std::string t = kTable;
  t.insert(t.size() - 2, std::string(" class=\"") + kind + "\"");
  return t;
}
const std::string kVerificationTable = ResultsTable("verification");
const std::string kCleaningTable = ResultsTable("cleaning");
const std::string kEmpty = "<span class=\"empty\" title=\"empty text\">empty</span>";
// A group of records of no rule: a section that stands for about fifty rows
// until the browser lays it out, a paragraph with its heading.
std::string Group(const std::string& heading) {
  return "<section style=\"contain-intrinsic-size: auto 1110px\">\n<p class=\"group\"><b>" +
         heading + "</b></p>\n";
}

// The report with its creation time replaced by "TIME", after checking the
// time's form (18-Dec-2026 12:11:25), and its style sheet (in the head, one
// block) left out. "" when the time is missing or malformed.
std::string Normalized(std::string html) {
  const size_t style = html.find("<style>\n");
  const size_t styleEnd = html.find("</style>\n");
  if (style == std::string::npos || styleEnd == std::string::npos ||
      styleEnd > html.find("</head>"))
    return "";
  html.erase(style, styleEnd + 9 - style);
  const std::string label = "<td width=40%>Report Created</td><td>";
  const size_t at = html.find(label);
  if (at == std::string::npos) return "";
  const size_t start = at + label.size();
  const std::string time = html.substr(start, 20);
  const std::string form = "00-Aaa-0000 00:00:00";
  for (size_t i = 0; i < form.size(); ++i) {
    const char f = form[i], c = i < time.size() ? time[i] : '\0';
    const bool ok = f == '0'   ? (c >= '0' && c <= '9')
                    : f == 'A' ? (c >= 'A' && c <= 'Z')
                    : f == 'a' ? (c >= 'a' && c <= 'z')
                               : c == f;
    if (!ok) return "";
  }
  return html.replace(start, form.size(), "TIME");
}

// Builds everything up to the first group. The connection goes in unescaped, so callers pass text
// free of HTML special characters. The version is asked from CLog, which keeps the expected text
// right when the version changes. It ends with an open <p>, which a group heading or the closing
// body tag follows.
std::string Head(const std::string& title, const std::string& connection) {
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         "</title>\n</head>\n<body>\n<p align=center><h3>" + title + "</h3></p>" + kTable +
         "<tr bgcolor=#e6e6e6><td width=40%><b>Property</b></td><td><b>Value</b></td></tr>\n"
         "<tr><td width=40%>QOR Data Veldra</td><td>" +
         CLog::Version(0) +
         "</td></tr>\n"
         "<tr><td width=40%>Report Created</td><td>TIME</td></tr>\n"
         "<tr><td width=40%>Connection</td><td>" +
         connection +
         "</td></tr>\n"
         "</table>\n<p>";
}

// Counts occurrences case-sensitively. The search resumes one character after the last hit, so
// overlapping hits would count too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Restores the message pump hook however the test ends.
struct PumpHook {
  // The hook may capture a test's locals by reference, so it must be cleared before they go out of
  // scope. Declare the PumpHook after them, since destruction runs in reverse order.
  explicit PumpHook(std::function<void()> f) { SetPumpMessageHook(std::move(f)); }
  ~PumpHook() { SetPumpMessageHook(nullptr); }
};

// Without the run's rules (SetRules) the records form one group per scan, as
// in the tab-separated form; the header row is the table's head.
TEST(ExecutionReportTest, HtmlVerificationReportGroupsTheRecordsOfEachScan) {
  TempDir dir;
  ReportWriter w;
  w.Reset(FormatHtml);
  ConnectedSessions sessions(dir.File("demo.db"));
  w.SetConnection(sessions.description());
  // A, A under another filter, B, A: four groups, one per scan (a table
  // under one row filter). An empty key values cell stays empty, an empty
  // value is marked as one.
  w.AddRecord(1, "A", "c", "bad", "", "A.c is NULL", "id > 5", "7");
  w.AddRecord(3, "A", "c", "worse", "", "A.c is NULL", "id > 5", "8");
  w.AddRecord(4, "A", "c", "", "", "A.c is empty", "other", "");
  w.AddRecord(2, "B", "d", "NULL", "", "note of B", "", "8");
  w.AddRecord(4294967295u, "A", "e", "x", "", "A.e match '[0-9]'", "", "9");
  ASSERT_EQ(w.WriteExecutionReport(dir.File("r.html"), "ID", 0), ReportStatus::kWritten);

  const std::string header =
      "<thead><tr bgcolor=#e6e6e6><td><b>Row</b></td><td><b>Key: ID</b></td><td><b>Column "
      "Name</b></td><td><b>Wrong Value</b></td><td><b>Applied Rule</b></td></tr>\n</thead>\n"
      "<tbody>\n";
  const std::string end = "</tbody>\n</table>\n</section>\n";
  const std::string expected =
      Head("Execution Report for Verification", sessions.description()) +
      Group("Table 'A' for rows where id &gt; 5") + kVerificationTable +
      header +
      "<tr><td>1</td><td>7</td><td>c</td><td>bad</td><td>A.c is NULL</td></tr>\n"
      "<tr><td>3</td><td>8</td><td>c</td><td>worse</td><td>A.c is NULL</td></tr>\n" +
      end + Group("Table 'A' for rows where other") +
      kVerificationTable + header + "<tr><td>4</td><td></td><td>c</td><td>" + kEmpty +
      "</td><td>A.c is empty</td></tr>\n" + end + Group("Table 'B'") +
      kVerificationTable + header +
      "<tr><td>2</td><td>8</td><td>d</td><td>NULL</td><td>note of B</td></tr>\n" + end +
      Group("Table 'A'") + kVerificationTable + header +
      "<tr><td>4294967295</td><td>9</td><td>e</td><td>x</td><td>A.e match "
      "&#39;[0-9]&#39;</td></tr>\n" +
      end + "</body>\n</html>\n";
  EXPECT_EQ(Normalized(ReadFile(dir.File("r.html"))), expected);
}

TEST(ExecutionReportTest, HtmlCleaningReportHasOldAndNewValueColumns) {
  TempDir dir;
  ReportWriter w;
  w.Reset(FormatHtml);
  ConnectedSessions sessions(dir.File("demo.db"));
  w.SetConnection(sessions.description());
  w.AddRecord(3, "T", "NAME", "Bob ", "", "IF T.NAME contains substring ' ' THEN trim", "", "7");
  ASSERT_EQ(w.WriteExecutionReport(dir.File("r.html"), "", 1), ReportStatus::kWritten);
  const std::string expected =
      Head("Execution Report for Cleaning", sessions.description()) +
      Group("Table 'T'") + kCleaningTable +
      "<thead><tr bgcolor=#e6e6e6><td><b>Row</b></td><td><b>No Primary Key</b></td>"
      "<td><b>Column Name</b></td><td><b>Old Value</b></td><td><b>New Value</b></td>"
      "<td><b>Applied Rule</b></td></tr>\n</thead>\n<tbody>\n"
      "<tr><td>3</td><td>7</td><td>NAME</td><td>Bob<span class=\"ws\" title=\"trailing: 1 "
      "blank\">\u00b7</span></td><td>" +
      kEmpty +
      "</td>"
      "<td>IF T.NAME contains substring &#39; &#39; THEN trim</td></tr>\n"
      "</tbody>\n</table>\n</section>\n</body>\n</html>\n";
  EXPECT_EQ(Normalized(ReadFile(dir.File("r.html"))), expected);
}

TEST(ExecutionReportTest, RunThatReportedNothing) {
  TempDir dir;
  ReportWriter w;
  ConnectedSessions sessions(dir.File("demo.db"));
  w.SetConnection(sessions.description());
  // The connection is set once before the loop, so the HTML round also proves that Reset keeps it.
  // The value 7 checks that an arbitrary format number is handled like the tab-separated ones.
  for (int32_t format : {0, 1, 2, 7}) {
    SCOPED_TRACE(format);
    w.Reset(format);
    const std::string path = dir.File("empty" + std::to_string(format));
    ASSERT_EQ(w.WriteExecutionReport(path, "ID", 0), ReportStatus::kWritten);
    // HTML still has its property table and closing tags when there are no records. The
    // tab-separated formats write their header per group, so without a group the file exists but
    // holds zero bytes.
    if (format == FormatHtml) {
      EXPECT_EQ(
          Normalized(ReadFile(path)),
          Head("Execution Report for Verification", sessions.description()) + "</body>\n</html>\n");
    } else {
      EXPECT_EQ(std::filesystem::file_size(path), 0u);
    }
  }
}

TEST(ExecutionReportTest, TabSeparatedLines) {
  TempDir dir;
  struct Case {
    int32_t cleaning;
    std::string keyColumns;
    std::string expected;
  };
  // Records 1 to 3 share table T and filter w and form one group; record 10 is in table U, so the
  // header line is repeated before it. Neither the table nor the column name gets a field.
  // Verification lines have four fields and cleaning lines five, and "<b>" stays as it is because
  // HTML escaping does not apply here.
  const std::vector<Case> cases = {
      {0, "ID,SUB",
       "Row\tKey: ID,SUB\tWrong Value\tApplied Rule\r\n"
       "1\t7,1\t<b>\tT.C is NULL\r\n"
       "2\t\t\tnote\r\n"
       "3\t8,2\tline\\nbreak\ttab\\there\r\n"
       "Row\tKey: ID,SUB\tWrong Value\tApplied Rule\r\n"
       "10\t9,3\tx\tU rule\r\n"},
      {1, "",
       "Row\tNo Primary Key\tOld Value\tNew Value\tApplied Rule\r\n"
       "1\t7,1\t<b>\tnew\tT.C is NULL\r\n"
       "2\t\t\t\tnote\r\n"
       "3\t8,2\tline\\nbreak\t\ttab\\there\r\n"
       "Row\tNo Primary Key\tOld Value\tNew Value\tApplied Rule\r\n"
       "10\t9,3\tx\t\tU rule\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cleaning);
    // Holds the file from the first format so that the second can be compared with it.
    std::string first;
    for (int32_t format : {FormatExcel, FormatText}) {
      ReportWriter w;
      w.Reset(format);
      // A new value is given in the cleaning case alone, as the verification layout has no field
      // to show it.
      w.AddRecord(1, "T", "C", "<b>", c.cleaning ? "new" : "", "T.C is NULL", "w", "7,1");
      w.AddRecord(2, "T", "C", "", "", "note", "w", "");
      w.AddRecord(3, "T", "C", "line\nbreak", "", "tab\there", "w", "8,2");
      w.AddRecord(10, "U", "C", "x", "", "U rule", "", "9,3");
      const std::string path = dir.File("r" + std::to_string(format));
      ASSERT_EQ(w.WriteExecutionReport(path, c.keyColumns, c.cleaning), ReportStatus::kWritten);
      EXPECT_EQ(ReadFile(path), c.expected);
      if (first.empty()) first = ReadFile(path);
      EXPECT_EQ(ReadFile(path), first);  // "Excel" and "Text" are the same bytes
    }
  }
}

// Each field of a tab-separated line escapes its own tab, CR, LF and
// backslash, so every record stays one line of five (or six) fields; other
// bytes pass as they are.
TEST(ExecutionReportTest, TabSeparatedFieldsEscapeTabsLineBreaksAndBackslashes) {
  TempDir dir;
  struct Case {
    std::string raw, written;
  };
  // Each raw text is paired with its escaped form. The text with a NUL is built with an explicit
  // length of 9, because a plain literal would end at the NUL and lose "byte" and the last byte.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a\tb", "a\\tb"},
      {"a\rb\nc", "a\\rb\\nc"},
      {"\r\n", "\\r\\n"},
      {"C:\\dir\\", "C:\\\\dir\\\\"},
      {"\\t", "\\\\t"},  // a backslash and a t, not a tab: the backslash doubles
      {std::string("nul\0byte\xff", 9), std::string("nul\0byte\xff", 9)},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // The text in every field at once: key columns, key values, value, new
    // value and the rule text (which names the table, column and filter).
    ReportWriter w;
    w.Reset(FormatText);
    // The one-letter prefix keeps each field non-empty even for the empty raw text; otherwise the
    // header would read No Primary Key instead of "Key: k".
    w.SetKeyColumns("k" + c.raw);
    w.AddRecord(4, "T", "C", "v" + c.raw, "n" + c.raw, "r" + c.raw, "", "key" + c.raw);
    const std::string path = dir.File("escaped.txt");
    // The empty key columns argument has no effect, since the record already carries the names set
    // by SetKeyColumns.
    ASSERT_EQ(w.WriteExecutionReport(path, "", 1), ReportStatus::kWritten);
    EXPECT_EQ(ReadFile(path), "Row\tKey: k" + c.written + "\tOld Value\tNew Value\tApplied Rule\r\n" +
                                  "4\tkey" + c.written + "\tv" + c.written + "\tn" + c.written + "\tr" +
                                  c.written + "\r\n");
  }
}

TEST(ExecutionReportTest, GroupsCompareTableNamesExactly) {
  TempDir dir;
  ReportWriter w;
  w.Reset(FormatHtml);
  // Neighbouring equal names merge, which gives four groups: Orders, ORDERS (two rows), Orders
  // again and "" (two rows). Ignoring case would merge the first four rows, and a search for an
  // earlier group would merge the two Orders groups.
  const char* tables[] = {"Orders", "ORDERS", "ORDERS", "Orders", "", ""};
  for (uint32_t i = 0; i < 6; ++i) w.AddRecord(i + 1, tables[i], "c", "v", "", "r", "", "");
  ASSERT_EQ(w.WriteExecutionReport(dir.File("r.html"), "", 0), ReportStatus::kWritten);
  const std::string html = ReadFile(dir.File("r.html"));
  EXPECT_EQ(Count(html, "<b>Table 'Orders'</b>"), 2u);
  EXPECT_EQ(Count(html, "<b>Table 'ORDERS'</b>"), 1u);
  // A table named "" still gets its heading and a table of its own.
  EXPECT_EQ(Count(html, "<b>Table ''</b>"), 1u);
  // Four group tables and the property table make five, and each one opened must also be closed.
  EXPECT_EQ(Count(html, "<table"), 5u);
  EXPECT_EQ(Count(html, "</table>"), 5u);
  EXPECT_EQ(Count(html, "<b>No Primary Key</b>"), 4u);
}

TEST(ExecutionReportTest, DataInsideHtmlIsEscaped) {
  TempDir dir;
  ReportWriter w;
  w.Reset(FormatHtml);
  // The markup is in the file name so that it reaches the report through the connection
  // description.
  ConnectedSessions sessions(dir.File("<c1>.db"));
  w.SetConnection(sessions.description());
  // Each piece of data carries its own marker, such as t1 for the table or v1 for the key values,
  // so a failure tells which field was written unescaped.
  w.AddRecord(1, "T<t1>", "C<c2>", "<script>alert(1)</script>", "a<b & \"q\"", "T.C = '<r1>'",
              "x<'w1'>", "k<v1>");
  ASSERT_EQ(w.WriteExecutionReport(dir.File("r.html"), "K<k1>", 1), ReportStatus::kWritten);
  const std::string html = ReadFile(dir.File("r.html"));
  // None of these fragments occurs in the report's own markup, so finding one means that data got
  // through unescaped.
  for (const char* raw :
       {"<c1>", "<t1>", "<c2>", "<script>", "a<b", "<r1>", "<'w1'>", "<v1>", "<k1>", "\"q\""})
    EXPECT_EQ(html.find(raw), std::string::npos) << raw;
  // Absence of the raw text would also hold if a field were dropped, so the escaped forms must be
  // found as well. The ampersand in "a<b & ..." becomes one &amp;, and the entities made from the
  // other characters are not escaped a second time.
  for (const char* shown :
       {"&lt;c1&gt;.db", "Table 'T&lt;t1&gt;' for rows where x&lt;&#39;w1&#39;&gt;", "C&lt;c2&gt;",
        "&lt;script&gt;alert(1)&lt;/script&gt;", "a&lt;b &amp; &quot;q&quot;",
        "T.C = &#39;&lt;r1&gt;&#39;", "k&lt;v1&gt;", "Key: K&lt;k1&gt;"})
    EXPECT_NE(html.find(shown), std::string::npos) << shown;
}

TEST(ExecutionReportTest, RecordsKeepTheirFieldsUntilReset) {
  ReportWriter w;
  w.Reset(FormatText);
  // Long enough to reveal a fixed-size buffer or a cut in the stored value.
  const std::string longValue(300, 'v');
  w.AddRecord(5, "T", "C", longValue, "", "rule", "", "1");
  w.AddRecord(6, "T", "C", "", "new", "rule (42)", "id<3", "");
  w.AddRecord(7, "U", "D", "NULL", "", "rule", "", "2,3");
  ASSERT_EQ(w.RecordCount(), 3u);
  // The order of ReportRecord differs from AddRecord's arguments: table, column, filter, key
  // values, value, new value, rule and then the row number. Record 6 has both a filter and a new
  // value, so swapped fields would show.
  EXPECT_EQ(w.Record(0), (ReportRecord{"T", "C", "", "1", longValue, "", "rule", 5}));
  EXPECT_EQ(w.Record(1), (ReportRecord{"T", "C", "id<3", "", "", "new", "rule (42)", 6}));
  EXPECT_EQ(w.Record(2), (ReportRecord{"U", "D", "", "2,3", "NULL", "", "rule", 7}));
  // Writing leaves the records in place (a stopped run keeps them too).
  TempDir dir;
  w.WriteExecutionReport(dir.File("r.txt"), "", 0);
  EXPECT_EQ(w.RecordCount(), 3u);
  // Reset is what drops the records, and it takes the new format at the same time.
  w.Reset(FormatHtml);
  EXPECT_EQ(w.RecordCount(), 0u);
  EXPECT_EQ(w.format(), FormatHtml);
}

TEST(ExecutionReportTest, WriteYieldsToTheWindowEveryFiftyRecords) {
  TempDir dir;
  int pumps = 0;
  PumpHook hook([&pumps] { ++pumps; });
  ReportWriter w;
  w.Reset(FormatText);
  // 101 is the smallest count that brings a third call: with 100 records the last index is 99 and
  // the hook would run twice.
  for (uint32_t i = 1; i <= 101; ++i) w.AddRecord(i, "T", "C", "v", "", "r", "", "");
  w.WriteExecutionReport(dir.File("r.txt"), "", 0);
  EXPECT_EQ(pumps, 3);  // records 0, 50 and 100
}

TEST(ExecutionReportTest, FileThatCannotBeCreatedSkipsTheReport) {
  TempDir dir;
  // These two entries block the paths below in different ways, and their state is checked again
  // after the loop.
  WriteFile(dir.File("plain"), "x");
  std::filesystem::create_directory(dir.File("folder"));
  const std::vector<std::string> paths = {
      dir.File("missing/report.html"),  // a folder that does not exist
      dir.File("plain/report.html"),    // a file where a folder should be
      dir.File("folder"),               // a folder where the file should be
      "",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    for (int32_t format : {FormatHtml, FormatText}) {
      ReportWriter w;
      w.Reset(format);
      w.AddRecord(1, "T", "C", "v", "", "r", "", "");
      // CreateReportFile reports failure as 1, while WriteExecutionReport turns the same failure
      // into kNotCreated.
      EXPECT_EQ(w.CreateReportFile(path), 1);
      EXPECT_EQ(w.WriteExecutionReport(path, "", 0), ReportStatus::kNotCreated);
      // Calls between writes do nothing.
      w.WriteRecordRow("1", "k", "c", "v", "n", "r", 0, 0);
      w.WritePropertyRow("a", "b", 0);
      EXPECT_EQ(w.RecordCount(), 1u);
    }
    // The newest log row must tell of the failure, so nothing may be logged after that message.
    EXPECT_NE(theLog.GetLastRows(1).find("Report file not created"), std::string::npos);
  }
  // A failed report must not create parent folders, change the file that stands in the way or
  // leave a temporary file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  EXPECT_EQ(ReadFile(dir.File("plain")), "x");
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder")));
}

TEST(ExecutionReportTest, NewReportReplacesTheOldOneWholeThroughALink) {
  TempDir dir;
  const std::string target = dir.File("real.txt");
  // The old content is far longer than the new report, so a write that did not replace the whole
  // file would leave a tail of 'o' characters.
  WriteFile(target, std::string(10000, 'o'));
  // An unusual mode, so that a target recreated with default permissions would be noticed below.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(target, dir.File("link.txt"));
  ReportWriter w;
  w.Reset(FormatText);
  w.AddRecord(1, "T", "C", "v", "", "r", "", "");
  ASSERT_EQ(w.WriteExecutionReport(dir.File("link.txt"), "", 0), ReportStatus::kWritten);
  // Replacing the path by a plain rename would turn the link into a regular file and leave the
  // target unchanged; both are checked.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadFile(target), "Row\tNo Primary Key\tWrong Value\tApplied Rule\r\n1\t\tv\tr\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing but the two names is left in the folder.
  size_t entries = 0;
  // exists() follows links, so the link counts as long as its target is there: real.txt and
  // link.txt make two.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 2u);
}

// A disk that fills up while the report is written: a file size limit makes
// write(2) fail part-way, as ENOSPC would. Runs in a child process, which
// the limit may not outlive; the exit code names the first check that failed.
int WriteUnderSizeLimit(const std::string& folder, const std::string& path, int32_t format) {
  // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets write(2)
  // return an error that the writer can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  // The limit is 204800 bytes. A text line takes at least 45 bytes, so 20000 records need more
  // than 900000 and the write has to fail part-way; HTML rows are longer still.
  const rlimit limit{200 * 1024, 200 * 1024};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
  ReportWriter w;
  w.Reset(format);
  for (uint32_t i = 1; i <= 20000; ++i)
    w.AddRecord(i, "T", "C", "a wrong value", "", "T.C is e-mail address", "", "12345");
  if (w.WriteExecutionReport(path, "ID", 0) != ReportStatus::kWriteFailed) return 3;
  // The earlier report must be intact, which rules out truncating or overwriting it before the new
  // one is complete.
  if (ReadFile(path) != "earlier report") return 4;
  if (w.RecordCount() != 20000) return 5;
  size_t entries = 0;  // no temporary file is left behind
  // One entry is expected, the earlier report itself.
  for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.exists();
  if (entries != 1) return 6;
  if (theLog.GetLastRows(1).find("Report file not written") == std::string::npos) return 7;
  return 0;
}

TEST(ExecutionReportTest, FullDiskKeepsTheEarlierReport) {
  for (int32_t format : {FormatHtml, FormatText}) {
    SCOPED_TRACE(format);
    TempDir dir;
    const std::string path = dir.File("report");
    WriteFile(path, "earlier report");
    // The size limit and the ignored signal stay in the child. _Exit ends it without running
    // destructors or exit handlers, so the child's copy of dir does not clean up the folder that
    // the parent still uses.
    EXPECT_EXIT(std::_Exit(WriteUnderSizeLimit(dir.path(), path, format)),
                ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace

TEST(ExecutionReportTest, EachGroupNamesTheKeyOfItsOwnTable) {
  TempDir dir;
  ReportWriter w;
  w.Reset(FormatText);
  w.AddRecord(1, "before", "c", "v", "", "rule", "", "1");  // no key names given yet
  w.SetKeyColumns("id");
  w.AddRecord(2, "customers", "email", "bad", "", "rule", "", "7");
  // Setting an empty list is not the same as setting none: record 3 gets No Primary Key, whereas
  // record 1, added before the first call, takes the "fallback" passed to the write.
  w.SetKeyColumns("");
  w.AddRecord(3, "signups", "email", "bad", "", "rule", "", "");
  w.SetKeyColumns("order_id,line");
  w.AddRecord(4, "orders", "qty", "-1", "", "rule", "", "9,1");
  ASSERT_EQ(w.WriteExecutionReport(dir.File("r.txt"), "fallback", 0), ReportStatus::kWritten);
  EXPECT_EQ(ReadFile(dir.File("r.txt")),
            "Row\tKey: fallback\tWrong Value\tApplied Rule\r\n1\t1\tv\trule\r\n"
            "Row\tKey: id\tWrong Value\tApplied Rule\r\n2\t7\tbad\trule\r\n"
            "Row\tNo Primary Key\tWrong Value\tApplied Rule\r\n3\t\tbad\trule\r\n"
            "Row\tKey: order_id,line\tWrong Value\tApplied Rule\r\n4\t9,1\t-1\trule\r\n");
}

// Within one scan (consecutive records of a table and row filter) each set
// of key columns gets a group and a header of its own, in the order the sets
// first appear; each group keeps its records in the order added. Another
// scan starts new groups.
TEST(ExecutionReportTest, RecordsOfOneScanAreGroupedByTheirKeyColumns) {
  TempDir dir;
  ReportWriter w;
  w.Reset(FormatText);
  // The key columns alternate with each record, in the order id 1, code 1, id 2, code 2. The
  // report must gather them into id with rows 1 and 2, then code with rows 1 and 2.
  for (uint32_t row = 1; row <= 2; ++row) {
    w.SetKeyColumns("id");
    w.AddRecord(row, "orders", "qty", "q", "", "by id", "", std::to_string(row));
    w.SetKeyColumns("code");
    w.AddRecord(row, "orders", "qty", "q", "", "by code", "", "c" + std::to_string(row));
  }
  w.SetKeyColumns("id");
  // Same table and key columns as before, but the filter differs, so this begins a new scan.
  w.AddRecord(1, "orders", "qty", "q", "", "filtered", "qty > 1", "1");
  w.AddRecord(1, "items", "qty", "q", "", "items", "", "1");
  // Table and filter equal those of the first scan, but the records in between have ended it, so
  // row 3 must not join the first id group.
  w.AddRecord(3, "orders", "qty", "q", "", "again", "", "3");
  ASSERT_EQ(w.WriteExecutionReport(dir.File("r.txt"), "", 0), ReportStatus::kWritten);
  EXPECT_EQ(ReadFile(dir.File("r.txt")),
            "Row\tKey: id\tWrong Value\tApplied Rule\r\n1\t1\tq\tby id\r\n2\t2\tq\tby id\r\n"
            "Row\tKey: code\tWrong Value\tApplied Rule\r\n1\tc1\tq\tby code\r\n2\tc2\tq\tby code\r\n"
            "Row\tKey: id\tWrong Value\tApplied Rule\r\n1\t1\tq\tfiltered\r\n"
            "Row\tKey: id\tWrong Value\tApplied Rule\r\n1\t1\tq\titems\r\n"
            "Row\tKey: id\tWrong Value\tApplied Rule\r\n3\t3\tq\tagain\r\n");

  w.Reset(FormatHtml);
  w.SetKeyColumns("id");
  w.AddRecord(1, "orders", "qty", "q", "", "by id", "", "1");
  w.SetKeyColumns("code");
  w.AddRecord(1, "orders", "qty", "q", "", "by code", "", "c1");
  w.SetKeyColumns("id");
  w.AddRecord(2, "orders", "qty", "q", "", "by id", "", "2");
  ASSERT_EQ(w.WriteExecutionReport(dir.File("r.html"), "", 0), ReportStatus::kWritten);
  const std::string html = ReadFile(dir.File("r.html"));
  // Each key group repeats the table's heading, so one scan with two sets of key columns shows it
  // twice.
  EXPECT_EQ(Count(html, "<b>Table 'orders'</b>"), 2u) << html;
  const size_t id = html.find("<b>Key: id</b>"), code = html.find("<b>Key: code</b>");
  ASSERT_NE(id, std::string::npos);
  ASSERT_NE(code, std::string::npos);
  EXPECT_LT(id, code);
  // Row 2 was added after the code record, so its place before the code header proves that it was
  // moved into the id group.
  EXPECT_LT(html.find("<td>2</td>"), code) << "row 2 of the id group comes before the code group";
}


// With the run's rules, each rule's records form one group, the groups in
// the order of the rules (not of the scans that found them), each group's
// records in the order added; records of no rule follow. The limit cuts
// each group, never the tab-separated form.
TEST(ExecutionReportTest, HtmlGroupsFollowTheRulesAndTheLimitCutsEach) {
  TempDir dir;
  std::vector<ReportRule> rules(3);
  const char* tables[] = {"customers", "orders", "customers"};
  for (int i = 0; i < 3; ++i) {
    rules[i].number = i + 1;
    rules[i].table = tables[i];
    rules[i].column = "c" + std::to_string(i + 1);
    rules[i].description = "rule text " + std::to_string(i + 1);
    rules[i].rowsChecked = 4;
    rules[i].wrongRows = 3;
  }
  rules[1].couldNotRun = true;
  rules[1].failure = "the lookup query failed";
  const auto fill = [&](ReportWriter& w) {
    w.SetRules(rules);
    // The scan of customers finds rules 1 and 3 row by row, then that of
    // orders rule 2; one record belongs to no rule.
    for (uint32_t row = 1; row <= 3; ++row) {
      w.SetRecordRule(0);
      w.AddRecord(row, "customers", "c1", "a" + std::to_string(row), "", "rule text 1", "", "k");
      w.SetRecordRule(2);
      w.AddRecord(row, "customers", "c3", "b" + std::to_string(row), "", "rule text 3", "", "k");
    }
    w.SetRecordRule(1);
    for (uint32_t row = 1; row <= 3; ++row)
      w.AddRecord(row, "orders", "c2", "o" + std::to_string(row), "", "rule text 2", "", "k");
    w.SetRecordRule(UINT32_MAX);
    w.AddRecord(9, "customers", "c9", "z", "", "no rule", "", "k");
  };
  struct Case {
    int32_t limit;
    std::vector<std::string> order;  // the values listed, top to bottom
    size_t moreLines;
  };
  const std::vector<Case> cases = {
      {0, {"a1", "a2", "a3", "o1", "o2", "o3", "b1", "b2", "b3", "z"}, 0},
      {2, {"a1", "a2", "o1", "o2", "b1", "b2", "z"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    ReportWriter w;
    w.Reset(FormatHtml);
    w.SetRecordLimit(c.limit);
    fill(w);
    ASSERT_EQ(w.WriteExecutionReport(dir.File("r.html"), "", 0), ReportStatus::kWritten);
    const std::string html = ReadFile(dir.File("r.html"));
    size_t at = 0;
    for (const std::string& value : c.order) {
      const size_t next = html.find("<td>" + value + "</td>", at);
      ASSERT_NE(next, std::string::npos) << value << " in order\n" << html;
      at = next;
    }
    EXPECT_EQ(Count(html, "<td>a3</td>"), c.limit == 0 ? 1u : 0u);
    EXPECT_EQ(Count(html, "<p class=\"more\">1 more record is not listed"), c.moreLines);
    // Every group of a rule has its anchor; the rule that could not run
    // links to the records it made before.
    for (const char* anchor : {"id=\"rule-1\"", "id=\"rule-2\"", "id=\"rule-3\""})
      EXPECT_EQ(Count(html, anchor), 1u) << anchor;
    EXPECT_NE(html.find("<span class=\"norun\">could not run</span>: the lookup query failed "
                        "(<a href=\"#rule-2\">records</a>)"),
              std::string::npos);
  }
  // The tab-separated form keeps the order of the scans and every record.
  ReportWriter w;
  w.Reset(FormatText);
  w.SetRecordLimit(1);
  fill(w);
  ASSERT_EQ(w.WriteExecutionReport(dir.File("r.txt"), "", 0), ReportStatus::kWritten);
  EXPECT_EQ(ReadFile(dir.File("r.txt")),
            "Row\tNo Primary Key\tWrong Value\tApplied Rule\r\n"
            "1\tk\ta1\trule text 1\r\n1\tk\tb1\trule text 3\r\n2\tk\ta2\trule text 1\r\n"
            "2\tk\tb2\trule text 3\r\n3\tk\ta3\trule text 1\r\n3\tk\tb3\trule text 3\r\n"
            "Row\tNo Primary Key\tWrong Value\tApplied Rule\r\n"
            "1\tk\to1\trule text 2\r\n2\tk\to2\trule text 2\r\n3\tk\to3\trule text 2\r\n"
            "Row\tNo Primary Key\tWrong Value\tApplied Rule\r\n9\tk\tz\tno rule\r\n");
}
