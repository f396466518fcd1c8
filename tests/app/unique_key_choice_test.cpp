// The unique key dialog's data on a real SQLite file: the table's columns in
// its order, the key preselected, entries that are no column kept and
// marked, and the chosen key in list order.

#include "app/unique_key_choice.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "common/db.h"
#include "support/temp_dir.h"

namespace {

using Keys = std::vector<std::string>;

struct Fixture {
  Fixture() {
    const std::string file = dir.File("shop.db");
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw,
                           "create table \"Order Lines\" (zeta integer, alpha text, \"mid col\" real, id integer);"
                           "create table \"x.y\" (b text, a text);",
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

Keys Names(const UniqueKeyChoice& choice) {
  Keys names;
  for (const auto& item : choice.Items()) names.push_back(item.name);
  return names;
}

Keys Selected(const UniqueKeyChoice& choice) {
  Keys names;
  for (const auto& item : choice.Items())
    if (item.selected) names.push_back(item.name);
  return names;
}

TEST(UniqueKeyChoiceTest, ColumnsInTheTablesOrderWhateverTheTableIsWrittenLike) {
  Fixture f;
  const Keys columns = {"zeta", "alpha", "mid col", "id"};
  for (const std::string table :
       {"\"Order Lines\"", "[Order Lines]", "`Order Lines`", "main.\"Order Lines\"", "Order Lines",
        "\"Order Lines", "Order Lines]"}) {
    UniqueKeyChoice choice(f.db.get(), table, {});
    EXPECT_EQ(Names(choice), columns) << table;
    EXPECT_EQ(choice.Problem(), "") << table;
  }
  // A dot inside a quoted name stays part of it.
  UniqueKeyChoice dotted(f.db.get(), "\"x.y\"", {"a"});
  EXPECT_EQ(Names(dotted), (Keys{"b", "a"}));
  EXPECT_EQ(Selected(dotted), Keys{"a"});
}

TEST(UniqueKeyChoiceTest, KeyEntriesArePreselectedAndChosenInListOrder) {
  Fixture f;
  UniqueKeyChoice choice(f.db.get(), "\"Order Lines\"", {"id", "alpha"});
  EXPECT_EQ(Selected(choice), (Keys{"alpha", "id"}));
  // The chosen key follows the list, not the order of the clicks.
  choice.SetSelected(0, true);
  choice.SetSelected(3, false);
  choice.SetSelected(3, true);
  EXPECT_EQ(choice.ChosenKeys(), (Keys{"zeta", "alpha", "id"}));
  // Nothing selected: the empty key (the primary key).
  for (size_t i = 0; i < choice.Items().size(); ++i) choice.SetSelected(i, false);
  EXPECT_TRUE(choice.ChosenKeys().empty());
  choice.SetSelected(99, true);  // ignored
  EXPECT_TRUE(choice.ChosenKeys().empty());
}

TEST(UniqueKeyChoiceTest, EntriesThatAreNoColumnStayMarkedAndSelected) {
  Fixture f;
  f.db->Execute("create table other (a integer)");
  std::unique_ptr<CDB> unconnected = CDB::newDB(0);
  struct Case {
    const char* name;
    CDB* session;
    std::string table;
    Keys keys;
    Keys items;       // the list
    Keys kept;        // chosen on OK without touching anything
    bool problem;     // a reason why no columns were listed
  } cases[] = {
      {"case differs", f.db.get(), "Order Lines", {"ID", "alpha"}, {"zeta", "alpha", "mid col", "id", "ID"},
       {"alpha", "ID"}, false},
      {"no connection", unconnected.get(), "Order Lines", {"id", "alpha"}, {"id", "alpha"}, {"id", "alpha"}, true},
      {"no session", nullptr, "Order Lines", {"id"}, {"id"}, {"id"}, true},
      {"table missing", f.db.get(), "gone", {"b", "a"}, {"b", "a"}, {"b", "a"}, true},
      {"no table named", f.db.get(), "  ", {"k"}, {"k"}, {"k"}, true},
      {"a key written twice", f.db.get(), "other", {"a", "a", "q", "q"}, {"a", "q"}, {"a", "q"}, false},
  };
  for (const Case& c : cases) {
    UniqueKeyChoice choice(c.session, c.table, c.keys);
    EXPECT_EQ(Names(choice), c.items) << c.name;
    EXPECT_EQ(choice.ChosenKeys(), c.kept) << c.name;
    EXPECT_EQ(!choice.Problem().empty(), c.problem) << c.name << ": " << choice.Problem();
  }
  UniqueKeyChoice choice(f.db.get(), "Order Lines", {"ID"});
  ASSERT_EQ(choice.Items().size(), 5u);
  EXPECT_FALSE(choice.Items()[4].column);
  EXPECT_TRUE(choice.Items()[3].column);
  EXPECT_FALSE(choice.Items()[3].selected);  // "id" is not "ID"
  EXPECT_EQ(choice.ItemText(3), "id");
  EXPECT_EQ(choice.ItemText(4), "ID   (not a column of the table)");
  // Cleared by the person, it goes.
  choice.SetSelected(4, false);
  EXPECT_TRUE(choice.ChosenKeys().empty());

  EXPECT_EQ(UniqueKeyChoice(unconnected.get(), "t", {}).Problem(),
            "Not connected to a database: the table's columns cannot be listed.");
  EXPECT_EQ(UniqueKeyChoice(f.db.get(), "gone", {}).Problem(), "No columns found for the table gone.");
}

}  // namespace
