// The statement review dialog over real cleaning runs (RunController with
// the window's reviewer) on SQLite files: the selection buttons, Cancel,
// Execute with a refused statement, the controls while the execution is on,
// the final counts kept shown, the settings, and a review of 100,000
// statements.

#include "gui/statement_review_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/program_settings.h"
#include "engine/statement_exec.h"
#include "review_driver_support.h"
#include "project/enums.h"
#include "window_run_support.h"

namespace {

// A table of `rows` rows whose V a cleaning rule sets to 'x' on every row;
// the table's check refuses it on row `refused` (0: on none).
struct ReviewFixture : WindowRunFixture {
  // Builds rows 1..rows with v = 'v1', 'v2' and so on. The inserts pass the check because no v is
  // 'x' yet; only the later update can break it. With refused = 17, setting v to 'x' fails on id
  // 17 alone. With 0 the check never fails, as the ids start at 1.
  explicit ReviewFixture(int rows, int refused = 0)
      : WindowRunFixture("create table t (id integer primary key, v text check (v <> 'x' or id <> " +
                         std::to_string(refused) +
                         "));"
                         "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                         std::to_string(rows) + ") insert into t select i, 'v' || i from n;") {
    Rule r;
    r.isVeldra = 1;
    r.table = "t";
    r.column = "v";
    r.colCheck = kCheckUnconditional;
    r.Action = kActReplaceValue;
    r.ActParams = "x";
    model.cleanList.rules = {r};
    // The reviewer is a member with an initializer, so it exists before this body runs. It is also
    // built from the base's settings, which are constructed earlier still.
    runs.SetReviewer(&reviewer);
  }

  // Counts in the database file itself instead of trusting the run's own numbers. The count comes
  // back as text, so tests compare it with strings such as "49".
  std::string Changed() { return SqliteText(file, "select count(*) from t where v = 'x'"); }

  QtStatementReviewer reviewer{nullptr, settings};
};

// click() does nothing on a disabled button, so the enabled state is asserted first to make such a
// step fail visibly. A failed assertion leaves only this helper, and the caller goes on.
void Click(QWidget* dialog, const char* name) {
  auto* b = dialog->findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  ASSERT_TRUE(b->isEnabled()) << name;
  b->click();
}

QString Status(QWidget* dialog) { return dialog->findChild<QLabel*>("statusText")->text(); }

// What the test saw while the review was open.
struct Seen {
  int boxes = 0;
  std::vector<std::string> boxTexts;
  // Checked from inside the execution (a message box, a progress step).
  int executingChecks = 0;
  // Set to true by the first check that finds a way out and not reset, so one bad moment during
  // the execution is enough to fail the test.
  bool closableWhileExecuting = false;
  QString doneStatus;
  // Starts as true, the failing value, so a run that never reaches the final state cannot pass by
  // accident.
  bool executeEnabledWhenDone = true;
  QString closeText;
  bool sawDone = false;
};

// Checks that neither Cancel nor the close box nor Esc ends the dialog.
void CheckLocked(StatementReviewDialog* dialog, Seen& seen) {
  // Counted so that a test can demand that at least one check took place; otherwise a dialog that
  // was never examined would look locked.
  ++seen.executingChecks;
  auto* cancel = dialog->findChild<QAbstractButton*>("cancelButton");
  if (cancel->isEnabled()) seen.closableWhileExecuting = true;
  // QWidget::close() returns false when the widget refuses the close event, which is the expected
  // answer here.
  if (dialog->close()) seen.closableWhileExecuting = true;  // the close box
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key event goes straight to the dialog, so the result does not depend on which widget has
  // the focus. QDialog normally treats Esc as a rejection.
  QApplication::sendEvent(dialog, &esc);
  // Looks at the outcome as well: after all three attempts the dialog must still be visible and
  // still executing.
  if (!dialog->isVisible() || dialog->Phase() != ReviewPhase::kExecuting)
    seen.closableWhileExecuting = true;
}

