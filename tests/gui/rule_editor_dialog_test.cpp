// The rule editors as dialogs, on a real SQLite file: what they show for a
// rule, the controls that follow the check type and the action, "Save" and
// "Cancel", the unique key and connection buttons, and the preview.

#include "gui/rule_editor_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLayout>
#include <QListWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>

#include "app/program_settings.h"
#include "common/db.h"
#include "gui/modal_driver.h"
#include "gui/unique_key_dialog.h"
#include "project/enums.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

// Finds a named control. A missing one is recorded as a failure with its name and returned as
// null; ASSERT cannot be used here because the function returns a value.
template <class T>
T* Child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// A small shop database and the services an editor gets from the program. Members are destroyed in
// reverse order, so the connection closes before its folder is removed. The session callback
// captures this, so a Fixture must stay where it was built and must not be copied or moved.
struct Fixture {
  Fixture() {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    const std::string file = dir.File("shop.db");
    // SQLite accepts a zero-length file as an empty database, so the tables can be created in it.
    WriteFile(file, "");
    db = CDB::newDB(DS_SQLITE);
    CONN_INFO info;
    info.connectionString = "Database=" + file;
    EXPECT_TRUE(CDB::isOK(db->Connect(info))) << db->LastError;
    // The tests rely on these details: customers has its columns in the order id, name, zip, which
    // makes index 1 the name, and of its three rows only id 2 has a null name.
    for (const char* sql : {"create table customers (id integer primary key, name text, zip text)",
                            "insert into customers values (1, 'Ann', '12345'), (2, null, 'x'), "
                            "(3, 'Bob', '99999')",
                            "create table orders (id integer primary key, total real)"}) {
      EXPECT_TRUE(CDB::isOK(db->Execute(sql))) << db->LastError;
      db->CloseCursor(0);
    }
    services.session = [this] { return db.get(); };
    services.settings = &settings;
  }

  // Opens the editor of `kind` on `rule`, runs `action` inside it and
  // returns whether it closed with "Save".
  bool Edit(int kind, Rule& rule, std::function<void(RuleEditorDialog*)> action) {
    // The handler has to be registered first, because EditRuleInDialog does not return until the
    // dialog closes. For the same reason each action must end by pressing "save" or "cancel".
    WhenModal<RuleEditorDialog>(std::move(action));
    return EditRuleInDialog(nullptr, kind, rule, services);
  }

  TempDir dir;
  ProgramSettings settings;
  std::unique_ptr<CDB> db;
  RuleEditorServices services;
};

// Presses a button with the mouse. The click is handled before this returns, so the next line
// already sees its effect; if the button opens another dialog, that dialog has to close first.
void Click(QWidget* d, const char* name) {
  QTest::mouseClick(Child<QPushButton>(d, name), Qt::LeftButton);
}

// A valid rule to start from: zip between 10000 and 99999. The kind is 0 for the verification
// editor and 1 for the cleaning editor, and the rule carries it in isVeldra.
Rule Customers(int kind) {
  Rule r;
  r.isVeldra = kind;
  r.table = "customers";
  r.column = "zip";
  r.colCheck = kCheckInRange;
  r.from = "10000";
  r.to = "99999";
  return r;
}

