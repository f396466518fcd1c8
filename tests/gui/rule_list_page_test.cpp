// The rule list pages as real widgets on the offscreen platform: columns,
// buttons and popup menu, double click and Del, saved widths, the rows after
// a load, the run requests and a list of 10,000 rules. The messages go
// through a scripted UiServices; the project's sessions are a real SQLite
// file.

#include "gui/rule_list_page.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/session_port.h"
#include "common/db.h"
#include "gui/qt_ui_services.h"
#include "project/enums.h"
#include "project/project_file.h"
#include "support/scripted_ui.h"
#include "support/session_ports.h"
#include "support/temp_dir.h"

namespace {

// Drives the rule list page through child widgets looked up by object name and compares the
// table's cells with the rules held in the AppModel. MakeRule builds the rules, Fixture supplies
// settings, scripted messages, sessions and the model, and the small helpers reach cells, buttons
// and menu actions. The usual order is to fill verifyList (kind 0) or cleanList (kind 1), build
// the page on that model, act, then check cells, messages and model together. The last test uses
// real message boxes instead, which WhenMessageBox answers from a timer while the page's call is
// blocked.
Rule MakeRule(int kind, const std::string& column, const std::string& note = "") {
  Rule r;
  r.isVeldra = kind;
  r.table = "orders";
  r.column = column;
  // This check gives the description its wording: column "id" reads "orders.id is NULL" in a
  // verification rule, while a cleaning rule on "c1" reads "IF orders.c1 is NULL THEN replace to
  // ''".
  r.colCheck = kCheckIsNull;
  r.note = note;
  return r;
}

// The members are built before the constructor body runs, so the model already exists when the
// settings are loaded and the session is opened. With connected set to false the database file is
// still made, but no session is opened on it.
struct Fixture {
  explicit Fixture(bool connected = true) {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    const std::string file = dir.File("orders.db");
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "create table orders (id integer primary key, customer text)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // The raw handle serves just to create the table; it is closed before the session opens the
    // same file.
    sqlite3_close(raw);
    if (connected) {
      CONN_INFO info;
      info.mode = 1;
      info.connectionString = "Database=" + file;
      sessions.Replace(info);
    }
  }
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  FileSessions sessions;
  // The model is built from the settings, ui and sessions members, so it has to be declared after
  // them. Members are destroyed in reverse order, which makes the model go first and the temp
  // directory last.
  AppModel model{settings, ui, sessions, false};
};

// findChild searches the whole widget tree and gives null if no table view bears this object name,
// so renaming the widget breaks the tests.
QTableView* List(RuleListPage& page) { return page.findChild<QTableView*>("ruleList"); }

// Reads the model rather than the painted view, so it works on a page that was never shown.
// Columns count from 0: Type, Description, Note, Active.
QString Cell(RuleListPage& page, int row, int column) {
  QAbstractItemModel* m = List(page)->model();
  return m->data(m->index(row, column)).toString();
}

QPushButton* Button(RuleListPage& page, const char* name) { return page.findChild<QPushButton*>(name); }

// Actions are found by object name among the menu's children, because their texts also carry a tab
// and a shortcut, as in "Drop the Rule\tDel".
QAction* MenuAction(RuleListPage& page, const char* name) {
  return page.PopupMenu()->findChild<QAction*>(name);
}

TEST(RuleListPageWidgetTest, ColumnsButtonsAndMenuOfBothKinds) {
  struct Case {
    int kind;
    QString caption;
    QString remove;
    QString help;
  } cases[] = {{0, "     Data Verification Rule List", "Remo&ve", "rules.html"},
               {1, "     Data Cleaning Rule List", "&Remove", "veldra.html"}};
  for (const Case& c : cases) {
    Fixture f;
    RuleListPage page(f.model, c.kind);
    EXPECT_EQ(page.Caption(), c.caption);
    EXPECT_EQ(page.HelpTopic(), c.help);
    QTableView* list = List(page);
    ASSERT_NE(list, nullptr);
    const QStringList titles = {"Type", "Description", "Note", "Active"};
    ASSERT_EQ(list->model()->columnCount(), 4);
    for (int col = 0; col < 4; ++col)
      EXPECT_EQ(list->model()->headerData(col, Qt::Horizontal).toString(), titles[col]);
    EXPECT_TRUE(list->showGrid());
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(Button(page, "addRuleButton")->text(), "&Add...");
    EXPECT_EQ(Button(page, "editRuleButton")->text(), "&Edit...");
    EXPECT_EQ(Button(page, "removeRuleButton")->text(), c.remove);
    EXPECT_EQ(Button(page, "runOneRuleButton")->text(), "Run &One Rule");
    EXPECT_EQ(Button(page, "runAllRulesButton")->text(), "&Run All Rules");

    QStringList items;
    // A separator has no text of its own to compare, so it is written as "-" to pin its place in
    // the order.
    for (QAction* a : page.PopupMenu()->actions()) items << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Add Rule...", "Modify the Rule...", "Drop the Rule\tDel", "-",
                                  "Enable or Disable the Rule\tCtrl+E"}));
    EXPECT_EQ(page.PopupMenu()->defaultAction(), MenuAction(page, "modifyRuleAction"));
  }
}

