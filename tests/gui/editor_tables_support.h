#pragma once
// The rule editors' table and column combos over awkward names, driven
// through the real dialog on a real session: tables whose names hold
// blanks, double quotes and non-ASCII letters, a view, and rules that name
// them with and without quotes and with the owner part. Shared by the SQLite
// test and the PostgreSQL one; each makes the objects with MakeAwkwardTables
// and says how its database lists them.

#include <memory>
#include <string>
#include <vector>

class CDB;

namespace editortables {

// The SQL that makes the awkward objects (every statement portable):
//   "Order Lines"  (id integer primary key, "unit price" real, "Straße" text)
//   "say ""hi"""   ("the ""key""" integer primary key, note text)
//   "Müller Kunden" ("Straße" text, "Größe" integer)
//   "Big Orders"   a view: select id, "unit price" from "Order Lines"
// and drops them (views first).
std::vector<std::string> MakeSql();
std::vector<std::string> DropSql();

// How the database lists the objects in the table combo: the entry text of
// each (as CDB lists them, qualified by its owner where it does), and the
// owner part a rule may write before a name ("" when it has none).
struct Listing {
  std::string orderLines, sayHi, mueller, bigOrders;
  std::string owner;
};

// Runs the checks on `db` (connected, the objects made) with the settings
// file `ini`: the combo lists the tables, and the view only with ShowViews;
// the column combo lists the chosen table's columns in their order; a rule
// on each object opens with its table and column selected (not marked) and
// is saved back unchanged. Failures are reported through gtest.
void CheckEditorCombos(CDB& db, const std::string& ini, const Listing& listing);

}  // namespace editortables
