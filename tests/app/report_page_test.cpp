// What the window's report pages show: the file of each kind, HTML or a
// table, the beginning of a report too large to show, the project report in
// the program's private temporary folder, and the messages.
#include "app/report_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr char kMissing[] =
    "The report file is not specified or not created yet.\n"
    "Open \"Project Properties\" page for details.";

// TMPDIR set for the life of the object, so that the private folder is made
// where the test looks.
class TmpDirVariable {
 public:
  explicit TmpDirVariable(const std::string& value) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpDirVariable() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

struct Fixture {
  Fixture() {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
  }
  // A verification rule in the collection and in the list's working copy.
  void AddRule(const std::string& note) {
    Rule r;
    r.isVeldra = 0;
    r.table = "customers";
    r.column = "email";
    r.note = note;
    model.rules.Append(r);
    model.verifyList.Refill(model.rules);
  }
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  GlobalSessions sessions;
  AppModel model{settings, ui, sessions, false};
};

TEST(ReportPageTest, TitlesAndHelpTopicsByKind) {
  Fixture f;
  const struct {
    int kind;
    const char* title;
    const char* help;
  } kCases[] = {
      {0, "    Data Verification Report", "view.html"},
      {1, "    Data Clearing Report", "view.html"},
      {2, "    Project Report", "index.html"},
      {7, "    Data Verification Report", "view.html"},
  };
  for (const auto& c : kCases) {
    ReportPageModel page(f.model, c.kind);
    EXPECT_STREQ(page.Title(), c.title) << c.kind;
    EXPECT_STREQ(page.HelpTopic(), c.help) << c.kind;
  }
}

// Before any run, and after the report was deleted: the message with the
// file name as caption; the view keeps what it showed.
TEST(ReportPageTest, NoReportYetOrAReportGoneSaysSoAndKeepsTheView) {
  Fixture f;
  ReportPageModel verification(f.model, 0);
  ReportView view;
  EXPECT_FALSE(verification.Refresh(view));
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text, kMissing);
  EXPECT_EQ(f.ui.messages[0].caption, "");
  EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kError);
  EXPECT_EQ(view.form, ReportView::Form::kNothing);

  const std::string report = f.dir.File("clean.html");
  ASSERT_TRUE(WriteFile(report, "<html><body><p>first run</p></body></html>"));
  f.model.properties.SetLastClearReport(report);
  ReportPageModel cleaning(f.model, 1);
  ASSERT_TRUE(cleaning.Refresh(view));
  ASSERT_TRUE(fs::remove(report));
  f.ui.messages.clear();
  EXPECT_FALSE(cleaning.Refresh(view));
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text, kMissing);
  EXPECT_EQ(f.ui.messages[0].caption, report);
  EXPECT_EQ(view.form, ReportView::Form::kHtml);
  EXPECT_NE(view.html.find("first run"), std::string::npos);
}

// The content decides the form, not the name: an "Excel" report named
// .xls, a "Text" one named .txt, an HTML one named .txt.
TEST(ReportPageTest, HtmlIsShownAsTextAndTabSeparatedReportsAsTables) {
  Fixture f;
  const std::string tab =
      "Row\tKey: id\tWrong Value\tApplied Rule\r\n"
      "3\t17\tGary \tFirst name in list\r\n"
      "9\t21\t\tNot NULL\r\n"
      "Row\tKey: order_id\tWrong Value\tApplied Rule\r\n"
      "4\t1004\t-5\tamount >= 0\r\n";
  const struct {
    const char* name;
    std::string content;
    ReportView::Form form;
  } kCases[] = {
      {"report.xls", tab, ReportView::Form::kTable},
      {"report.txt", tab, ReportView::Form::kTable},
      {"empty.txt", "", ReportView::Form::kTable},
      {"html.txt", "\xEF\xBB\xBF\n  <!DOCTYPE html><html><body>x</body></html>",
       ReportView::Form::kHtml},
  };
  for (const auto& c : kCases) {
    const std::string path = f.dir.File(c.name);
    ASSERT_TRUE(WriteFile(path, c.content));
    f.model.properties.SetLastVerifyReport(path);
    ReportPageModel page(f.model, 0);
    ReportView view;
    ASSERT_TRUE(page.Refresh(view)) << c.name;
    EXPECT_EQ(view.form, c.form) << c.name;
    EXPECT_EQ(view.path, path);
    EXPECT_EQ(view.fileSize, c.content.size());
    EXPECT_FALSE(view.beginningOnly);
    EXPECT_EQ(view.Notice(), "");
    if (c.form == ReportView::Form::kHtml) {
      EXPECT_EQ(view.html, c.content);
    }
  }
  f.model.properties.SetLastVerifyReport(f.dir.File("report.xls"));
  ReportPageModel page(f.model, 0);
  ReportView view;
  ASSERT_TRUE(page.Refresh(view));
  ASSERT_EQ(view.table.RowCount(), 5u);
  EXPECT_TRUE(view.table.IsHeader(0));
  EXPECT_EQ(view.table.Field(1, 2), "Gary ");
  EXPECT_EQ(view.table.Field(2, 2), "");
  EXPECT_TRUE(view.table.IsHeader(3));
  EXPECT_EQ(view.table.Field(4, 3), "amount >= 0");
  EXPECT_TRUE(f.ui.messages.empty());
}