TEST(RuleListPageWidgetTest, RowsShowTheWorkingCopyAndFollowTheCommands) {
  Fixture f;
  f.model.verifyList.rules = {MakeRule(0, "id", "first"), MakeRule(0, "customer")};
  // Stands in for the rule editor: it changes the note and returns true, as for an accepted edit.
  // A note of "edited" therefore shows which rule went through this callback, for Edit and Add
  // alike.
  RuleListPage page(f.model, 0, [](Rule& rule, bool) {
    rule.note = "edited";
    return true;
  });
  page.resize(700, 400);
  page.show();
  EXPECT_EQ(List(page)->model()->rowCount(), 2);
  EXPECT_EQ(Cell(page, 0, 0), "Field");
  EXPECT_EQ(Cell(page, 0, 1), "orders.id is NULL");
  EXPECT_EQ(Cell(page, 0, 2), "first");
  EXPECT_EQ(Cell(page, 0, 3), "Yes");

  // A double click on a row edits that row's rule.
  QTableView* list = List(page);
  // The row's rectangle comes from the view's layout, which is why the page is sized and shown
  // before this point.
  const QRect second = list->visualRect(list->model()->index(1, 1));
  // As a person double-clicks: a click, then the second press.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  EXPECT_EQ(page.SelectedRow(), 1);
  EXPECT_EQ(Cell(page, 1, 2), "edited");
  EXPECT_EQ(Cell(page, 0, 2), "first");
  EXPECT_EQ(f.model.Modified(), 1);

  // The popup menu's toggle, on the selected row.
  MenuAction(page, "toggleRuleAction")->trigger();
  EXPECT_EQ(Cell(page, 1, 3), "No");

  // Add appends a row and selects it.
  Button(page, "addRuleButton")->click();
  ASSERT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(page.SelectedRow(), 2);
  EXPECT_EQ(Cell(page, 2, 2), "edited");

  // Del released on the list removes the selected rule after the question.
  page.SelectRow(0);
  // The scripted answer must be set before the key is sent. With kNo the three rows stay; with
  // kYes two are left, and the customer rule moves up from row 1 to row 0.
  f.ui.answers = {MsgAnswer::kNo};
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->model()->rowCount(), 3);
  f.ui.answers = {MsgAnswer::kYes};
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(Cell(page, 0, 1), "orders.customer is NULL");
  // One question per Del press: the first was answered No, the second Yes.
  ASSERT_EQ(f.ui.messages.size(), 2u);
  EXPECT_EQ(f.ui.messages[1].text, "Do you wish to delete selected rule?");
  EXPECT_EQ(f.model.verifyList.rules.size(), 2u);
}

