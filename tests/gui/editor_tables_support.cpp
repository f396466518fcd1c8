/*
 * Creates tables and a view with awkward names (spaces, quotes, umlauts) and checks that the rule
 * editor's table and column combos handle them on whatever database the caller connects. The
 * caller runs the statements from MakeSql first and passes in a Listing with the names as that
 * database lists them. CheckEditorCombos then opens the real modal editor again and again through
 * one Editor helper, reads or changes the combos and saves. It compares what was listed, what a
 * new choice stores, and whether an existing rule survives a save unchanged.
 */
#include "gui/editor_tables_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include "app/program_settings.h"
#include "common/db.h"
#include "gui/modal_driver.h"
#include "gui/rule_editor_dialog.h"
#include "project/enums.h"

namespace editortables {

// The view comes last because it selects from "Order Lines". A doubled quote inside a quoted name
// stands for one quote, so the second table is called say "hi" and its key column the "key".
std::vector<std::string> MakeSql() {
  return {
      "create table \"Order Lines\" (id integer primary key, \"unit price\" real, \"Straße\" text)",
      "create table \"say \"\"hi\"\"\" (\"the \"\"key\"\"\" integer primary key, note text)",
      "create table \"Müller Kunden\" (\"Straße\" text, \"Größe\" integer)",
      "create view \"Big Orders\" as select id, \"unit price\" from \"Order Lines\"",
  };
}

// The view goes before the table it reads, as some databases refuse to drop a table that a view
// depends on. With "if exists" the list also runs on a database that has none of the objects.
std::vector<std::string> DropSql() {
  return {"drop view if exists \"Big Orders\"", "drop table if exists \"Order Lines\"",
          "drop table if exists \"say \"\"hi\"\"\"", "drop table if exists \"Müller Kunden\""};
}

namespace {

QStringList Items(QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

// Only the awkward objects, in the combo's order (the database may hold
// others).
QStringList Ours(const QStringList& items, const Listing& l) {
  // The outer loop runs over the combo's items, so their order is kept and a name listed twice
  // comes out twice and fails the comparison.
  QStringList out;
  for (const QString& i : items)
    for (const std::string& o : {l.orderLines, l.sayHi, l.mueller, l.bigOrders})
      if (i == QString::fromStdString(o)) out << i;
  return out;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The services hold a pointer to this object's own settings and a reference to the caller's
// connection. An Editor must therefore not be copied and must not outlive the connection.
struct Editor {
  Editor(CDB& db, const std::string& ini) {
    settings.SetFilePath(ini);
    settings.LoadData();
    services.session = [&db] { return &db; };
    services.settings = &settings;
  }
  // Opens the editor of `kind` on `rule`, runs `act` in it, then "Save".
  void Edit(int kind, Rule& rule, const std::function<void(RuleEditorDialog*)>& act) {
    // Has to be set up before the editor opens, because the call below blocks until the dialog is
    // closed. Save is clicked after `act` returns, so `act` must leave the dialog open.
    WhenModal<RuleEditorDialog>([act](RuleEditorDialog* d) {
      act(d);
      QTest::mouseClick(d->findChild<QPushButton*>("save"), Qt::LeftButton);
    });
    EXPECT_TRUE(EditRuleInDialog(nullptr, kind, rule, services));
  }
  ProgramSettings settings;
  RuleEditorServices services;
};

}  // namespace

void CheckEditorCombos(CDB& db, const std::string& ini, const Listing& l) {
  Editor editor(db, ini);
  const QStringList tables = {Q(l.orderLines), Q(l.sayHi), Q(l.mueller)};

  // The table combo: the tables, and the view after them with ShowViews.
  for (int views = 0; views <= 1; ++views) {
    SCOPED_TRACE(views);
    // The editor reads the same settings object at each opening. The loop ends with the value 1,
    // and the parts below rely on it to find the view in the table combo.
    editor.settings.setInt(setting::kShowViews, views);
    Rule fresh;
    QStringList listed;
    editor.Edit(0, fresh, [&](RuleEditorDialog* d) { listed = Items(d->findChild<QComboBox*>("table")); });
    QStringList want = tables;
    if (views == 1) want << Q(l.bigOrders);
    // The view is looked for in both rounds, so one listed while ShowViews is 0 makes the lists
    // differ. Both are sorted because the order among the tables is left to the database.
    QStringList ours = Ours(listed, l);
    ours.sort();
    want.sort();
    EXPECT_EQ(ours, want) << listed.join(" | ").toStdString();
    // Views come after every table.
    if (views == 1) {
      EXPECT_EQ(listed.last(), Q(l.bigOrders)) << listed.join(" | ").toStdString();
    }
  }

  // The column combo follows the chosen table, columns in their order.
  struct Columns {
    std::string table;
    QStringList columns;
  };
  const Columns columns[] = {
      {l.orderLines, {"id", "unit price", "Straße"}},
      {l.sayHi, {"the \"key\"", "note"}},
      {l.mueller, {"Straße", "Größe"}},
      {l.bigOrders, {"id", "unit price"}},
  };
  Rule fresh;
  fresh.isVeldra = 1;
  editor.Edit(1, fresh, [&](RuleEditorDialog* d) {
    auto* table = d->findChild<QComboBox*>("table");
    auto* column = d->findChild<QComboBox*>("column");
    for (const Columns& c : columns) {
      SCOPED_TRACE(c.table);
      const int at = table->findText(Q(c.table));
      // Leaves only this lambda: the helper still clicks Save, so the dialog closes even when a
      // table is not listed.
      ASSERT_GE(at, 0);
      table->setCurrentIndex(at);
      EXPECT_EQ(Items(column), c.columns);
    }
    // The last one chosen is what Save stores: the listed name.
    column->setCurrentIndex(1);
  });
  EXPECT_EQ(fresh.table, l.bigOrders);
  EXPECT_EQ(fresh.column, "unit price");

  // A rule on each object, written as users write them, opens with its table
  // and column selected (nothing marked) and is saved back unchanged.
  const std::string own = l.owner.empty() ? "" : l.owner + ".";
  // `table` is the spelling in the rule, `shown` the listed name the combo must select for it.
  // With the owner main, for example, main."Order Lines" has to select the same entry as [Order
  // Lines].
  struct Case {
    std::string table, column, shown;
    int columns;  // the table's columns, all listed
  };
  const Case cases[] = {
      {"\"Order Lines\"", "unit price", l.orderLines, 3},
      {"[Order Lines]", "Straße", l.orderLines, 3},
      {own + "\"Order Lines\"", "id", l.orderLines, 3},
      {"\"say \"\"hi\"\"\"", "the \"key\"", l.sayHi, 2},
      {own + "\"say \"\"hi\"\"\"", "note", l.sayHi, 2},
      {"\"Müller Kunden\"", "Größe", l.mueller, 2},
      {"\"Big Orders\"", "unit price", l.bigOrders, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    for (int kind = 0; kind <= 1; ++kind) {
      Rule rule;
      rule.isVeldra = kind;
      rule.table = c.table;
      rule.column = c.column;
      rule.colCheck = kCheckIsNull;
      // Kept for the comparison after the save, since the editor writes its result into `rule`
      // itself.
      const Rule before = rule;
      QString table, column;
      int listed = 0;
      editor.Edit(kind, rule, [&](RuleEditorDialog* d) {
        table = d->findChild<QComboBox*>("table")->currentText();
        column = d->findChild<QComboBox*>("column")->currentText();
        listed = d->findChild<QComboBox*>("column")->count();
      });
      EXPECT_EQ(table, Q(c.shown));
      EXPECT_EQ(column, Q(c.column));
      EXPECT_EQ(listed, c.columns);
      // The spelling must survive as well: [Order Lines] stays as written although the combo shows
      // the listed name. Only a newly chosen table is stored under its listed name, as checked
      // further up.
      EXPECT_EQ(rule.Differs(before), 0) << rule.table << " / " << rule.column;
    }
  }
}

}  // namespace editortables
