// The report page's widgets: an HTML report in the browser with only its
// own links followed and nothing outside it loaded, a tab-separated report
// as a table, and the note and button of a report too large to show whole.
#include "gui/report_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <filesystem>
#include <string>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "gui/report_browser.h"
#include "reports/report_html.h"
#include "reports/visible_value.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// Everything a report page needs, kept in a temporary folder. The members are declared in the
// order they depend on each other: model is built from settings, ui and sessions, so it has to
// stay below them, and dir comes first so that the folder outlives the rest. The member
// initializers run before the constructor body, so the model already exists when the settings get
// their path and are loaded.
struct Fixture {
  Fixture() {
    // The path has to be set before LoadData, so that the settings belong to the temporary folder
    // of this test.
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
  }
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  GlobalSessions sessions;
  AppModel model{settings, ui, sessions, false};
};

// The middle of the first link to `href` in the browser, in viewport
// coordinates; (-1, -1) when the document has none.
QPoint LinkPoint(ReportBrowser& browser, const QString& href) {
  for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // The href is compared as written in the HTML, not resolved, so callers pass the same text
      // as in the report.
      if (!f.charFormat().isAnchor() || f.charFormat().anchorHref() != href) continue;
      QTextCursor c(browser.document());
      // Aims at the middle of the link's text rather than its edge: "to the far rule" has 15
      // characters, so the cursor goes 7 past its start. cursorRect does not scroll, so the link
      // must already be in view to be clicked.
      c.setPosition(f.position() + f.length() / 2);
      return browser.cursorRect(c).center();
    }
  }
  return QPoint(-1, -1);
}

// Clicks a link as a user would. The event goes to the viewport, whose coordinates LinkPoint
// returns. A missing link ends this function only; the calling test records the failure and goes
// on.
void Click(ReportBrowser& browser, const QString& href) {
  const QPoint at = LinkPoint(browser, href);
  ASSERT_GE(at.x(), 0) << href.toStdString();
  QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
}

TEST(ReportPageViewTest, AnHtmlReportFollowsItsOwnLinksOnlyAndLoadsNothingOutside) {
  Fixture f;
  // A picture that exists: a browser that loads files would show it.
  QImage picture(8, 8, QImage::Format_RGB32);
  // A QImage made from a size and a format has undefined pixels until it is filled.
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(f.dir.File("picture.png"))));
  const std::string other = f.dir.File("other.html");
  ASSERT_TRUE(WriteFile(other, "<html><body>OTHER DOCUMENT</body></html>"));
  std::string html = "<html><body><h3>Execution Report for Verification</h3>"
                     "<p><a href=\"#far\">to the far rule</a> <a href=\"file://" +
                     other + "\">a file</a> <a href=\"javascript:alert(1)\">a script</a> "
                     "<a href=\"other.html\">relative</a></p><img src=\"file://" +
                     f.dir.File("picture.png") + "\">";
  // The rows above the target push it far below a page 500 pixels high, and the rows after it
  // leave room to scroll, so following "#far" must move the scroll bar.
  for (int i = 0; i < 300; ++i) html += "<p>row " + std::to_string(i) + "</p>";
  html += "<p><a name=\"far\"></a>FAR RULE</p>";
  for (int i = 0; i < 300; ++i) html += "<p>row " + std::to_string(i) + "</p>";
  html += "</body></html>";
  const std::string report = f.dir.File("verification.html");
  ASSERT_TRUE(WriteFile(report, html));
  f.model.properties.SetLastVerifyReport(report);

  // Page 0 shows the verification report and page 1 the clearing report, each by the path last
  // stored in the model's properties.
  ReportPage page(f.model, 0);
  page.resize(700, 500);
  page.show();
  page.Activate();
  EXPECT_EQ(page.Caption(), "    Data Verification Report");
  auto* browser = page.findChild<ReportBrowser*>("reportBrowser");
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->isVisible());
  EXPECT_TRUE(browser->toPlainText().contains("Execution Report for Verification"));
  EXPECT_TRUE(page.findChild<QLabel*>("reportFile")->text().contains(QString::fromStdString(report)));
  EXPECT_FALSE(page.findChild<QFrame*>("reportNotice")->isVisible());
  const QUrl pictureUrl = QUrl::fromLocalFile(QString::fromStdString(f.dir.File("picture.png")));
  // resource() asks the loader when nothing is cached, so this is a second attempt to load the
  // picture and not just a look at the cache.
  EXPECT_FALSE(browser->document()->resource(QTextDocument::ImageResource, pictureUrl).isValid());

  QSignalSpy refused(browser, &ReportBrowser::linkRefused);
  const QString before = browser->toPlainText();
  for (const QString& href : {QString::fromStdString("file://" + other),
                              QString("javascript:alert(1)"), QString("other.html")}) {
    Click(*browser, href);
    EXPECT_EQ(browser->toPlainText(), before) << href.toStdString();
    // The source would become the target's URL if the browser had navigated; it stays empty
    // because the report is not opened through a URL.
    EXPECT_TRUE(browser->source().isEmpty()) << href.toStdString();
  }
  EXPECT_EQ(refused.count(), 3);
  // The tool tip names the link refused last, so this depends on "other.html" being the last entry
  // of the loop.
  EXPECT_EQ(QToolTip::text(),
            "This link leads out of the report and is not followed here: other.html");
  // Still at the top after the refused clicks, so the scrolling below can come only from the
  // "#far" link.
  EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
  Click(*browser, "#far");
  EXPECT_GT(browser->verticalScrollBar()->value(), 0);
  EXPECT_EQ(refused.count(), 3);
  EXPECT_TRUE(f.ui.opened.empty());
  EXPECT_TRUE(f.ui.messages.empty());
}