TEST(RuleListPageWidgetTest, WithoutSelectionOrConnectionTheCommandsSaySo) {
  Fixture f(false);
  f.model.cleanList.rules = {MakeRule(1, "id")};
  int opened = 0;
  // The comma expression counts the call and then returns true; a count still at 0 at the end
  // proves that no command got as far as the editor.
  RuleListPage page(f.model, 1, [&](Rule&, bool) { return ++opened, true; });
  Button(page, "addRuleButton")->click();
  Button(page, "editRuleButton")->click();
  Button(page, "removeRuleButton")->click();
  ASSERT_EQ(f.ui.messages.size(), 3u);
  EXPECT_EQ(f.ui.messages[0].text, "Please establish the database connection first.");
  // Neither a connection nor a selection exists here, yet Edit and Remove report the missing
  // selection, while Add, which needs no row, reports the connection.
  EXPECT_EQ(f.ui.messages[1].text, "No selected rule");
  EXPECT_EQ(f.ui.messages[2].text, "No selected rule");
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(List(page)->model()->rowCount(), 1);
}

TEST(RuleListPageWidgetTest, RunButtonsAskTheWindowWithTheRowsPosition) {
  Fixture f;
  f.model.cleanList.rules = {MakeRule(1, "a"), MakeRule(1, "b"), MakeRule(1, "c")};
  RuleListPage page(f.model, 1);
  // The spies record signals from here on, so they are attached before the first click.
  QSignalSpy one(&page, &RuleListPage::runOneRequested);
  QSignalSpy all(&page, &RuleListPage::runAllRequested);
  Button(page, "runOneRuleButton")->click();  // nothing selected
  EXPECT_EQ(one.count(), 0);
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text, "No selected rule");
  page.SelectRow(2);
  Button(page, "runOneRuleButton")->click();
  ASSERT_EQ(one.count(), 1);
  // The first argument is the page's kind and the second the zero-based row, so the third rule "c"
  // arrives as 1 and 2.
  EXPECT_EQ(one[0][0].toInt(), 1);
  EXPECT_EQ(one[0][1].toInt(), 2);
  Button(page, "runAllRulesButton")->click();
  ASSERT_EQ(all.count(), 1);
  EXPECT_EQ(all[0][0].toInt(), 1);

  // Running state has to reach the buttons and the popup menu's actions alike, since both lead to
  // the same commands.
  page.SetRunning(true);
  EXPECT_FALSE(Button(page, "addRuleButton")->isEnabled());
  EXPECT_FALSE(Button(page, "runAllRulesButton")->isEnabled());
  EXPECT_FALSE(MenuAction(page, "dropRuleAction")->isEnabled());
  page.SetRunning(false);
  EXPECT_TRUE(Button(page, "runOneRuleButton")->isEnabled());
}

TEST(RuleListPageWidgetTest, PopupMenuOpensAtTheListAndClosingItDoesNothing) {
  Fixture f;
  f.model.verifyList.rules = {MakeRule(0, "a")};
  RuleListPage page(f.model, 0);
  page.resize(600, 300);
  page.show();
  QTableView* list = List(page);
  page.SelectRow(0);
  const QPoint at = list->visualRect(list->model()->index(0, 1)).center();
  // Emits the request directly in place of a right click. The position is in viewport coordinates,
  // as visualRect returns them.
  emit list->customContextMenuRequested(at);
  // Keeps processing events until the menu is visible, for up to 5 seconds.
  QTRY_VERIFY_WITH_TIMEOUT(page.PopupMenu()->isVisible(), 5000);
  page.PopupMenu()->close();
  EXPECT_FALSE(page.PopupMenu()->isVisible());
  EXPECT_EQ(f.model.Modified(), 0);
  EXPECT_EQ(Cell(page, 0, 3), "Yes");
  EXPECT_TRUE(f.ui.messages.empty());
}

TEST(RuleListPageWidgetTest, WidthsComeFromTheSettingsAndAreSavedOnLeaving) {
  Fixture f;
  // Set before the page is built, since the page takes its column widths from the settings when it
  // is constructed. P_W1 to P_W4 belong to columns 0 to 3.
  f.settings.setInt("P_W2", 321);
  RuleListPage page(f.model, 0);
  QHeaderView* header = List(page)->horizontalHeader();
  EXPECT_EQ(header->sectionSize(0), 60);  // the registered default
  EXPECT_EQ(header->sectionSize(1), 321);
  header->resizeSection(2, 144);
  page.Deactivate();
  // A second settings object reads the file afresh, which proves that Deactivate wrote the widths
  // to disk and not just to memory.
  ProgramSettings reread;
  reread.SetFilePath(f.dir.File("veldra.ini"));
  reread.LoadData();
  EXPECT_EQ(reread.getInt("P_W1"), 60);
  EXPECT_EQ(reread.getInt("P_W2"), 321);
  EXPECT_EQ(reread.getInt("P_W3"), 144);
  EXPECT_EQ(reread.getInt("P_W4"), 45);
}