// A driver that runs `choose` on the dialog while the user chooses, answers
// each message box (checking the dialog is locked), and closes the dialog
// when the execution is done, after noting its final state.
ReviewDriver* Drive(ReviewFixture& f, Seen& seen, std::function<void(StatementReviewDialog*)> choose) {
  // The caller owns the returned driver and puts it in a unique_ptr. The callback keeps references
  // to f and seen, so both must be declared before that pointer and outlive it; choose is copied.
  return new ReviewDriver([&f, &seen, choose](QWidget* modal) {
    // Asked for on each call, because the dialog exists only while a review is open and the
    // pointer is null otherwise.
    StatementReviewDialog* dialog = f.reviewer.Dialog();
    // Message boxes come first: while one is open it is the modal widget, and the comparison with
    // the dialog below would skip it. The box must be answered for the execution to go on.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      ++seen.boxes;
      seen.boxTexts.push_back(box->text().toStdString());
      if (dialog && dialog->Phase() == ReviewPhase::kExecuting) CheckLocked(dialog, seen);
      box->button(QMessageBox::Ok)->click();
      return;
    }
    if (modal != dialog || dialog == nullptr) return;
    switch (dialog->Phase()) {
      case ReviewPhase::kChoosing:
        choose(dialog);
        break;
      case ReviewPhase::kExecuting:
        CheckLocked(dialog, seen);
        break;
      case ReviewPhase::kDone:
        seen.sawDone = true;
        // The final state is read before the click below, which closes the dialog.
        seen.doneStatus = Status(dialog);
        seen.executeEnabledWhenDone = dialog->findChild<QAbstractButton*>("executeButton")->isEnabled();
        seen.closeText = dialog->findChild<QAbstractButton*>("cancelButton")->text();
        // The same button serves both purposes: it cancels while choosing, and closes once the
        // execution is done.
        Click(dialog, "cancelButton");
        break;
    }
  });
}

TEST(StatementReviewDialogTest, OneRefusedStatementAmongFiftyGivesOneBoxAndTheFinalCounts) {
  ReviewFixture f(50, 17);
  Seen seen;
  bool statusEmptyAtFirst = false;
  // The driver must exist before RunAll, which returns only after the review has ended.
  std::unique_ptr<ReviewDriver> driver(Drive(f, seen, [&](StatementReviewDialog* d) {
    statusEmptyAtFirst = Status(d).isEmpty();
    EXPECT_EQ(d->windowTitle(), "Cleaning SQL Statements");
    Click(d, "executeButton");
  }));
  ASSERT_EQ(f.runs.RunAll(1), RunStart::kRan);
  ASSERT_FALSE(driver->GaveUp());
  EXPECT_TRUE(statusEmptyAtFirst);
  EXPECT_EQ(seen.boxes, 1);
  ASSERT_EQ(seen.boxTexts.size(), 1u);
  EXPECT_NE(seen.boxTexts[0].find("CHECK constraint failed"), std::string::npos) << seen.boxTexts[0];
  // The box shows the database's error first, then the refused statement on a new line.
  EXPECT_NE(seen.boxTexts[0].find("\r\nupdate "), std::string::npos) << seen.boxTexts[0];
  EXPECT_GE(seen.executingChecks, 1);
  EXPECT_FALSE(seen.closableWhileExecuting);
  ASSERT_TRUE(seen.sawDone);
  // Of 50 statements only the one for id 17 breaks the check, which leaves 49. The refusal does
  // not stop the statements after it.
  EXPECT_EQ(seen.doneStatus, "ALL: 50, OK: 49, Rejected: 1");
  EXPECT_FALSE(seen.executeEnabledWhenDone);
  EXPECT_EQ(seen.closeText, "Close");
  EXPECT_EQ(f.reviewer.Dialog(), nullptr);
  EXPECT_EQ(f.Changed(), "49");
  // The refused row keeps the value the fixture gave it, 'v' followed by its id.
  EXPECT_EQ(SqliteText(f.file, "select v from t where id = 17"), "v17");
  EXPECT_EQ(f.runs.LastOutcome().executed, 49);
  EXPECT_EQ(f.runs.LastOutcome().refused, 1);
  EXPECT_TRUE(f.ui.messages.empty()) << "the refusal is shown by the dialog only";
}

