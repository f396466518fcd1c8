// The connection dialog's widgets on SQLite files: every control is there by
// name, the file chooser and read-only option make the connection handed
// back, Test and OK name a missing file, each kind shows its own fields, and
// the password stays in its masked field only while the dialog is open.
#include "gui/connection_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "common/db.h"
#include "gui/connection_dialog_support.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// The single table t with an integer primary key is what the read-only test later tries to insert
// into. The assertions return only from this helper, so a caller runs on after a failure here.
void MakeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t(id integer primary key)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Clicks a button where a user would: a check box or radio button reacts only
// on its indicator and text, at the left of a row it may stretch across.
void Click(QWidget* widget) {
  // Leaves the helper on null, so a control that was not found is a test failure and not a crash
  // in the lines below.
  ASSERT_NE(widget, nullptr);
  // Ten pixels in from the left, or half the width if that is less, so the point stays inside a
  // narrow widget: a width of 12 gives x = 6, a width of 300 gives x = 10.
  const QPoint at(std::min(10, widget->width() / 2), widget->height() / 2);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Replaces the field's text by real key events. The clear comes first because key clicks insert
// into whatever the field already holds.
void Type(QLineEdit* edit, const QString& text) {
  ASSERT_NE(edit, nullptr);
  edit->clear();
  QTest::keyClicks(edit, text);
}

TEST(ConnectionDialogTest, EveryControlHasAName) {
  ConnectionDialog dialog;
  EXPECT_EQ(dialog.objectName(), "connectionDialog");
  EXPECT_EQ(dialog.windowTitle(), "Connect to database");
  // Qt finds children by object name, and the other tests here reach the controls through these
  // names, so renaming one in the dialog has to be matched in the tests.
  for (const char* name :
       {"sqliteKind", "dsnKind", "driverKind", "databaseFileEdit", "browseDatabaseButton", "readOnlyCheck",
        "dataSourceCombo", "dataSourceNote", "driverCombo", "driverNote", "attributesEdit", "userEdit",
        "passwordEdit", "pgKind", "pgConnectionEdit", "pgConnectionNote", "ownerEdit", "testOutcome", "testButton",
        "okButton", "cancelButton"})
    EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(Child<QLineEdit>(&dialog, "passwordEdit")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Child<QAbstractButton>(&dialog, "browseDatabaseButton")->text(), "…");
}

TEST(ConnectionDialogTest, ChoosesASqliteFileReadOnlyAndHandsItBack) {
  TempDir dir;
  const std::string db = dir.File("shop.db");
  MakeDatabase(db);
  ScriptedUi ui;
  // The path queued here is the answer the browse button gets from the scripted UI, so no real
  // file chooser has to be driven.
  ui.open_files.push_back(db);
  ConnectionDialog dialog(nullptr, &ui);
  CONN_INFO info;  // nothing remembered
  const bool ok = AskWithScript(dialog, info, [&] {
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "sqliteKind")->isChecked());
    Click(Child<QAbstractButton>(&dialog, "browseDatabaseButton"));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "databaseFileEdit")->text().toStdString(), db);
    Click(Child<QCheckBox>(&dialog, "readOnlyCheck"));
    Type(Child<QLineEdit>(&dialog, "ownerEdit"), "main");
    EXPECT_EQ(ClickTest(dialog), "Connected successfully.");
    ClickOk(dialog);
  });
  // Stops here unless the dialog ended with OK, as the fields checked below are filled only then.
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.dsType, DS_SQLITE);
  EXPECT_EQ(info.mode, 1);
  EXPECT_EQ(info.connectionString, "Database=" + db + ";ReadOnly=1");
  EXPECT_EQ(info.owner, "main");
  // The chosen connection really opens read-only.
  std::unique_ptr<CDB> session = CDB::newDB(info.dsType);
  ASSERT_TRUE(CDB::isOK(session->Connect(info))) << session->LastError;
  // The table is empty, so the value 1 breaks no key; the insert can fail only because the
  // connection is read-only.
  EXPECT_FALSE(CDB::isOK(session->Execute("insert into t values (1)")));
}