TEST(RuleEditorDialogTest, ShowsTheRuleAndStoresItBackUnchanged) {
  for (int kind = 0; kind <= 1; ++kind) {
    SCOPED_TRACE(kind);
    Fixture f;
    Rule rule = Customers(kind);
    rule.name = "n";
    rule.where = "id > 0";
    // The blanks at both ends would reveal an editor that trims the note on its way back.
    rule.note = " a note ";
    const Rule before = rule;
    QString title, table, column, from;
    int columns = 0, images = 0, entries = 0;
    // The dialog is read inside the action and checked after it, since its widgets can be used
    // only while it is open. The other tests here copy values out in the same way.
    ASSERT_TRUE(f.Edit(kind, rule, [&](RuleEditorDialog* d) {
      title = d->windowTitle();
      table = Child<QComboBox>(d, "table")->currentText();
      column = Child<QComboBox>(d, "column")->currentText();
      columns = Child<QComboBox>(d, "column")->count();
      // Image combos: every entry shows its image.
      for (const char* name : {"checkType", "valueList", "table"}) {
        auto* combo = Child<QComboBox>(d, name);
        // Counts the entries that have an icon; comparing the sum with the number of entries shows
        // whether one lacks it.
        for (int i = 0; i < combo->count(); ++i) images += combo->itemIcon(i).isNull() ? 0 : 1;
        entries += combo->count();
      }
      from = Child<QLineEdit>(d, "from")->text();
      Click(d, "save");
    }));
    EXPECT_EQ(title, kind == 0 ? "Data Verification Rule Editor" : "Data Cleaning Rule Editor");
    // The list shows the table name in quotes, while the rule must get back the bare name, as
    // checked further down.
    EXPECT_EQ(table, "\"customers\"");
    EXPECT_EQ(column, "zip");
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(images, entries);
    EXPECT_EQ(from, "10000");
    EXPECT_EQ(rule.Differs(before), 0);
    EXPECT_EQ(rule.table, "customers");
    EXPECT_EQ(rule.name, "n");
    EXPECT_EQ(rule.note, " a note ");
  }
}

TEST(RuleEditorDialogTest, ControlsFollowTheCheckTypeAndHiddenTextsAreStored) {
  Fixture f;
  Rule rule = Customers(0);
  bool rangeShown = false, rangeHiddenAfter = false, operationShownAfter = false;
  bool connectionShown = false;
  ASSERT_TRUE(f.Edit(0, rule, [&](RuleEditorDialog* d) {
    // isHidden tells whether the control itself was hidden, whatever the state of the window
    // around it.
    rangeShown = !Child<QLineEdit>(d, "from")->isHidden();
    Child<QComboBox>(d, "checkType")->setCurrentIndex(kCheckIsNull);
    rangeHiddenAfter = Child<QLineEdit>(d, "from")->isHidden();
    Child<QComboBox>(d, "checkType")->setCurrentIndex(kCheckCompareQuery);
    operationShownAfter = !Child<QComboBox>(d, "operation")->isHidden();
    connectionShown = !Child<QComboBox>(d, "connection")->isHidden();
    // Back to the null check before "to" is changed, so that the new text goes into a hidden edit
    // and must still reach the rule on Save.
    Child<QComboBox>(d, "checkType")->setCurrentIndex(kCheckIsNull);
    Child<QLineEdit>(d, "to")->setText("88888");
    Child<QCheckBox>(d, "not")->setChecked(true);
    // Index 1 is the name column, in the order the table was created.
    Child<QComboBox>(d, "column")->setCurrentIndex(1);
    Click(d, "save");
  }));
  EXPECT_TRUE(rangeShown);
  EXPECT_TRUE(rangeHiddenAfter);
  EXPECT_TRUE(operationShownAfter);
  EXPECT_TRUE(connectionShown);
  EXPECT_EQ(rule.colCheck, kCheckIsNull);
  EXPECT_EQ(rule.to, "88888");
  EXPECT_EQ(rule.not_, 1);
  EXPECT_EQ(rule.column, "name");
}

// Codes outside their lists show no selection and are saved unchanged.
TEST(RuleEditorDialogTest, UnknownCodesShowNoSelectionAndStay) {
  Fixture f;
  Rule rule = Customers(1);
  // Four codes that no list contains. Save must write them back as they are, and not the -1 that
  // each combo box reports for having no selection.
  rule.colCheck = 99;
  rule.Action = -5;
  rule.opCode = 9;
  rule.KnownData = 42;
  int check = 0, action = 0, operation = 0, list = 0;
  // The flags start as the opposite of what is expected, so the test fails if the action never
  // runs.
  bool valueShown = false, paramsShown = true;
  ASSERT_TRUE(f.Edit(1, rule, [&](RuleEditorDialog* d) {
    check = Child<QComboBox>(d, "checkType")->currentIndex();
    action = Child<QComboBox>(d, "action")->currentIndex();
    operation = Child<QComboBox>(d, "operation")->currentIndex();
    list = Child<QComboBox>(d, "valueList")->currentIndex();
    valueShown = !Child<QPlainTextEdit>(d, "value")->isHidden();
    paramsShown = !Child<QPlainTextEdit>(d, "actParams")->isHidden();
    Click(d, "save");
  }));
  EXPECT_EQ(check, -1);
  EXPECT_EQ(action, -1);
  EXPECT_EQ(operation, -1);
  EXPECT_EQ(list, -1);
  // An unknown check type still offers the value edit, whereas an unknown action hides its
  // parameters.
  EXPECT_TRUE(valueShown);
  EXPECT_FALSE(paramsShown);
  EXPECT_EQ(rule.colCheck, 99);
  EXPECT_EQ(rule.Action, -5);
  EXPECT_EQ(rule.opCode, 9);
  EXPECT_EQ(rule.KnownData, 42);
}