// Above 20 MB: the beginning only, and the whole report in the desktop's
// application on request.
TEST(ReportPageTest, AReportAbove20MegabytesShowsItsBeginningAndOpensWhole) {
  Fixture f;
  const std::string row = "<tr><td>1</td><td>17</td><td>Gary</td></tr>\n";
  std::string html =
      "<html><head><title>Execution Report</title></head><body>"
      "<table id=summary><tr><td>rule 1</td><td>failed</td></tr></table>\n<table>";
  std::string tab = "Row\tKey: id\tWrong Value\tApplied Rule\r\n";
  const std::string line = "12345\t17\tGary\tFirst name in list\r\n";
  while (html.size() <= ReportPageModel::kMaxShownBytes) html += row;
  html += "</table></body></html>";
  while (tab.size() <= ReportPageModel::kMaxShownBytes) tab += line;
  ASSERT_TRUE(WriteFile(f.dir.File("big.html"), html));
  ASSERT_TRUE(WriteFile(f.dir.File("big.txt"), tab));

  f.model.properties.SetLastVerifyReport(f.dir.File("big.html"));
  ReportPageModel verification(f.model, 0);
  ReportView view;
  ASSERT_TRUE(verification.Refresh(view));
  EXPECT_EQ(view.form, ReportView::Form::kHtml);
  EXPECT_TRUE(view.beginningOnly);
  EXPECT_EQ(view.fileSize, html.size());
  EXPECT_LE(view.html.size(), ReportPageModel::kSummaryBytes);
  // The title and the summary, cut after a complete table.
  EXPECT_EQ(view.html.rfind("<html><head><title>Execution Report</title>", 0), 0u);
  EXPECT_NE(view.html.find("<table id=summary>"), std::string::npos);
  EXPECT_EQ(view.html.substr(view.html.size() - 8), "</table>");
  EXPECT_NE(view.Notice().find("This report is 20.0 MB, too large to show here whole"),
            std::string::npos)
      << view.Notice();
  EXPECT_TRUE(verification.OpenWhole(view));
  EXPECT_EQ(f.ui.opened, std::vector<std::string>{f.dir.File("big.html")});

  f.model.properties.SetLastClearReport(f.dir.File("big.txt"));
  ReportPageModel cleaning(f.model, 1);
  ASSERT_TRUE(cleaning.Refresh(view));
  EXPECT_EQ(view.form, ReportView::Form::kTable);
  EXPECT_TRUE(view.beginningOnly);
  EXPECT_EQ(view.table.RowCount(), ReportPageModel::kSummaryLines);
  EXPECT_TRUE(view.table.IsHeader(0));
  EXPECT_EQ(view.table.Field(ReportPageModel::kSummaryLines - 1, 2), "Gary");
  EXPECT_NE(view.Notice().find("its first lines"), std::string::npos);
  EXPECT_TRUE(f.ui.messages.empty());
}

// A look at an unchanged report does not read it again; a report written
// since (a new file under the same name) is read.
TEST(ReportPageTest, AnUnchangedReportIsNotReadAgain) {
  Fixture f;
  const std::string report = f.dir.File("verification.html");
  ASSERT_TRUE(WriteFile(report, "<html><body>FIRST RUN</body></html>"));
  f.model.properties.SetLastVerifyReport(report);
  ReportPageModel page(f.model, 0);
  ReportView view;
  ASSERT_TRUE(page.Refresh(view));
  EXPECT_TRUE(view.reloaded);
  ASSERT_TRUE(page.Refresh(view));
  EXPECT_FALSE(view.reloaded);
  EXPECT_EQ(view.html, "<html><body>FIRST RUN</body></html>");
  // The next run's report, as the writer makes it: a new file renamed over
  // the old one, here of the same size.
  ASSERT_TRUE(WriteFile(report + ".new", "<html><body>NEXT RUN!</body></html>"));
  fs::rename(report + ".new", report);
  ASSERT_TRUE(page.Refresh(view));
  EXPECT_TRUE(view.reloaded);
  EXPECT_EQ(view.html, "<html><body>NEXT RUN!</body></html>");
  EXPECT_TRUE(f.ui.messages.empty());
}

TEST(ReportPageTest, AFileThatCannotBeReadOrOpenedIsSaid) {
  Fixture f;
  fs::create_directories(f.dir.File("a folder.html"));
  f.model.properties.SetLastVerifyReport(f.dir.File("a folder.html"));
  ReportPageModel page(f.model, 0);
  ReportView view;
  EXPECT_FALSE(page.Refresh(view));
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text,
            "The report could not be read: " + f.dir.File("a folder.html") + ":\nnot a file");
  EXPECT_EQ(f.ui.messages[0].caption, "Error");

  f.ui.messages.clear();
  EXPECT_FALSE(page.OpenWhole(ReportView()));
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text,
            "The report could not be opened with the desktop's application: ");
}