// The Description column takes the width the other columns leave, never
// less than its own width, and its own width is what is saved; rows are one
// line of text high.
TEST(RuleListPageWidgetTest, DescriptionFillsTheFreeWidthAndRowsAreOneLineHigh) {
  Fixture f;
  f.model.verifyList.rules.push_back(MakeRule(0, "c1", "a note"));
  RuleListPage page(f.model, 0);
  page.resize(900, 400);
  page.show();
  QTableView* list = List(page);
  QHeaderView* header = list->horizontalHeader();
  // The widths below depend on the final viewport size, so the window must be exposed before they
  // are read.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  const int others = header->sectionSize(0) + header->sectionSize(2) + header->sectionSize(3);
  EXPECT_EQ(others, 60 + 80 + 45);
  EXPECT_EQ(header->sectionSize(1), list->viewport()->width() - others);
  EXPECT_GT(header->sectionSize(1), 250);
  EXPECT_LE(list->rowHeight(0), list->fontMetrics().height() + 8);

  // A wider Note narrows the Description, down to its own width.
  header->resizeSection(2, 200);
  EXPECT_EQ(header->sectionSize(1), list->viewport()->width() - 60 - 200 - 45);
  // 60 + 800 + 45 is already 905, more than the 900-pixel page, so nothing is left to fill and the
  // Description stops at its own 250.
  header->resizeSection(2, 800);
  EXPECT_EQ(header->sectionSize(1), 250);
  // Going back to 80 must widen the Description again: reaching the lower limit may not freeze it
  // there.
  header->resizeSection(2, 80);
  EXPECT_EQ(header->sectionSize(1), list->viewport()->width() - others);

  // Saved: the Description's own width, not the filled one; a width the
  // user drags it to becomes its own.
  page.Deactivate();
  EXPECT_EQ(f.settings.getInt("P_W2"), 250);
  // 1200 is wider than the viewport, so the column shows exactly its own width, and that is the
  // value saved.
  header->resizeSection(1, 1200);
  page.Deactivate();
  EXPECT_EQ(f.settings.getInt("P_W2"), 1200);
  EXPECT_EQ(header->sectionSize(1), 1200);
}

TEST(RuleListPageWidgetTest, RowsAreRebuiltAfterALoadAndANewProject) {
  Fixture f;
  RuleCollection rules;
  rules.Append(MakeRule(1, "c1"));
  rules.Append(MakeRule(0, "v1"));
  rules.Append(MakeRule(0, "v2"));
  const std::string path = f.dir.File("p.vdp");
  // The project holds pointers, so this local copy, the properties and the rules must all live
  // until SaveProjectFile returns.
  const CONN_INFO connection = f.model.Connection();
  ProjectProperties properties;
  ProjectToSave project;
  project.connection = &connection;
  project.properties = &properties;
  project.rules = &rules;
  std::string error;
  ASSERT_TRUE(SaveProjectFile(path, project, false, &error)) << error;

  // Both pages are built before the load, so their rows can appear only if the pages follow the
  // model. The file's three rules are split by kind: v1 and v2 go to the verification page in file
  // order, c1 to the cleaning page.
  RuleListPage verify(f.model, 0), clean(f.model, 1);
  EXPECT_EQ(List(verify)->model()->rowCount(), 0);
  f.model.LoadProject(path);
  ASSERT_EQ(List(verify)->model()->rowCount(), 2);
  EXPECT_EQ(Cell(verify, 0, 1), "orders.v1 is NULL");
  EXPECT_EQ(Cell(verify, 1, 1), "orders.v2 is NULL");
  ASSERT_EQ(List(clean)->model()->rowCount(), 1);
  EXPECT_EQ(Cell(clean, 0, 1), "IF orders.c1 is NULL THEN replace to ''");
  f.model.NewProject();
  EXPECT_EQ(List(verify)->model()->rowCount(), 0);
  EXPECT_EQ(List(clean)->model()->rowCount(), 0);
}

