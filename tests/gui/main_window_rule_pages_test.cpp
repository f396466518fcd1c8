// The rule list pages inside the real main window: pages 0 and 2 show the
// loaded project's rules, the Rule menu and Ctrl+E act on the selected row,
// and Run One Rule (the page's button and the Run menu) runs the rule of
// the selected row.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "gui/main_window.h"
#include "gui/modal_driver.h"
#include "gui/rule_editor_dialog.h"
#include "gui/rule_list_page.h"
#include "main_window_support.h"

namespace {

RuleListPage* ListPage(MainWindow& w, int index) { return dynamic_cast<RuleListPage*>(w.PageAt(index)); }

TEST(MainWindowRulePagesTest, PagesShowTheProjectAndTheRuleCommandsActOnTheSelectedRow) {
  WindowFixture f;
  const std::string project = MakeDemoProject(f.dir, "verify-demo.vdp");
  MainWindowOptions options;
  options.switches.project = project;
  ASSERT_TRUE(f.Make(options));
  RuleListPage* verify = ListPage(*f.window, 0);
  RuleListPage* clean = ListPage(*f.window, 2);
  ASSERT_NE(verify, nullptr);
  ASSERT_NE(clean, nullptr);
  EXPECT_EQ(verify->Kind(), 0);
  EXPECT_EQ(clean->Kind(), 1);
  QTableView* rows = verify->findChild<QTableView*>("ruleList");
  const int count = rows->model()->rowCount();
  ASSERT_GE(count, 3) << "the demo project has fewer verification rules than this test needs";
  EXPECT_EQ(static_cast<size_t>(count), f.model->verifyList.rules.size());

  f.window->findChild<QTreeWidget*>("navigationTree")->setCurrentItem(f.window->TreeItem(0));
  ASSERT_EQ(f.window->CurrentPage(), 0);
  verify->SelectRow(1);
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(f.model->verifyList.rules[1].enabled, 0);
  EXPECT_EQ(rows->model()->data(rows->model()->index(1, 3)).toString(), "No");
  EXPECT_EQ(f.model->Modified(), 1);
  f.window->findChild<QAction*>("actionEnableDisableRule")->trigger();
  EXPECT_EQ(f.model->verifyList.rules[1].enabled, 1);

  // Run One Rule on the third row runs the third rule.
  verify->SelectRow(2);
  verify->findChild<QPushButton*>("runOneRuleButton")->click();
  const RunOutcome& outcome = f.window->Runs().LastOutcome();
  ASSERT_EQ(outcome.ruleResults.size(), 1u);
  const Rule& third = f.model->verifyList.rules[2];
  EXPECT_EQ(outcome.ruleResults[0].table, third.table);
  EXPECT_EQ(outcome.ruleResults[0].column, third.column);
  EXPECT_EQ(outcome.ruleResults[0].description, third.note.empty() ? third.Describe() : third.note);
  // The Run menu's item takes the same row.
  f.window->findChild<QAction*>("actionRunOneVerification")->trigger();
  ASSERT_EQ(f.window->Runs().LastOutcome().ruleResults.size(), 1u);
  EXPECT_EQ(f.window->Runs().LastOutcome().ruleResults[0].column, third.column);

  // New Project empties both pages.
  f.model->SetModified();
  ModalAnswerer answer(QMessageBox::No);
  f.window->findChild<QAction*>("actionNewProject")->trigger();
  EXPECT_EQ(rows->model()->rowCount(), 0);
  EXPECT_EQ(clean->findChild<QTableView*>("ruleList")->model()->rowCount(), 0);
}

// Modify the Rule opens the verification editor on the selected rule, its
// preview reads the demo database, and Save hands the edit back to the page.
TEST(MainWindowRulePagesTest, ModifyOpensTheRuleEditorAndSaveChangesTheRule) {
  WindowFixture f;
  const std::string project = MakeDemoProject(f.dir, "verify-demo.vdp");
  MainWindowOptions options;
  options.switches.project = project;
  ASSERT_TRUE(f.Make(options));
  RuleListPage* verify = ListPage(*f.window, 0);
  ASSERT_NE(verify, nullptr);
  f.window->findChild<QTreeWidget*>("navigationTree")->setCurrentItem(f.window->TreeItem(0));
  verify->SelectRow(0);
  const Rule before = f.model->verifyList.rules[0];
  // A freshly loaded project is not modified.
  ASSERT_EQ(f.model->Modified(), 0);
  QString title, table, summary;
  WhenModal<RuleEditorDialog>([&](RuleEditorDialog* d) {
    title = d->windowTitle();
    table = d->findChild<QComboBox*>("table")->currentText();
    d->findChild<QPushButton*>("preview")->click();
    summary = d->findChild<QLabel*>("previewSummary")->text();
    d->findChild<QLineEdit*>("note")->setText("edited in the editor");
    d->findChild<QPushButton*>("save")->click();
  });
  f.window->findChild<QAction*>("actionModifyRule")->trigger();
  EXPECT_EQ(title, "Data Verification Rule Editor");
  EXPECT_FALSE(table.isEmpty());
  EXPECT_TRUE(summary.contains("rows checked")) << summary.toStdString();
  EXPECT_FALSE(f.window->Runs().Running());
  const Rule& after = f.model->verifyList.rules[0];
  EXPECT_EQ(after.note, "edited in the editor");
  EXPECT_EQ(after.table, before.table);
  EXPECT_EQ(after.column, before.column);
  EXPECT_EQ(f.model->Modified(), 1);
}

}  // namespace