// The page draws a report's value marks as the report's style sheet says:
// the blanks at the end of "Gary " on their yellow mark, NULL on its badge.
// (Qt stops reading a style sheet at the first selector it cannot parse.)
TEST(ReportPageViewTest, ValueMarksKeepTheirColours) {
  // The HTML is built with the report's own style sheet and AppendVisibleValue, so a change to
  // either that the browser cannot draw shows up here.
  Fixture f;
  std::string html = std::string("<html><head><style>") + report_html::kExecutionStyle +
                     "</style></head><body><table class=\"verification\"><tbody><tr><td>1</td>"
                     "<td>x</td><td>first_name</td><td>";
  AppendVisibleValue(html, "Gary ", false);
  html += "</td></tr><tr><td>2</td><td>y</td><td>first_name</td><td>";
  AppendVisibleValue(html, "", true);
  html += "</td></tr></tbody></table></body></html>";
  const std::string report = f.dir.File("marks.html");
  ASSERT_TRUE(WriteFile(report, html));
  f.model.properties.SetLastVerifyReport(report);
  ReportPage page(f.model, 0);
  page.resize(700, 500);
  page.show();
  page.Activate();
  auto* browser = page.findChild<ReportBrowser*>("reportBrowser");
  ASSERT_NE(browser, nullptr);
  // Returns the background behind the last character of the match, because a cursor's charFormat
  // is that of the character before it. For "Gary" and its dot that is the dot standing for the
  // blank, not the name; for "NUL" it is the U inside the badge.
  auto background = [&](const QString& text) {
    const QTextCursor found = browser->document()->find(text);
    if (found.isNull()) return std::string("<not found>");
    QTextCursor at(browser->document());
    at.setPosition(found.selectionEnd());
    return at.charFormat().background().color().name().toStdString();
  };
  EXPECT_EQ(background(QString::fromUtf8("Gary\u00b7")), "#ffd966");
  EXPECT_EQ(background("NUL"), "#6d6d6d");
}

