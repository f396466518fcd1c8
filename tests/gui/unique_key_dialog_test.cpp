// The unique key dialog as a real modal dialog on the offscreen platform,
// over a real SQLite file: the columns in the table's order, the key
// preselected, entries that are no column kept and marked, OK and Cancel.

#include "gui/unique_key_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/db.h"
#include "gui/help_window.h"
#include "support/temp_dir.h"

namespace {

using Keys = std::vector<std::string>;

// A fresh SQLite file with one table and a connected session on it. The table name and one column
// hold a space, so quoting matters, and the columns are not in alphabetical order, so a sorted
// list would differ from the table's own order. dir is declared before db and is therefore
// destroyed after it.
struct Fixture {
  Fixture() {
    const std::string file = dir.File("shop.db");
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "create table \"Order Lines\" (zeta integer, alpha text, \"mid col\" real, id integer)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    db = CDB::newDB(0);
    CONN_INFO info;
    info.mode = 1;
    info.connectionString = "Database=" + file;
    EXPECT_EQ(db->Connect(info), DbStatus::kOk) << db->LastError;
  }
  TempDir dir;
  std::unique_ptr<CDB> db;
};

// Runs `act` on the modal dialog once it is up, then lets the test go on.
// The dialog is looked for a bounded number of times; when it never comes,
// the test fails and every modal widget is closed so nothing waits forever.
void WhenModal(std::function<void(UniqueKeyDialog&)> act) {
  // On the heap because it must outlive this call: WhenModal returns before the dialog exists, and
  // the timer fires later, inside the event loop that the modal dialog runs.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act, tries = 0]() mutable {
    auto* dialog = qobject_cast<UniqueKeyDialog*>(QApplication::activeModalWidget());
    // The count rises only while no such dialog is active. With a 10 ms interval, 200 ticks return
    // here, about two seconds, and the next one goes on to the failure below.
    if (dialog == nullptr && ++tries <= 200) return;
    // Stopped before act runs, so events processed inside act cannot start it a second time.
    // deleteLater, not delete, because the running lambda belongs to a connection of this timer.
    timer->stop();
    timer->deleteLater();
    if (dialog != nullptr) {
      act(*dialog);
      return;
    }
    ADD_FAILURE() << "the unique key dialog did not open";
    // Asks for the active modal widget anew each round, since closing one may uncover another. The
    // bound ends the loop when a widget refuses to close.
    for (int i = 0; i < 10 && QApplication::activeModalWidget() != nullptr; ++i)
      QApplication::activeModalWidget()->close();
  });
  timer->start();
}

QListWidget* List(UniqueKeyDialog& d) { return d.findChild<QListWidget*>("keyColumns"); }

// The assertion leaves only this helper, so the calling test goes on after a failure here.
void Click(QDialogButtonBox* box, QDialogButtonBox::StandardButton which) {
  ASSERT_NE(box, nullptr);
  box->button(which)->click();
}