TEST(RuleEditorDialogTest, CancelLeavesTheRule) {
  Fixture f;
  Rule rule = Customers(1);
  const Rule before = rule;
  EXPECT_FALSE(f.Edit(1, rule, [&](RuleEditorDialog* d) {
    // The edits are made in the open dialog, one of them to the table itself, so that Cancel has
    // something to discard.
    Child<QLineEdit>(d, "note")->setText("changed");
    Child<QComboBox>(d, "table")->setCurrentIndex(1);
    Click(d, "cancel");
  }));
  EXPECT_EQ(rule.Differs(before), 0);
  EXPECT_EQ(rule.note, "");
}

TEST(RuleEditorDialogTest, CleaningEditorActionAndParameters) {
  Fixture f;
  Rule rule = Customers(1);
  rule.Action = kActReplaceValue;
  rule.ActParams = "00000";
  bool paramsShown = false, paramsHiddenAfter = false, hasConnection = true, tabOrder = false;
  ASSERT_TRUE(f.Edit(1, rule, [&](RuleEditorDialog* d) {
    // Searched with findChild directly because the cleaning editor must not have this control;
    // Child would report its absence as a failure.
    hasConnection = d->findChild<QComboBox*>("connection") != nullptr;
    // Tab follows the lines: check type, not, operation, ignore case.
    const auto next = [](QWidget* w) {
      // The focus chain is a ring of all the window's widgets, including labels and hidden ones,
      // so the loop steps over those that Tab does not stop at. The starting widget accepts Tab
      // itself, which ends the loop at the latest after one round.
      do w = w->nextInFocusChain();
      while ((w->focusPolicy() & Qt::TabFocus) == 0);
      return w;
    };
    // The operation list is hidden for a range check but keeps its place in the chain, so its
    // position can be checked without changing the check type.
    tabOrder = next(Child<QComboBox>(d, "checkType")) == Child<QCheckBox>(d, "not") &&
               next(Child<QCheckBox>(d, "not")) == Child<QComboBox>(d, "operation") &&
               next(Child<QComboBox>(d, "operation")) == Child<QCheckBox>(d, "ignoreCase");
    paramsShown = !Child<QPlainTextEdit>(d, "actParams")->isHidden();
    Child<QComboBox>(d, "action")->setCurrentIndex(kActSetNull);
    paramsHiddenAfter = Child<QPlainTextEdit>(d, "actParams")->isHidden();
    Child<QCheckBox>(d, "terminate")->setChecked(true);
    Click(d, "save");
  }));
  EXPECT_FALSE(hasConnection);
  EXPECT_TRUE(tabOrder);
  EXPECT_TRUE(paramsShown);
  EXPECT_TRUE(paramsHiddenAfter);
  EXPECT_EQ(rule.Action, kActSetNull);
  // Setting NULL needs no parameter and hides the edit, but its text is kept and stored with the
  // rule.
  EXPECT_EQ(rule.ActParams, "00000");
  EXPECT_EQ(rule.terminate, 1);
  EXPECT_EQ(rule.isVeldra, 1);
}

