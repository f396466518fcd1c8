// The HTML verification report as its readers get it, from real console runs
// of bin/veldra on SQLite files: the summary of every rule, values shown as
// they are, the limit on the records of one rule (the project's
// MaxReportRows) and the tab-separated form, which that limit leaves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "support/temp_dir.h"

namespace {

// People with the values a reader must be able to tell apart; every name but
// 'ok' breaks the rule "name in list 'ok'".
const char kPeople[] =
    "create table people (id integer primary key, name text, city text);"
    "insert into people values (1, 'Gary ', 'x');"
    "insert into people values (2, 'Ann' || char(9), 'x');"
    "insert into people values (3, null, 'x');"
    "insert into people values (4, 'NULL', 'x');"
    "insert into people values (5, '', 'x');"
    "insert into people values (6, '  Lead', 'x');"
    "insert into people values (7, '<script>alert(1)</script>', 'x');"
    "insert into people values (8, 'Tom & \"Jerry\" ''s', 'x');"
    "insert into people values (9, 'ok', 'x');"
    "insert into people values (10, 'in  side' || char(9) || 'tab', 'x');";

// Rule 1 finds every name but 'ok' wrong, rule 2 (city is not NULL) finds
// nothing, rule 3 names a column the table does not have.
const char kRules[] =
    "[Rule1]\ntable=people\ncolumn=name\nlevel=2\ncolCheck=8\nvalue=ok\nnote=Name is ok\n"
    "[Rule2]\ntable=people\ncolumn=city\nlevel=2\ncolCheck=3\nnot=1\n"
    "note=City <b>\"given\"</b> & set\n"
    "[Rule3]\ntable=people\ncolumn=nmae\nlevel=2\ncolCheck=3\n";

struct Job {
  TempDir home, dir;
  Job() {
    Sql(dir.File("people.db"), kPeople);
    std::filesystem::create_directories(dir.File("out"));
  }
  // Runs the verification of `rules` (`items` of them) with the report in
  // `format`; `general` adds keys to the section General. The report's text.
  std::string Run(const std::string& rules, int items, int format = 0,
                  const std::string& general = "", const std::string& report = "out/r") {
    const std::string project =
        "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=people.db\n"
        "Connection.owner=\n[General]\nFormat1=" +
        std::to_string(format) + "\nVerifyReport=" + report + "\n" + general +
        "Items=" + std::to_string(items) + "\n" + rules;
    EXPECT_TRUE(WriteFile(dir.File("p.vdp"), project));
    last = Veldra({"-c", "-v", dir.File("p.vdp")}, home);
    return ReadFile(dir.File(report));
  }
  Outcome last;
};

// The text between `from` (after it) and the next `to`; "" when absent.
std::string Between(const std::string& text, const std::string& from, const std::string& to,
                    size_t start = 0) {
  const size_t a = text.find(from, start);
  if (a == std::string::npos) return "";
  const size_t b = text.find(to, a + from.size());
  if (b == std::string::npos) return "";
  return text.substr(a + from.size(), b - a - from.size());
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(HtmlReportTest, SummaryListsEveryRuleWithItsCountsAndStatus) {
  Job job;
  const std::string html = job.Run(kRules, 3);
  ASSERT_FALSE(html.empty()) << job.last.err;
  const std::string summary = Between(html, "<h4 id=\"summary\">Summary</h4>", "</table>");
  ASSERT_FALSE(summary.empty()) << html;
  const std::string rows = Between(summary, "<tbody>\n", "</tbody>");
  const std::vector<std::string> expected = {
      "<tr><td class=num><a href=\"#rule-1\">1</a></td><td>people</td><td>name</td>"
      "<td>Name is ok</td><td class=num>10</td><td class=num>9</td>"
      "<td><a class=\"failed\" href=\"#rule-1\">failed</a></td></tr>\n",
      "<tr><td class=num>2</td><td>people</td><td>city</td>"
      "<td>City &lt;b&gt;&quot;given&quot;&lt;/b&gt; &amp; set</td><td class=num>10</td>"
      "<td class=num>0</td><td><span class=\"passed\">passed</span></td></tr>\n",
  };
  // Rule 3 has no note: its description is the rule's own sentence.
  std::vector<std::string> lines;
  for (size_t at = 0; at < rows.size();) {
    const size_t end = rows.find("</tr>\n", at);
    if (end == std::string::npos) break;
    lines.push_back(rows.substr(at, end + 6 - at));
    at = end + 6;
  }
  ASSERT_EQ(lines.size(), 3u) << rows;
  EXPECT_EQ(lines[0], expected[0]);
  EXPECT_EQ(lines[1], expected[1]);
  EXPECT_EQ(lines[2].rfind("<tr><td class=num>3</td><td>people</td><td>nmae</td><td>", 0), 0u)
      << lines[2];
  EXPECT_NE(lines[2].find("<td class=num>0</td><td class=num>0</td><td><span class=\"norun\">could "
                          "not run</span>: column &#39;nmae&#39; not found in table "
                          "&#39;people&#39;</td></tr>"),
            std::string::npos)
      << lines[2];
  // The link leads to the rule's records: its group, after the summary.
  const size_t group = html.find("<p class=\"group\" id=\"rule-1\"><b>Table 'people'</b>");
  ASSERT_NE(group, std::string::npos) << html;
  EXPECT_GT(group, html.find("<h4 id=\"summary\">"));
  EXPECT_EQ(Count(html, "id=\"rule-"), 1u) << "only the rule with records has a group";
  EXPECT_NE(html.find("(9 records)"), std::string::npos);
  // One self-contained file: its style inside, a print form, no scripts, no
  // other files.
  EXPECT_NE(html.find("<style>"), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<link"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
}

TEST(HtmlReportTest, ValuesShowWhatTheyHold) {
  Job job;
  const std::string html = job.Run(kRules, 3);
  ASSERT_FALSE(html.empty()) << job.last.err;
  struct Case {
    const char* id;
    std::string cell;  // the wrong value's cell
  };
  const std::vector<Case> cases = {
      {"1", "Gary<span class=\"ws\" title=\"trailing: 1 blank\">\u00b7</span>"},
      {"2", "Ann<span class=\"ws\" title=\"trailing: 1 tab\">\u21e5</span>"},
      {"3", "<span class=\"null\" title=\"NULL: no value\">NULL</span>"},
      {"4", "NULL"},
      {"5", "<span class=\"empty\" title=\"empty text\">empty</span>"},
      {"6", "<span class=\"ws\" title=\"leading: 2 blanks\">\u00b7\u00b7</span>Lead"},
      {"7", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"8", "Tom &amp; &quot;Jerry&quot; &#39;s"},
      {"10", "in  side<span class=\"ctl\" title=\"tab\">\u21e5</span>tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string row = std::string("<tr><td>") + c.id + "</td><td>" + c.id + "</td><td>name</td><td>";
    EXPECT_EQ(Between(html, row, "</td><td>Name is ok</td></tr>"), c.cell) << html;
  }
}

TEST(HtmlReportTest, MaxReportRowsLimitsTheRecordsOfEachRule) {
  // Rule 1 has 9 wrong rows; rule 4 (id above 0 is wrong) has 10.
  const std::string rules = std::string(kRules) +
                            "[Rule4]\ntable=people\ncolumn=id\nlevel=2\ncolCheck=0\nopCode=5\n"
                            "value=0\nnote=Small id\n";
  struct Case {
    const char* general;
    size_t rows;       // data rows listed
    const char* more;  // the left-out lines, or ""
  };
  const std::vector<Case> cases = {
      {"MaxReportRows=3\n", 6, "6 more records are not listed"},
      {"MaxReportRows=9\n", 18, "1 more record is not listed"},
      {"MaxReportRows=0\n", 19, ""},
      {"", 19, ""},  // missing: 1000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.general);
    Job job;
    const std::string html = job.Run(rules, 4, 0, c.general);
    ASSERT_FALSE(html.empty()) << job.last.err;
    // A data row ends with its applied rule.
    EXPECT_EQ(Count(html, "<td>Name is ok</td></tr>") + Count(html, "<td>Small id</td></tr>"),
              c.rows);
    // The summary counts every wrong row whatever the report lists.
    EXPECT_NE(html.find("<td>Name is ok</td><td class=num>10</td><td class=num>9</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td>Small id</td><td class=num>10</td><td class=num>10</td>"),
              std::string::npos);
    if (*c.more == '\0') {
      EXPECT_EQ(html.find("not listed"), std::string::npos);
    } else {
      EXPECT_NE(html.find(c.more), std::string::npos) << html;
      EXPECT_NE(html.find("MaxReportRows"), std::string::npos);
    }
  }
  // Rule 1 under a limit of 3 lists its first three wrong rows, in row order.
  Job job;
  const std::string html = job.Run(rules, 4, 0, "MaxReportRows=3\n");
  const std::string group = Between(html, "id=\"rule-1\"", "</table>");
  EXPECT_LT(group.find("<tr><td>1</td>"), group.find("<tr><td>2</td>"));
  EXPECT_LT(group.find("<tr><td>2</td>"), group.find("<tr><td>3</td>"));
  EXPECT_EQ(group.find("<tr><td>4</td>"), std::string::npos);
  EXPECT_NE(html.find("</table>\n<p class=\"more\">6 more records are not listed"),
            std::string::npos);
}

// The tab-separated forms list every record, whatever the limit says, and
// are the same bytes with or without it.
TEST(HtmlReportTest, TabSeparatedReportIsNeverLimited) {
  for (int format : {1, 2}) {
    SCOPED_TRACE(format);
    Job job;
    const std::string unlimited = job.Run(kRules, 3, format, "MaxReportRows=0\n", "out/r.txt");
    const std::string limited = job.Run(kRules, 3, format, "MaxReportRows=1\n", "out/r.txt");
    EXPECT_EQ(limited, unlimited);
    EXPECT_EQ(Count(limited, "\r\n"), 10u) << limited;  // a header and nine records
    EXPECT_EQ(limited.rfind("Row\tKey: id\tWrong Value\tApplied Rule\r\n1\t1\tGary \tName is ok\r\n", 0),
              0u)
        << limited;
    EXPECT_NE(limited.find("\r\n3\t3\tNULL\tName is ok\r\n4\t4\tNULL\tName is ok\r\n"),
              std::string::npos);
  }
}

}  // namespace
