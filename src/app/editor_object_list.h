#pragma once
// The entries of a rule editor's table combo and column combo, and how a
// rule's table or column is found among them.
//
// The editors never change a rule's table or column behind the user's back:
// a table or column that the database does not list stays in its combo as an
// entry of its own, marked " (not found)", and is stored back as it was;
// without a connection (nothing listed) the rule's names stand as plain
// entries. A listed table that matches the rule's table is stored back as
// the rule wrote it (`customers` stays `customers`, not `"customers"`), so a
// rule saved without a change stays byte-identical.
//
// Tables match by identity, not by text: owner and name are parsed (quotes
// removed, doubled quotes undoubled, SplitQualifiedName), and compared
// exactly; a rule's table without an owner part matches a listed table of
// the connection's owner (or of any owner when the connection names none); a
// rule's owner part matches a table listed without one when it names the
// schema such tables are in (SQLite's `main."Order Lines"`).
// Where the database's names ignore case (SQLite) a table that matches only
// without regard to case is taken when no exact match exists. Columns match
// exactly, as the runs match them.
//
// Plain data, no session: the caller lists the tables (CDB::GetTables) and the
// columns and hands them in.

#include <cstdint>
#include <string>
#include <vector>

#include "common/db_object.h"

namespace editor_text {
inline constexpr char kNotFound[] = " (not found)";
}  // namespace editor_text

// One entry of a combo.
struct EditorObjectEntry {
  std::string text;      // what the combo shows
  std::string value;     // what is stored into the rule when it is selected
  int32_t image = 0;     // table combo: 11 table, 12 view, 0 a kept name
  bool missing = false;  // the database does not list it (marked)
};

// The table list as the editor gets it.
struct EditorTableSource {
  bool listed = false;              // the tables could be listed (connected)
  std::vector<TABLE_DESC> tables;   // tables, then views (kind 1), in combo order
  std::string defaultOwner;         // the connection's owner
  // The owner part that names the listed tables listed without one (SQLite:
  // "main", the database file's own schema); "" when there is none.
  std::string unnamedOwner;
  bool caselessNames = false;       // the database's names ignore case
};

// The parsed identity of a table name as a rule or the database writes it.
struct TableIdentity {
  std::string owner;  // "" when the text has no owner part
  std::string name;
};
TableIdentity ParseTableName(const std::string& text);

// The position in `source.tables` of the table that `ruleTable` names, or -1.
// An exact match wins over one without regard to case.
int32_t FindTable(const EditorTableSource& source, const std::string& ruleTable);

// The table combo for a rule's table `ruleTable`: the entries and the one
// selected (`selected`, -1 for none). A listed match is selected (stored as
// `ruleTable`); an unlisted table is put first, marked when the tables were
// listed; an empty `ruleTable` selects the first listed table.
std::vector<EditorObjectEntry> MakeTableEntries(const EditorTableSource& source,
                                                const std::string& ruleTable, int32_t& selected);

// The column combo for `names` (the selected table's columns) with `column`
// held: `column` is selected when listed, else put first as an entry of its
// own (marked when `listed`); an empty `column` selects nothing.
std::vector<EditorObjectEntry> MakeColumnEntries(const std::vector<std::string>& names,
                                                 bool listed, const std::string& column,
                                                 int32_t& selected);

class CDB;

// The table combo's list from `db` (may be null): its tables of the
// connection's owner and, with `showViews`, its views after them. `listed`
// is false when `db` is not connected or the tables cannot be listed.
EditorTableSource ListEditorTables(CDB* db, bool showViews);

// The columns of `table` (as a rule writes it) in the table's order into
// `names` (CDB::GetColumns with the connection's owner). False (and `names`
// empty) when `db` is null or not connected, or the table cannot be listed
// or has no columns (it does not exist).
bool ListEditorColumns(CDB* db, const std::string& table, std::vector<std::string>& names);