TEST(StatementReviewDialogTest, SelectionButtonsAndCancel) {
  struct Case {
    const char* name;
    std::function<void(StatementReviewDialog*)> choose;
    const char* changed;  // rows changed after the run
    int boxes;
  };
  // Every case starts from five rows with all statements checked, so the expected number is 5 less
  // the unchecked ones, or 0 when the dialog is left without executing.
  const std::vector<Case> cases = {
      {"clear then execute",
       [](StatementReviewDialog* d) {
         Click(d, "clearSelectionButton");
         Click(d, "executeButton");
       },
       "0", 0},
      {"cancel",
       [](StatementReviewDialog* d) { Click(d, "cancelButton"); }, "0", 0},
      {"close box", [](StatementReviewDialog* d) { d->close(); }, "0", 0},
      {"Esc",
       [](StatementReviewDialog* d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(d, &esc);
       },
       "0", 0},
      {"reverse twice, then uncheck two, execute",
       [](StatementReviewDialog* d) {
         auto* list = d->findChild<QTableView*>("statementList");
         QAbstractItemModel* m = list->model();
         // The first reverse unchecks all five and the second checks them again. Unchecking rows 1
         // and 3, counted from 0, then leaves 3 statements to execute.
         Click(d, "reverseSelectionButton");
         EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
         Click(d, "reverseSelectionButton");
         EXPECT_EQ(m->data(m->index(4, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
         // Writes the check state through the model, so no mouse position has to be worked out.
         EXPECT_TRUE(m->setData(m->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
         EXPECT_TRUE(m->setData(m->index(3, 0), Qt::Unchecked, Qt::CheckStateRole));
         Click(d, "executeButton");
       },
       "3", 0},
      {"clear, reverse (all checked), execute",
       [](StatementReviewDialog* d) {
         Click(d, "clearSelectionButton");
         Click(d, "reverseSelectionButton");
         Click(d, "executeButton");
       },
       "5", 0},
      {"clear, select all, execute",
       [](StatementReviewDialog* d) {
         Click(d, "clearSelectionButton");
         Click(d, "selectAllButton");
         Click(d, "executeButton");
       },
       "5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new database for each case, so that rows changed by one do not count in the next.
    ReviewFixture f(5);
    Seen seen;
    std::unique_ptr<ReviewDriver> driver(Drive(f, seen, c.choose));
    // A cancelled review also counts as a run, so kRan is expected in all cases.
    ASSERT_EQ(f.runs.RunAll(1), RunStart::kRan);
    ASSERT_FALSE(driver->GaveUp());
    EXPECT_EQ(f.Changed(), c.changed);
    EXPECT_EQ(seen.boxes, c.boxes);
    EXPECT_EQ(f.reviewer.Dialog(), nullptr);
  }
}

TEST(StatementReviewDialogTest, ColumnWidthAndPlacementSurviveTheDialog) {
  ReviewFixture f(3);
  QString helpAsked;
  // Only records the topic; it is compared after the run, once F1 has been sent below.
  f.reviewer.onHelp = [&](QWidget*, const QString& topic) { helpAsked = topic; };
  Seen seen;
  std::unique_ptr<ReviewDriver> driver(Drive(f, seen, [](StatementReviewDialog* d) {
    auto* list = d->findChild<QTableView*>("statementList");
    // The default of "EXE_W1", or the list's width where that is wider.
    EXPECT_EQ(list->columnWidth(0), std::max(560, list->viewport()->width()));
    EXPECT_GE(d->width(), 620);
    EXPECT_GE(d->height(), 200);
    EXPECT_EQ(d->minimumSize(), QSize(620, 200));
    EXPECT_EQ(d->HelpTopic(), "exec.html");
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(d, &f1);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              "SQL Statement");
    // A width wider than the list stays; a narrower one is the column's
    // own (saved), and the column fills the list.
    list->setColumnWidth(0, 2000);
    EXPECT_EQ(list->columnWidth(0), 2000);
    // Two widths part here: 333 is remembered as the column's own, while the column on screen is
    // stretched to the list.
    list->setColumnWidth(0, 333);
    d->resize(700, 300);
    QApplication::processEvents();
    // Makes sure the next check means something: only a list wider than 333 has to stretch the
    // column.
    EXPECT_GT(list->viewport()->width(), 333);
    EXPECT_EQ(list->columnWidth(0), list->viewport()->width());
    Click(d, "cancelButton");
  }));
  ASSERT_EQ(f.runs.RunAll(1), RunStart::kRan);
  ASSERT_FALSE(driver->GaveUp());
  EXPECT_EQ(helpAsked, "exec.html");
  // The saved width is the 333 that was set, not the stretched one that was shown.
  EXPECT_EQ(f.settings.getInt("EXE_W1"), 333);
  EXPECT_EQ(f.settings.getInt("ShowAndExecDlg.width"), 700);
  EXPECT_EQ(f.settings.getInt("ShowAndExecDlg.height"), 300);
  ASSERT_TRUE(f.settings.SaveData());

  // A new settings object from the file: the next dialog opens as left.
  ProgramSettings again;
  again.SetFilePath(f.dir.File("veldra.ini"));
  ASSERT_TRUE(again.LoadData());
  // The review is built over this vector and the dialog over the review, so they are declared in
  // that order and outlive the dialog.
  std::vector<BoundStatement> none;
  StatementReview empty(none);
  StatementReviewDialog d(empty, again);
  EXPECT_EQ(d.size(), QSize(700, 300));
  d.show();
  // The viewport's width is settled only once the window is on screen, and the column check below
  // depends on it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTableView* list = d.findChild<QTableView*>("statementList");
  EXPECT_EQ(list->columnWidth(0), std::max(333, list->viewport()->width()));
}

TEST(StatementReviewDialogTest, AHundredThousandStatementsOpenWithoutAWidgetEach) {
  ReviewFixture f(100000);
  // Starts at -1, which no real count gives, so a callback that never ran shows up in the checks.
  int rows = -1;
  int widgets = -1;
  QString last;
  bool fixedRows = false;
  std::unique_ptr<ReviewDriver> driver(new ReviewDriver([&](QWidget* modal) {
    StatementReviewDialog* d = f.reviewer.Dialog();
    if (modal != d || d == nullptr) return;
    auto* list = d->findChild<QTableView*>("statementList");
    rows = list->model()->rowCount();
    // Rows count from 0, so 99999 is the last of the 100000; its statement must contain the id
    // 100000.
    last = list->model()->data(list->model()->index(99999, 0), Qt::DisplayRole).toString();
    // findChildren searches all levels below the dialog, so widgets nested inside the list would
    // be counted too.
    widgets = static_cast<int>(d->findChildren<QWidget*>().size());
    // With fixed row heights the header need not measure the contents of each row, which matters
    // at this size.
    fixedRows = list->verticalHeader()->sectionResizeMode(0) == QHeaderView::Fixed;
    list->scrollToBottom();
    Click(d, "cancelButton");
  }));
  ASSERT_EQ(f.runs.RunAll(1), RunStart::kRan);
  ASSERT_FALSE(driver->GaveUp());
  EXPECT_EQ(rows, 100000);
  EXPECT_TRUE(last.startsWith("update ")) << last.toStdString();
  EXPECT_NE(last.indexOf("100000"), -1) << last.toStdString();
  EXPECT_LT(widgets, 50) << "the list draws its rows; it makes no widget per statement";
  EXPECT_TRUE(fixedRows);
  // The dialog was cancelled, so none of the statements reached the table.
  EXPECT_EQ(f.Changed(), "0");
}

}  // namespace
