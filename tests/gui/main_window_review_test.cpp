// The main window with its execution pages, its log page and the statement
// review: a cleaning run of the demo project (Ctrl+R) opens the review,
// executes what it keeps checked and fills the cleaning execution page.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>

#include "gui/execution_page_view.h"
#include "gui/log_page_view.h"
#include "gui/main_window.h"
#include "gui/statement_review_dialog.h"
#include "main_window_support.h"
#include "review_driver_support.h"

namespace {

// Gives the options of a start with this project on the command line; the other switches keep
// their defaults.
MainWindowOptions WithProject(const std::string& project) {
  MainWindowOptions o;
  o.switches.project = project;
  return o;
}

TEST(MainWindowReviewTest, TheExecutionAndLogPagesAreTheirViews) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  // Pages 1 and 3 share one view class, so only the captions below tell verification from
  // cleaning.
  EXPECT_NE(dynamic_cast<ExecutionPageView*>(f.window->PageAt(1)), nullptr);
  EXPECT_NE(dynamic_cast<ExecutionPageView*>(f.window->PageAt(3)), nullptr);
  EXPECT_NE(dynamic_cast<LogPageView*>(f.window->PageAt(5)), nullptr);
  EXPECT_EQ(f.window->PageAt(1)->Caption(), "     Data Verification Rules Execution");
  EXPECT_EQ(f.window->PageAt(3)->Caption(), "     Data Clearing Rules Execution");
  // The log text is filled when the page is activated, so the page has to be shown before its text
  // is read.
  f.window->ShowPageIndex(5);
  auto* text = f.window->PageAt(5)->findChild<QPlainTextEdit*>("logText");
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->toPlainText().isEmpty()) << "the log's last rows at activation";
}

TEST(MainWindowReviewTest, ACleaningRunIsReviewedAndExecutedFromTheWindow) {
  WindowFixture f;
  ASSERT_TRUE(f.Make(WithProject(MakeDemoProject(f.dir, "clean-demo.vdp"))));
  ASSERT_TRUE(f.model->Connected());
  // These start values cannot pass the checks below, so a review that never opens fails the test.
  int statements = -1;
  QString done;
  QWidget* owner = nullptr;
  int boxes = 0;
  // The driver hands over the modal widget, and the callback acts by its type and phase: a message
  // box is acknowledged, a choosing review is executed, a finished one is closed. Other phases are
  // left alone so that the execution can go on.
  ReviewDriver driver([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // The refusals are the review's own boxes.
      if (qobject_cast<StatementReviewDialog*>(box->parentWidget()) != nullptr) ++boxes;
      box->button(QMessageBox::Ok)->click();
      return;
    }
    auto* dialog = qobject_cast<StatementReviewDialog*>(modal);
    if (dialog == nullptr) return;
    if (dialog->Phase() == ReviewPhase::kChoosing) {
      owner = dialog->parentWidget();
      // The row count is taken before Execute is clicked, as the total that the final status text
      // must report.
      statements = dialog->findChild<QTableView*>("statementList")->model()->rowCount();
      dialog->findChild<QAbstractButton*>("executeButton")->click();
    } else if (dialog->Phase() == ReviewPhase::kDone) {
      done = dialog->findChild<QLabel*>("statusText")->text();
      dialog->findChild<QAbstractButton*>("cancelButton")->click();
    }
  });
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_FALSE(driver.GaveUp());
  EXPECT_EQ(f.window->CurrentPage(), 3);
  EXPECT_EQ(owner, f.window.get());
  ASSERT_GT(statements, 0);
  // The run is over when the key press returns, so its outcome can be read without waiting.
  const RunOutcome& outcome = f.window->Runs().LastOutcome();
  EXPECT_GT(outcome.executed, 0);
  // One box of the review is expected for each refused statement.
  EXPECT_EQ(outcome.refused, boxes);
  // With 5 statements of which 1 is refused, the text would be "ALL: 5, OK: 4, Rejected: 1".
  EXPECT_EQ(done.toStdString(), "ALL: " + std::to_string(statements) + ", OK: " +
                                    std::to_string(outcome.executed) +
                                    ", Rejected: " + std::to_string(outcome.refused));
  auto* grid = f.window->PageAt(3)->findChild<QTableView*>("executionList");
  ASSERT_NE(grid, nullptr);
  EXPECT_GT(grid->model()->rowCount(), 0);
  // Runs() numbers its pages apart from the window: its page 1 holds the cleaning lines that
  // window page 3 shows.
  EXPECT_EQ(static_cast<size_t>(grid->model()->rowCount()), f.window->Runs().Page(1).LineCount());
}

}  // namespace