TEST(RuleEditorDialogTest, UnlistedTableAndColumnAreKeptAndMarked) {
  Fixture f;
  Rule rule = Customers(0);
  rule.table = "archive";
  rule.column = "old";
  QString table, column;
  ASSERT_TRUE(f.Edit(0, rule, [&](RuleEditorDialog* d) {
    table = Child<QComboBox>(d, "table")->currentText();
    column = Child<QComboBox>(d, "column")->currentText();
    Click(d, "save");
  }));
  // The mark is for display only: the rule must keep "archive", without the added words. The
  // column gets no such mark.
  EXPECT_EQ(table, "archive (not found)");
  EXPECT_EQ(column, "old");
  EXPECT_EQ(rule.table, "archive");
  EXPECT_EQ(rule.column, "old");

  // Without a connection both stand as they are.
  f.db->Disconnect();
  // This second round opens the rule as the first one saved it. With no table list to compare
  // against, the name cannot be called missing, so the mark is gone.
  ASSERT_TRUE(f.Edit(0, rule, [&](RuleEditorDialog* d) {
    table = Child<QComboBox>(d, "table")->currentText();
    Click(d, "save");
  }));
  EXPECT_EQ(table, "archive");
  EXPECT_EQ(rule.table, "archive");
  EXPECT_EQ(rule.column, "old");
}

TEST(RuleEditorDialogTest, UniqueKeyAndConnectionButtons) {
  Fixture f;
  std::string keyTable;
  // Stands in for the key dialog: it notes which table the editor asked about, fills in two
  // columns and returns true for accepted.
  f.services.chooseKey = [&](const Rule& r, std::vector<std::string>& key) {
    keyTable = r.table;
    key = {"id", "name"};
    return true;
  };
  CONN_INFO other;
  other.connectionString = "Database=/tmp/other.db";
  f.services.askConnection = [&](CONN_INFO& info) {
    info = other;
    return true;
  };
  Rule rule = Customers(0);
  // The range check set by Customers hides the connection controls, so the rule needs a check type
  // that works with a query.
  rule.colCheck = kCheckInQueryResult;
  QString keyBefore, keyAfter, connText;
  bool buttonBefore = true;
  ASSERT_TRUE(f.Edit(0, rule, [&](RuleEditorDialog* d) {
    keyBefore = Child<QLineEdit>(d, "uniqueKey")->text();
    Click(d, "uniqueKeyButton");
    keyAfter = Child<QLineEdit>(d, "uniqueKey")->text();
    buttonBefore = Child<QPushButton>(d, "connectionButton")->isEnabled();
    // The button is disabled until the second entry, the rule's own connection, is chosen, so this
    // must come before the click on it.
    Child<QComboBox>(d, "connection")->setCurrentIndex(1);
    Click(d, "connectionButton");
    connText = Child<QLineEdit>(d, "connectionText")->text();
    Click(d, "save");
  }));
  // An empty key is shown as this text; once columns are chosen they are joined with a comma and a
  // blank.
  EXPECT_EQ(keyBefore, "<use primary key>");
  EXPECT_EQ(keyAfter, "id, name");
  EXPECT_EQ(keyTable, "customers");
  EXPECT_FALSE(buttonBefore);
  EXPECT_EQ(connText, QString::fromStdString(other.ConInfo()));
  EXPECT_EQ(rule.Key, (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(rule.CustomConn, 1);
  EXPECT_TRUE(rule.CustomConnInfo == other);
}

TEST(RuleEditorDialogTest, PreviewShowsCountsRowsAndErrors) {
  Fixture f;
  // The rule runner asks for a main and a lookup session, so a second connection is opened to the
  // same database. It is declared before the edit and therefore lives as long as the callback that
  // refers to it.
  std::unique_ptr<CDB> lookup = CDB::newDB(DS_SQLITE);
  lookup->Connect(f.db->Connection);
  f.services.preview = [&](const Rule& r) {
    RunnerHost host;
    host.mainSession = [&] { return f.db.get(); };
    host.lookupSession = [&] { return lookup.get(); };
    host.libraryPath = testenv::BinaryDir() + "/bin/lib_vld.db";
    return PreviewRule(r, host);
  };
  Rule rule = Customers(0);
  rule.colCheck = kCheckIsNull;
  rule.column = "name";
  // A null check turned round by "not" means that a name is required. Of the ids 1, 2 and 3 only 2
  // has none, hence three rows checked, one found wrong, and a 2 in the cell read below.
  rule.not_ = 1;
  QString summary, errors, cell;
  int rows = 0;
  bool errorsHidden = false, fits = false;
  EXPECT_FALSE(f.Edit(0, rule, [&](RuleEditorDialog* d) {
    Click(d, "preview");
    summary = Child<QLabel>(d, "previewSummary")->text();
    auto* table = Child<QTableWidget>(d, "previewRows");
    rows = table->rowCount();
    cell = table->item(0, 1)->text();
    errorsHidden = Child<QLabel>(d, "previewErrors")->isHidden();
    // The dialog grew to hold the rows beside the rule.
    fits = d->height() >= d->layout()->minimumSize().height();
    // The rule as it stands in the editor, not as it was opened.
    Child<QComboBox>(d, "column")->setCurrentIndex(0);
    Child<QComboBox>(d, "table")->setCurrentIndex(1);
    Child<QComboBox>(d, "column")->setCurrentIndex(0);
    // Neither table has a column "nope", so the second preview must fail in the row filter and say
    // so.
    Child<QLineEdit>(d, "where")->setText("nope > 1");
    Click(d, "preview");
    errors = Child<QLabel>(d, "previewErrors")->text();
    // Ends with Cancel, which is why Edit is expected to return false here.
    Click(d, "cancel");
  }));
  EXPECT_EQ(summary, "3 rows checked: 1 found wrong.");
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cell, "2");
  EXPECT_TRUE(errorsHidden);
  EXPECT_TRUE(fits);
  EXPECT_TRUE(errors.contains("row filter")) << errors.toStdString();
}

}  // namespace