// The project report: written afresh at every look, from both rule lists
// as the pages hold them, into a folder of the program's own.
TEST(ReportPageTest, TheProjectReportIsWrittenAfreshIntoAPrivateFolder) {
  Fixture f;
  TempDir tmp;
  const TmpDirVariable variable(tmp.path());
  f.AddRule("Every customer has an e-mail address");
  f.model.verifyList.rules[0].note = "Edited on the page";
  std::string folder;
  {
    ReportPageModel page(f.model, 2);
    EXPECT_EQ(page.PrivateFolder(), "");
    ReportView view;
    ASSERT_TRUE(page.Refresh(view));
    EXPECT_TRUE(f.ui.messages.empty());
    folder = page.PrivateFolder();
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(tmp.path()));
    EXPECT_EQ(fs::path(folder).filename().string().rfind("veldra-", 0), 0u) << folder;
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(view.path, folder + "/project-report.html");
    EXPECT_EQ(view.form, ReportView::Form::kHtml);
    EXPECT_NE(view.html.find("Edited on the page"), std::string::npos);
    EXPECT_EQ(f.model.rules.At(0).note, "Edited on the page");

    // The next look: the same folder, the report of the rules of then.
    f.model.verifyList.rules[0].note = "Edited again";
    ASSERT_TRUE(page.Refresh(view));
    EXPECT_EQ(page.PrivateFolder(), folder);
    EXPECT_NE(view.html.find("Edited again"), std::string::npos);
    EXPECT_EQ(ReadFile(view.path), view.html);
  }
  // Gone with the page, at the program's end.
  EXPECT_FALSE(fs::exists(folder));
  // Two program runs never share a folder.
  ReportPageModel first(f.model, 2), second(f.model, 2);
  ReportView view;
  ASSERT_TRUE(first.Refresh(view));
  ASSERT_TRUE(second.Refresh(view));
  EXPECT_NE(first.PrivateFolder(), second.PrivateFolder());
}

// Links planted where the report goes do not carry the write elsewhere:
// neither in the shared temporary folder (under any name known in advance)
// nor inside the private folder itself.
TEST(ReportPageTest, APlantedSymlinkDoesNotRedirectTheProjectReport) {
  Fixture f;
  TempDir tmp, elsewhere;
  const TmpDirVariable variable(tmp.path());
  f.AddRule("Every customer has an e-mail address");
  const std::string victim = elsewhere.File("victim.txt");
  ASSERT_TRUE(WriteFile(victim, "precious"));
  for (const char* name : {"report1.html", "project-report.html", "veldra-report.html"})
    fs::create_symlink(victim, tmp.File(name));

  ReportPageModel page(f.model, 2);
  ReportView view;
  ASSERT_TRUE(page.Refresh(view));
  EXPECT_EQ(ReadFile(victim), "precious");
  const std::string inside = page.PrivateFolder() + "/project-report.html";
  fs::remove(inside);
  fs::create_symlink(victim, inside);
  ASSERT_TRUE(page.Refresh(view));
  EXPECT_TRUE(f.ui.messages.empty());
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(inside));
  EXPECT_NE(ReadFile(inside).find("Every customer has an e-mail address"), std::string::npos);
  for (const char* name : {"report1.html", "project-report.html", "veldra-report.html"})
    EXPECT_TRUE(fs::is_symlink(tmp.File(name))) << name;
}

TEST(ReportPageTest, AProjectReportThatCannotBeWrittenIsSaidWithItsReason) {
  Fixture f;
  TempDir tmp;
  {
    // No temporary folder to make the private one in.
    const TmpDirVariable variable(tmp.File("missing"));
    ReportPageModel page(f.model, 2);
    ReportView view;
    EXPECT_FALSE(page.Refresh(view));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text.rfind(
                  "The project report could not be written to project-report.html:\n", 0),
              0u)
        << f.ui.messages[0].text;
    EXPECT_EQ(f.ui.messages[0].caption, "Error");
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kError);
  }
  {
    // A private folder opened to others after it was made is not used.
    const TmpDirVariable variable(tmp.path());
    ReportPageModel page(f.model, 2);
    ReportView view;
    ASSERT_TRUE(page.Refresh(view));
    ASSERT_EQ(::chmod(page.PrivateFolder().c_str(), 0777), 0);
    f.ui.messages.clear();
    EXPECT_FALSE(page.Refresh(view));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_NE(f.ui.messages[0].text.find("was changed by someone else"), std::string::npos)
        << f.ui.messages[0].text;
    EXPECT_EQ(view.form, ReportView::Form::kHtml);
    ::chmod(page.PrivateFolder().c_str(), 0700);
  }
}

TEST(ReportPageTest, OnlyLinksInsideTheReportAreFollowed) {
  const struct {
    const char* href;
    const char* anchor;
  } kCases[] = {
      {"#rule-3", "rule-3"},
      {"#summary", "summary"},
      {"#", ""},
      {"", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"https://example.com/#x", ""},
      {"other.html#x", ""},
      {"/tmp/x.html", ""},
      {"mailto:a@b.c", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(ReportAnchor(c.href), c.anchor) << c.href;
}

}  // namespace