TEST(ConnectionDialogTest, AMissingFileIsNamedByTestAndByOk) {
  TempDir dir;
  const std::string missing = dir.File("gone.db");
  ConnectionDialog dialog;
  CONN_INFO info;
  // Starts from a different file than the one typed, so that a Cancel which still wrote to info
  // would show up in the comparison at the end.
  info.connectionString = "Database=" + dir.File("other.db");
  const CONN_INFO before = info;
  const bool ok = AskWithScript(dialog, info, [&] {
    Type(Child<QLineEdit>(&dialog, "databaseFileEdit"), QString::fromStdString(missing));
    const QString expected = QString::fromStdString("The database file does not exist: " + missing);
    EXPECT_EQ(ClickTest(dialog), expected);
    auto* outcome = Child<QLabel>(&dialog, "testOutcome");
    EXPECT_TRUE(outcome->isVisible());
    // Empties the label left by Test. The same message found after OK must therefore have been set
    // by OK itself.
    outcome->clear();
    ClickOk(dialog);
    EXPECT_TRUE(dialog.isVisible()) << "OK closed the dialog on a missing file";
    EXPECT_EQ(outcome->text(), expected);
    ClickCancel(dialog);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(info.connectionString, before.connectionString);
  // Opening a SQLite database can create its file, so this checks that neither Test nor OK left a
  // database behind under the missing name.
  EXPECT_TRUE(ReadFile(missing).empty());
}

// One dialog goes through all the kinds in turn, shown directly and not through Ask, so the test
// can switch kinds and read Connection() at each point without a modal loop.
TEST(ConnectionDialogTest, EachKindShowsItsOwnFields) {
  ConnectionDialog dialog;
  CONN_INFO remembered;
  remembered.dsType = DS_ODBC;
  // This string is taken apart into the fields: DSN goes to the data source combo, UID to the user
  // field, and what has no field of its own, Port=1, to the attributes. There is no PWD, so the
  // password field stays empty.
  remembered.connectionString = "DSN=veldra_nowhere;Port=1;UID=me";
  remembered.owner = "sales";
  dialog.SetConnection(remembered);
  dialog.show();
  // Visibility and focus are checked below, and a child of a window that is not shown is never
  // visible, so the window has to be up first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(Child<QRadioButton>(&dialog, "dsnKind")->isChecked());
  EXPECT_EQ(Child<QComboBox>(&dialog, "dataSourceCombo")->currentText(), "veldra_nowhere");
  EXPECT_EQ(Child<QLabel>(&dialog, "dataSourceNote")->text(), "Not a data source the driver manager lists");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "attributesEdit")->text(), "Port=1");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "userEdit")->text(), "me");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "ownerEdit")->text(), "sales");
  EXPECT_TRUE(Child<QLineEdit>(&dialog, "passwordEdit")->text().isEmpty());
  // The remembered connection lacks only the password: it has the focus.
  EXPECT_TRUE(Child<QLineEdit>(&dialog, "passwordEdit")->hasFocus());

  struct Case {
    const char* kind;
    std::vector<const char*> shown, hidden;
  };
  // The owner field is shown for all four kinds. A control in neither list of a kind is left
  // unchecked for it, such as dataSourceNote under dsnKind.
  const std::vector<Case> cases = {
      {"sqliteKind",
       {"databaseFileEdit", "browseDatabaseButton", "readOnlyCheck", "ownerEdit"},
       {"dataSourceCombo", "driverCombo", "attributesEdit", "userEdit", "passwordEdit", "pgConnectionEdit"}},
      {"dsnKind",
       {"dataSourceCombo", "attributesEdit", "userEdit", "passwordEdit", "ownerEdit"},
       {"databaseFileEdit", "readOnlyCheck", "driverCombo", "pgConnectionEdit", "pgConnectionNote"}},
      {"driverKind",
       {"driverCombo", "attributesEdit", "userEdit", "passwordEdit", "ownerEdit"},
       {"databaseFileEdit", "readOnlyCheck", "dataSourceCombo", "dataSourceNote", "pgConnectionEdit"}},
      {"pgKind",
       {"pgConnectionEdit", "pgConnectionNote", "ownerEdit"},
       {"databaseFileEdit", "readOnlyCheck", "dataSourceCombo", "driverCombo", "attributesEdit", "userEdit",
        "passwordEdit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Click(Child<QRadioButton>(&dialog, c.kind));
    for (const char* name : c.shown) EXPECT_TRUE(Child<QWidget>(&dialog, name)->isVisible()) << name;
    for (const char* name : c.hidden) EXPECT_FALSE(Child<QWidget>(&dialog, name)->isVisible()) << name;
  }
  // The fields of the other kinds were kept.
  Click(Child<QRadioButton>(&dialog, "dsnKind"));
  // The string is put together again from the fields after the clicks through all the kinds. It
  // must come out in the same order, and without a PWD part since no password was typed.
  EXPECT_EQ(dialog.Connection().connectionString, remembered.connectionString);
  EXPECT_EQ(dialog.Connection().owner, "sales");

  // The native PostgreSQL kind hands back libpq's string as typed.
  Click(Child<QRadioButton>(&dialog, "pgKind"));
  QLineEdit* pg = Child<QLineEdit>(&dialog, "pgConnectionEdit");
  // Types without clearing first, so the exact match below also proves that the field was empty
  // and took nothing over from the ODBC fields.
  pg->setFocus();
  QTest::keyClicks(pg, "host=db dbname=shop");
  EXPECT_EQ(dialog.Connection().dsType, DS_PGSQL);
  EXPECT_EQ(dialog.Connection().connectionString, "host=db dbname=shop");
  EXPECT_EQ(dialog.Connection().owner, "sales");
}

TEST(ConnectionDialogTest, ThePasswordIsHandedBackAndThenForgotten) {
  ConnectionDialog dialog;
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = "DSN=veldra_nowhere;UID=me";
  const bool ok = AskWithScript(dialog, info, [&] {
    // Both special characters matter in an ODBC string: a semicolon separates attributes and a
    // closing brace ends a braced value. The value is therefore wrapped in braces with its own
    // closing brace doubled, and a;b}c becomes {a;b}}c}.
    Type(Child<QLineEdit>(&dialog, "passwordEdit"), "a;b}c");
    ClickOk(dialog);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.connectionString, "DSN=veldra_nowhere;UID=me;PWD={a;b}}c}");
  EXPECT_TRUE(Child<QLineEdit>(&dialog, "passwordEdit")->text().isEmpty());
  // Cancel hands nothing back.
  CONN_INFO again = info;
  // The second Ask starts from the string handed back by the first, so the field must show the
  // password with the braces and the doubling undone. The user typed before Cancel must not reach
  // the string.
  EXPECT_FALSE(AskWithScript(dialog, again, [&] {
    EXPECT_EQ(Child<QLineEdit>(&dialog, "passwordEdit")->text(), "a;b}c");
    Type(Child<QLineEdit>(&dialog, "userEdit"), "other");
    ClickCancel(dialog);
  }));
  EXPECT_EQ(again.connectionString, info.connectionString);
  EXPECT_TRUE(Child<QLineEdit>(&dialog, "passwordEdit")->text().isEmpty());
}

TEST(ConnectionDialogTest, EachAskListsTheDataSourcesSetUpMeanwhile) {
  TempDir dir;
  const std::string ini = dir.File("odbc.ini");
  const char* old = ::getenv("ODBCINI");
  // Copied before the variable is changed, because setenv may invalidate the text that getenv
  // pointed to. Afterwards the old pointer serves only to tell whether the variable was set.
  const std::string old_value = old != nullptr ? old : "";
  ::setenv("ODBCINI", ini.c_str(), 1);
  ConnectionDialog dialog;
  auto* combo = Child<QComboBox>(&dialog, "dataSourceCombo");
  // The ini file does not exist yet when the dialog is built, so the name can get into the combo
  // only by a later refresh.
  EXPECT_EQ(combo->findText("veldra_added_later"), -1);
  ASSERT_TRUE(WriteFile(ini, "[veldra_added_later]\nDriver=PostgreSQL ANSI\nDatabase=shop\n"));
  CONN_INFO info;
  // Stays -1 if the script never runs, which then fails the check at the end.
  int listed = -1;
  QString note;
  AskWithScript(dialog, info, [&] {
    listed = combo->findText("veldra_added_later");
    Click(Child<QRadioButton>(&dialog, "dsnKind"));
    combo->setCurrentIndex(listed);
    note = Child<QLabel>(&dialog, "dataSourceNote")->text();
    ClickCancel(dialog);
  });
  // A variable that was not set before is removed again and not left as an empty text, since later
  // tests in this process share the environment.
  if (old != nullptr)
    ::setenv("ODBCINI", old_value.c_str(), 1);
  else
    ::unsetenv("ODBCINI");
  EXPECT_GE(listed, 0);
  EXPECT_EQ(note, "Driver: PostgreSQL ANSI (user data source)");
}

}  // namespace