// The first line of the file becomes the column headers. The second "Row" line starts another
// group and stays in the table as a bold row, so four lines give three rows: data, group header,
// data.
TEST(ReportPageViewTest, ATabSeparatedReportIsATableWithItsGroupsHeaderRows) {
  Fixture f;
  const std::string report = f.dir.File("cleaning.txt");
  ASSERT_TRUE(WriteFile(report,
                        "Row\tKey: id\tOld Value\tNew Value\tApplied Rule\r\n"
                        "3\t17\tGary \tGary\tTrim\r\n"
                        "Row\tKey: order_id\tOld Value\tNew Value\tApplied Rule\r\n"
                        "4\t1004\tshiped\tshipped\tStatus spelling\r\n"));
  f.model.properties.SetLastClearReport(report);
  ReportPage page(f.model, 1);
  page.resize(700, 500);
  page.show();
  page.Activate();
  EXPECT_EQ(page.Caption(), "    Data Clearing Report");
  auto* table = page.findChild<QTableView*>("reportTable");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->isVisible());
  QAbstractItemModel* m = table->model();
  ASSERT_EQ(m->rowCount(), 3);
  ASSERT_EQ(m->columnCount(), 5);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Key: id");
  EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Applied Rule");
  EXPECT_EQ(m->index(0, 2).data().toString(), "Gary ");
  EXPECT_FALSE(m->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(m->index(1, 1).data().toString(), "Key: order_id");
  EXPECT_TRUE(m->index(1, 1).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(m->index(2, 3).data().toString(), "shipped");
  EXPECT_FALSE(m->flags(m->index(2, 3)) & Qt::ItemIsEditable);

  // A later look after a new run shows the new report.
  ASSERT_TRUE(WriteFile(report, "Row\tKey: id\tOld Value\tNew Value\tApplied Rule\r\n"));
  // The page must refill the model it already has: m was fetched before this second Activate and
  // is used again after it.
  page.Activate();
  // A file with just its header line has no rows but still shows the table, unlike the empty file
  // below.
  EXPECT_EQ(m->rowCount(), 0);
  EXPECT_TRUE(table->isVisible());
  // A run that found nothing leaves an empty file: the page says so.
  ASSERT_TRUE(WriteFile(report, ""));
  page.Activate();
  EXPECT_FALSE(table->isVisible());
  auto* empty = page.findChild<QLabel*>("reportEmpty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), "The report lists no records: the run found nothing to report.");
}

TEST(ReportPageViewTest, ATooLargeReportShowsItsBeginningAndOpensWholeOnRequest) {
  Fixture f;
  std::string html = "<html><body><h3>Execution Report for Verification</h3><table>"
                     "<tr><td>summary</td></tr></table><table>";
  // The loop stops at the first size above the limit. One row is 33 bytes and the closing tags 22,
  // so the file exceeds the limit by at most 55 bytes, which the notice still rounds to 20.0 MB.
  while (html.size() <= ReportPageModel::kMaxShownBytes)
    html += "<tr><td>1</td><td>Gary</td></tr>\n";
  html += "</table></body></html>";
  const std::string report = f.dir.File("big.html");
  ASSERT_TRUE(WriteFile(report, html));
  f.model.properties.SetLastVerifyReport(report);
  ReportPage page(f.model, 0);
  page.resize(700, 500);
  page.show();
  page.Activate();
  auto* notice = page.findChild<QFrame*>("reportNotice");
  ASSERT_TRUE(notice->isVisible());
  EXPECT_TRUE(page.findChild<QLabel*>("reportNoticeText")->text().startsWith("This report is 20.0 MB"));
  auto* browser = page.findChild<ReportBrowser*>("reportBrowser");
  EXPECT_TRUE(browser->toPlainText().contains("summary"));
  auto* open = page.findChild<QPushButton*>("openWholeReport");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "Open the Whole Report");
  QTest::mouseClick(open, Qt::LeftButton);
  // One entry, the report's own path: the button passes the complete file to the user interface
  // port, not the shortened text in the browser.
  EXPECT_EQ(f.ui.opened, std::vector<std::string>{report});
}

// No report yet: the message, and the page keeps what it showed.
TEST(ReportPageViewTest, WithoutAReportThePageSaysSoAndKeepsItsView) {
  Fixture f;
  const std::string report = f.dir.File("verification.html");
  ASSERT_TRUE(WriteFile(report, "<html><body>FIRST REPORT</body></html>"));
  f.model.properties.SetLastVerifyReport(report);
  ReportPage page(f.model, 0);
  page.Activate();
  std::filesystem::remove(report);
  page.Activate();
  // Exactly one message after two activations, so the first, which found its file, gave none. The
  // assertion also guards the index below.
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].caption, report);
  EXPECT_TRUE(page.findChild<ReportBrowser*>("reportBrowser")->toPlainText().contains("FIRST REPORT"));
}

}  // namespace