namespace {

// What each editor shows, for every check type (and -1: a code outside the
// list) and every action, as real widgets; and the dialog's minimum size
// holds everything that is shown.
TEST(RuleEditorDialogTest, EveryRowOfTheVisibilityTablesHolds) {
  // The controls that follow the check type, by object name, and the codes
  // they are shown for ("!" before the list: every code except those).
  struct Row {
    const char* control;
    std::vector<int> codes;
    // Turns the list round. ignoreCase lists 1, 3, 4 and 10 with this set, so it is hidden for 3
    // and shown for 5.
    bool except;
    // The cleaning editor does not create these controls at all, so there they must be missing and
    // not just hidden.
    bool verificationOnly;
  };
  const Row rows[] = {
      {"operation", {0, 2}, false, false},
      {"value", {-1, 0, 1, 2, 6, 8, 9}, false, false},
      {"from", {5}, false, false},
      {"to", {5}, false, false},
      {"ignoreCase", {1, 3, 4, 10}, true, false},
      {"valueList", {10, 11}, false, false},
      {"connection", {2, 9}, false, true},
      {"connectionButton", {2, 9}, false, true},
      {"connectionText", {2, 9}, false, true},
  };
  // Shown whatever the check type.
  const char* always[] = {"table", "column", "where", "checkType", "not", "note", "save", "cancel",
                          "preview"};
  // The x position of the table list as first measured for each kind; -1 means not measured yet.
  int firstFieldX[2] = {-1, -1};
  for (int kind = 0; kind <= 1; ++kind) {
    for (int check = -1; check < kCheckTypeCount; ++check) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", check " << check);
      // A new database and dialog for each combination, so that nothing carries over from one
      // check type to the next.
      Fixture f;
      // An empty result is enough, since the test looks at the preview button but never presses
      // it.
      f.services.preview = [](const Rule&) { return RulePreview(); };
      Rule rule = Customers(kind);
      // The loop's -1 becomes 99 in the rule, a code outside the list, while the tables above
      // refer to it as -1.
      rule.colCheck = check < 0 ? 99 : check;
      std::map<std::string, bool> shown;
      QSize minimum, needed;
      int fieldX = -1;
      ASSERT_TRUE(f.Edit(kind, rule, [&](RuleEditorDialog* d) {
        for (QWidget* w : d->findChildren<QWidget*>())
          if (!w->objectName().isEmpty()) shown[w->objectName().toStdString()] = w->isVisibleTo(d);
        // The two sizes are read with the current set of controls shown: the fixed minimum must be
        // at least what the layout needs for them, or rows would be squeezed.
        minimum = d->minimumSize();
        needed = d->layout()->minimumSize();
        fieldX = Child<QComboBox>(d, "table")->x();
        Click(d, "save");
      }));
      EXPECT_EQ(minimum, kind == 0 ? QSize(610, 450) : QSize(560, 426));
      EXPECT_LE(needed.width(), minimum.width());
      EXPECT_LE(needed.height(), minimum.height());
      // The fields stay where they are whichever labels are hidden.
      if (firstFieldX[kind] < 0) firstFieldX[kind] = fieldX;
      EXPECT_EQ(fieldX, firstFieldX[kind]);
      for (const Row& r : rows) {
        // Checked with count, because reading shown[...] would insert the missing name as false
        // and hide the difference between absent and hidden.
        if (r.verificationOnly && kind == 1) {
          EXPECT_EQ(shown.count(r.control), 0u) << r.control;
          continue;
        }
        const bool listed = std::find(r.codes.begin(), r.codes.end(), check) != r.codes.end();
        // Being listed means shown unless the row is an exception, where it means hidden;
        // comparing the two flags covers both cases.
        EXPECT_EQ(shown[r.control], listed != r.except) << r.control;
      }
      for (const char* name : always) EXPECT_TRUE(shown[name]) << name;
      // A control that the editor does not have reads as false here, so this holds whether the
      // other kind hides it or never creates it.
      EXPECT_EQ(shown["uniqueKey"], kind == 0);
      EXPECT_EQ(shown["action"], kind == 1);
      EXPECT_EQ(shown["terminate"], kind == 1);
      EXPECT_EQ(rule.colCheck, check < 0 ? 99 : check);
    }
  }
  // The action parameter edit: hidden for set NULL, do nothing and no
  // action (a code outside the list), shown for all others.
  for (int action = -1; action < kActionTypeCount; ++action) {
    SCOPED_TRACE(action);
    Fixture f;
    Rule rule = Customers(1);
    // As with the check types, -1 in the loop stands for a code outside the list, here -5.
    rule.Action = action < 0 ? -5 : action;
    bool params = false;
    ASSERT_TRUE(f.Edit(1, rule, [&](RuleEditorDialog* d) {
      params = Child<QPlainTextEdit>(d, "actParams")->isVisibleTo(d);
      Click(d, "save");
    }));
    EXPECT_EQ(params, action != -1 && action != kActSetNull && action != kActDoNothing);
  }
}

