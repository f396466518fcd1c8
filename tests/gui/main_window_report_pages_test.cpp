// The window driven with its keys as a person drives it: load a project,
// connect, run, and read the report on its report page.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <string>

#include "gui/connection_dialog.h"
#include "gui/main_window.h"
#include "main_window_support.h"
#include "gui/modal_driver.h"
#include "gui/report_browser.h"
#include "gui/report_page.h"
#include "support/temp_dir.h"

namespace {

// A key pressed on the window, which must be active to get it.
void Press(MainWindow& window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Activate(&window);
  QTest::keyClick(&window, key, mods);
}

// A key pressed on the navigation tree (which has the focus after a click).
void PressOnTree(MainWindow& window, Qt::Key key) {
  auto* tree = window.findChild<QTreeWidget*>("navigationTree");
  Activate(&window);
  tree->setFocus();
  QTest::keyClick(tree, key);
}

// What the report page's browser shows, and what a document made of the
// file's HTML shows: the same text.
std::string ShownText(ReportPage& page) {
  return page.findChild<ReportBrowser*>("reportBrowser")->toPlainText().toStdString();
}
std::string TextOf(const std::string& html) {
  QTextDocument doc;
  doc.setHtml(QString::fromStdString(html));
  return doc.toPlainText().toStdString();
}

TEST(MainWindowReportPagesTest, KeysLoadConnectRunAndTheReportPageShowsTheReport) {
  WindowFixture f;
  const std::string project = MakeDemoProject(f.dir, "verify-demo.vdp");
  ASSERT_TRUE(f.Make());
  EXPECT_FALSE(f.model->Connected());

  // Ctrl+O: the project from the file dialog; it connects to its database.
  {
    ModalAnswerer answer;
    answer.fileToChoose = QString::fromStdString(project);
    Press(*f.window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(answer.seen, QStringList("Load Project from: (dialog)"));
  }
  ASSERT_EQ(f.model->CurrentPath(), project);
  ASSERT_TRUE(f.model->Connected());
  // F3 disconnects; F2 connects again through the connection dialog, with
  // the demo database's file typed in.
  Press(*f.window, Qt::Key_F3);
  ASSERT_FALSE(f.model->Connected());
  Activate(f.window.get());
  const std::string db = f.dir.File("out/demo.db");
  WhenModal<ConnectionDialog>([&](ConnectionDialog* dialog) {
    QLineEdit* file = dialog->findChild<QLineEdit*>("databaseFileEdit");
    file->setFocus();
    file->selectAll();
    QTest::keyClicks(file, QString::fromStdString(db));
    QTest::keyClick(file, Qt::Key_Return);
    if (dialog->isVisible()) dialog->findChild<QPushButton*>("cancelButton")->click();
  });
  QTest::keyClick(f.window.get(), Qt::Key_F2);
  ASSERT_TRUE(f.model->Connected());
  EXPECT_EQ(f.model->Connection().connectionString, "Database=" + db);

  // Ctrl+F runs the verification and shows its page.
  Press(*f.window, Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(f.window->CurrentPage(), 1);
  ASSERT_TRUE(f.window->Runs().LastOutcome().reportWritten);
  const std::string reportFile = f.dir.File("out/verification-report.html");
  const std::string report = ReadFile(reportFile);
  ASSERT_FALSE(report.empty());

  // Down in the tree: Execution > Report, the report of that run.
  PressOnTree(*f.window, Qt::Key_Down);
  ASSERT_EQ(f.window->CurrentPage(), 8);
  auto* page = dynamic_cast<ReportPage*>(f.window->PageAt(8));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->Caption(), "    Data Verification Report");
  EXPECT_EQ(page->View().path, reportFile);
  EXPECT_EQ(page->View().html, report);
  const std::string shown = ShownText(*page);
  EXPECT_EQ(shown, TextOf(report));
  EXPECT_NE(shown.find("Execution Report for Verification"), std::string::npos);
  EXPECT_NE(shown.find("customers"), std::string::npos);
  EXPECT_NE(shown.find("Every customer has an e-mail address"), std::string::npos);

  // Up past Execution's Verification and Execution itself: Project >
  // Report, the project report of the loaded rules.
  for (int i = 0; i < 3; ++i) PressOnTree(*f.window, Qt::Key_Up);
  ASSERT_EQ(f.window->CurrentPage(), 10);
  auto* projectPage = dynamic_cast<ReportPage*>(f.window->PageAt(10));
  ASSERT_NE(projectPage, nullptr);
  const std::string projectText = ShownText(*projectPage);
  EXPECT_NE(projectText.find("Project Report"), std::string::npos);
  EXPECT_NE(projectText.find("Verification Rules, 31 items"), std::string::npos);
  EXPECT_NE(projectText.find("Verification demo: what is wrong in the shop"), std::string::npos);
  EXPECT_EQ(projectPage->View().html, ReadFile(projectPage->View().path));
}

// A cleaning report written as "Text" shows as a table, one row per line
// after the header line, after a cleaning run whose review is closed.
TEST(MainWindowReportPagesTest, ATextCleaningReportShowsAsATable) {
  WindowFixture f;
  std::string project = MakeDemoProject(f.dir, "clean-demo.vdp");
  std::string text = ReadFile(project);
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"Format2=0", "Format2=2"},
        {"ClearReport=out/cleaning-report.html", "ClearReport=out/cleaning-report.txt"}}) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  ASSERT_TRUE(WriteFile(project, text));
  MainWindowOptions options;
  options.switches.project = project;
  ASSERT_TRUE(f.Make(options));
  ASSERT_TRUE(f.model->Connected());
  {
    // The statements' review is closed: nothing is executed.
    ModalAnswerer answer;
    Press(*f.window, Qt::Key_R, Qt::ControlModifier);
  }
  ASSERT_EQ(f.window->CurrentPage(), 3);
  const std::string reportFile = f.dir.File("out/cleaning-report.txt");
  const std::string report = ReadFile(reportFile);
  ASSERT_FALSE(report.empty());
  size_t lines = 0;
  for (char c : report) lines += c == '\n';

  // Down in the tree: Execution > Clearing's Report.
  PressOnTree(*f.window, Qt::Key_Down);
  ASSERT_EQ(f.window->CurrentPage(), 9);
  auto* page = dynamic_cast<ReportPage*>(f.window->PageAt(9));
  ASSERT_NE(page, nullptr);
  auto* table = page->findChild<QTableView*>("reportTable");
  ASSERT_TRUE(table->isVisible());
  ASSERT_EQ(table->model()->rowCount(), static_cast<int>(lines) - 1);
  EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "Row");
  EXPECT_EQ(table->model()->headerData(2, Qt::Horizontal).toString(), "Old Value");
  // The first record's cells are the fields of the file's second line.
  const size_t second = report.find('\n') + 1;
  const std::string line = report.substr(second, report.find('\r', second) - second);
  QStringList cells;
  for (int c = 0; c < table->model()->columnCount(); ++c)
    cells << table->model()->index(0, c).data().toString();
  while (!cells.isEmpty() && cells.back().isEmpty()) cells.removeLast();
  EXPECT_EQ(cells.join('\t').toStdString(), line);
}

}  // namespace