// visualItemRect gives viewport coordinates, so the mouse event goes to the viewport and not to
// the list widget itself.
void ClickItem(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// The key starts as rows 3 and 4 of the list, "id" and the unknown "ID", which differs by case
// alone. Clicking rows 2, 0 and 4 leaves rows 0, 2 and 3 selected. "mid col" was clicked before
// "zeta" yet comes after it in the result, so list order decides, not click order.
TEST(UniqueKeyDialogTest, ListsTheColumnsInOrderAndHandsBackTheSelectionInListOrder) {
  Fixture f;
  Keys keys = {"id", "ID"};
  QStringList shown, selected;
  bool italic = false;
  QString title, table;
  WhenModal([&](UniqueKeyDialog& d) {
    title = d.windowTitle();
    table = d.findChild<QLabel*>("keyTable")->text();
    QListWidget* list = List(d);
    for (int i = 0; i < list->count(); ++i) {
      shown << list->item(i)->text();
      if (list->item(i)->isSelected()) selected << list->item(i)->text();
    }
    italic = list->item(4)->font().italic();
    EXPECT_FALSE(d.findChild<QLabel*>("keyProblem")->isVisibleTo(&d));
    // Clicks toggle: add "mid col", then "zeta", drop the marked "ID".
    ClickItem(list, 2);
    ClickItem(list, 0);
    ClickItem(list, 4);
    Click(d.findChild<QDialogButtonBox*>("keyButtons"), QDialogButtonBox::Ok);
  });
  // Blocks until the callback above has clicked OK, which is why the callback is set up first and
  // may capture the test's locals by reference.
  ASSERT_TRUE(UniqueKeyDialog::Ask(nullptr, f.db.get(), "[Order Lines]", keys));
  EXPECT_EQ(title, "Select Unique Key Columns");
  EXPECT_EQ(table, "Table: [Order Lines]");
  EXPECT_EQ(shown, (QStringList{"zeta", "alpha", "mid col", "id", "ID   (not a column of the table)"}));
  EXPECT_EQ(selected, (QStringList{"id", "ID   (not a column of the table)"}));
  EXPECT_TRUE(italic);
  EXPECT_EQ(keys, (Keys{"zeta", "mid col", "id"}));
}

TEST(UniqueKeyDialogTest, CancelKeepsTheKeyAndOkWithoutSelectionEmptiesIt) {
  Fixture f;
  Keys keys = {"alpha"};
  WhenModal([&](UniqueKeyDialog& d) {
    // Selects "zeta" as well, so that Cancel has a real change to discard.
    ClickItem(List(d), 0);
    Click(d.findChild<QDialogButtonBox*>("keyButtons"), QDialogButtonBox::Cancel);
  });
  EXPECT_FALSE(UniqueKeyDialog::Ask(nullptr, f.db.get(), "\"Order Lines\"", keys));
  EXPECT_EQ(keys, Keys{"alpha"});

  WhenModal([&](UniqueKeyDialog& d) {
    ClickItem(List(d), 1);  // clears "alpha"
    Click(d.findChild<QDialogButtonBox*>("keyButtons"), QDialogButtonBox::Ok);
  });
  EXPECT_TRUE(UniqueKeyDialog::Ask(nullptr, f.db.get(), "\"Order Lines\"", keys));
  EXPECT_TRUE(keys.empty());
}

TEST(UniqueKeyDialogTest, WithoutAConnectionTheKeyStaysAndTheReasonIsShown) {
  std::unique_ptr<CDB> unconnected = CDB::newDB(0);
  UniqueKeyDialog dialog(unconnected.get(), "Order Lines", {"id", "alpha"});
  auto* problem = dialog.findChild<QLabel*>("keyProblem");
  ASSERT_NE(problem, nullptr);
  // The dialog is never shown here, so isVisible would be false in any case; isVisibleTo tells
  // whether the label would appear along with the dialog.
  EXPECT_TRUE(problem->isVisibleTo(&dialog));
  EXPECT_EQ(problem->text(), "Not connected to a database: the table's columns cannot be listed.");
  QListWidget* list = dialog.findChild<QListWidget*>("keyColumns");
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(0)->isSelected());
  EXPECT_TRUE(list->item(1)->isSelected());
  dialog.accept();
  EXPECT_EQ(dialog.ChosenKeys(), (Keys{"id", "alpha"}));
}

}  // namespace

namespace {

TEST(UniqueKeyDialogTest, F1OpensItsHelpTopic) {
  Fixture f;
  QWidget owner;
  UniqueKeyDialog dialog(f.db.get(), "Order Lines", {}, &owner);
  dialog.show();
  QAction* help = dialog.findChild<QAction*>("keyHelp");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
  // Triggers the action directly, so the test does not depend on keyboard focus; the F1 binding is
  // checked separately just before. The help window is then looked for under the dialog's owner.
  help->trigger();
  auto* window = owner.findChild<HelpWindow*>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Browser()->source().fileName(), "selpk.html");
}

}  // namespace