// The unique key "..." opens the key dialog on the editor's table; the
// columns come back in the table's order, whatever the order they were
// clicked in, and Save stores them so.
TEST(RuleEditorDialogTest, TheKeyDialogReturnsColumnsInTheTablesOrder) {
  Fixture f;
  // The columns are deliberately not in alphabetical order, so a sorted list would be noticed, and
  // the blank in the table name makes it a name that needs quoting in SQL.
  ASSERT_TRUE(CDB::isOK(f.db->Execute("create table \"Key Order\" (zeta integer, alpha text, mid text)")));
  f.db->CloseCursor(0);
  f.services.chooseKey = [&](const Rule& r, std::vector<std::string>& key) {
    // The parent is the active modal widget, which is the rule editor at the moment its button is
    // pressed.
    return UniqueKeyDialog::Ask(QApplication::activeModalWidget(), f.db.get(), r.table, key);
  };
  Rule rule = Customers(0);
  rule.table = "Key Order";
  rule.column = "alpha";
  QString shown;
  QStringList listed;
  ASSERT_TRUE(f.Edit(0, rule, [&](RuleEditorDialog* d) {
    // Registered inside the running editor and before the click that opens the key dialog, because
    // that click returns only once the key dialog has closed.
    WhenModal<UniqueKeyDialog>([&](UniqueKeyDialog* keys) {
      auto* list = keys->findChild<QListWidget*>("keyColumns");
      for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
      // Clicks mid first and then zeta. The result must still read "zeta, mid", the order in the
      // table.
      for (int row : {2, 0}) {
        // visualItemRect gives viewport coordinates, so the click is sent to the viewport and not
        // to the list widget.
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
      }
      keys->findChild<QDialogButtonBox*>("keyButtons")->button(QDialogButtonBox::Ok)->click();
    });
    Click(d, "uniqueKeyButton");
    shown = Child<QLineEdit>(d, "uniqueKey")->text();
    Click(d, "save");
  }));
  EXPECT_EQ(listed, (QStringList{"zeta", "alpha", "mid"}));
  EXPECT_EQ(shown, "zeta, mid");
  EXPECT_EQ(rule.Key, (std::vector<std::string>{"zeta", "mid"}));
}

}  // namespace