TEST(RuleListPageWidgetTest, TenThousandRulesAreRowsOfOneModelWithoutWidgets) {
  Fixture f;
  constexpr int kRules = 10000;
  for (int i = 0; i < kRules; ++i) f.model.verifyList.rules.push_back(MakeRule(0, "c" + std::to_string(i)));
  RuleListPage page(f.model, 0);
  page.resize(700, 400);
  page.show();
  QTableView* list = List(page);
  ASSERT_EQ(list->model()->rowCount(), kRules);
  // No widget per row: the view holds its headers, scroll bars and viewport.
  EXPECT_LT(list->findChildren<QWidget*>().size(), 40);
  page.SelectRow(kRules - 1);
  EXPECT_EQ(page.SelectedRow(), kRules - 1);
  // Toggles the selected last row; the cell and the model's rule are both checked, so the view
  // cannot differ from the stored state unnoticed.
  page.ToggleRule();
  EXPECT_EQ(Cell(page, kRules - 1, 3), "No");
  EXPECT_EQ(Cell(page, kRules - 1, 1), "orders.c9999 is NULL");
  EXPECT_EQ(f.model.verifyList.rules.back().enabled, 0);
}

// Runs `act` on the message box once it is up. Bounded: when none comes the
// test fails and every modal widget is closed, so nothing waits forever.
void WhenMessageBox(std::function<void(QMessageBox&)> act) {
  // The timer outlives this function, which returns before a box exists, and so it is on the heap
  // and deletes itself when done. References held by `act` must stay valid until then; the callers
  // ensure this by blocking in RemoveRule.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act, tries = 0]() mutable {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // At 10 ms a tick, 200 empty ticks give about 2 seconds; the 201st without a box falls through
    // to the failure branch.
    if (box == nullptr && ++tries <= 200) return;
    // Stopped before `act` runs, so that events processed while the box is being answered cannot
    // fire the timer again.
    timer->stop();
    timer->deleteLater();
    if (box != nullptr) {
      act(*box);
      return;
    }
    ADD_FAILURE() << "no message box came up";
    // Closing one modal widget may uncover another, hence the loop; the cap of 10 ends it if a
    // widget refuses to close.
    for (int i = 0; i < 10 && QApplication::activeModalWidget() != nullptr; ++i)
      QApplication::activeModalWidget()->close();
  });
  timer->start();
}

TEST(RuleListPageWidgetTest, TheRemoveQuestionHasNoAsItsDefault) {
  TempDir dir;
  ProgramSettings settings;
  settings.SetFilePath(dir.File("veldra.ini"));
  settings.LoadData();
  QtUiServices ui;
  FileSessions sessions;
  AppModel model(settings, ui, sessions, false);
  model.verifyList.rules = {MakeRule(0, "a"), MakeRule(0, "b")};
  RuleListPage page(model, 0);
  page.show();
  page.SelectRow(1);
  QString text, caption;
  bool noIsDefault = false;
  // Armed before RemoveRule, which does not return until the box is answered. The texts are copied
  // out here because the box cannot be relied on after that call.
  WhenMessageBox([&](QMessageBox& box) {
    text = box.text();
    caption = box.windowTitle();
    noIsDefault = box.defaultButton() == box.button(QMessageBox::No);
    // Return presses the default button, so this tests the default by its effect as well as by the
    // flag above.
    QTest::keyClick(&box, Qt::Key_Return);
  });
  page.RemoveRule();
  EXPECT_EQ(text, "Do you wish to delete selected rule?");
  EXPECT_EQ(caption, "Rule");
  EXPECT_TRUE(noIsDefault);
  EXPECT_EQ(model.verifyList.rules.size(), 2u);  // Enter answered No
  // The selection is not set again: row 1 must still be selected after the No, so that "b" is
  // removed and "a" remains.
  WhenMessageBox([&](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  page.RemoveRule();
  ASSERT_EQ(model.verifyList.rules.size(), 1u);
  EXPECT_EQ(model.verifyList.rules[0].column, "a");
}

}  // namespace
