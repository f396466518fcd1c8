// Finding a rule's table and column among the names the database lists.

#include "app/editor_object_list.h"

#include "common/db.h"
#include "common/sql_identifier.h"

namespace {

// Folds ASCII letters only, whatever the locale; the bytes of a UTF-8 letter beyond ASCII stay as
// they are, so such letters must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b, bool caseless) {
  if (a.size() != b.size()) return false;
  if (!caseless) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool Matches(const TableIdentity& rule, const TABLE_DESC& listed, const EditorTableSource& source,
             bool caseless) {
  if (!SameName(rule.name, listed.Name(), caseless)) return false;
  if (!rule.owner.empty()) {
    const std::string& owner = listed.Owner().empty() ? source.unnamedOwner : listed.Owner();
    return SameName(rule.owner, owner, caseless);
  }
  // No owner part: the table of the connection's owner, as the runs read it.
  const std::string& defaultOwner = source.defaultOwner;
  return defaultOwner.empty() || listed.Owner().empty() ||
         SameName(defaultOwner, listed.Owner(), caseless);
}

// The mark goes into the shown text only. The value keeps the bare name, so storing the entry
// again can't write " (not found)" into the rule.
EditorObjectEntry KeptEntry(const std::string& name, bool marked) {
  EditorObjectEntry e;
  e.text = marked ? name + editor_text::kNotFound : name;
  e.value = name;
  e.missing = marked;
  return e;
}

}  // namespace

TableIdentity ParseTableName(const std::string& text) {
  TableIdentity id;
  SplitQualifiedName(text, id.owner, id.name, true);
  return id;
}

int32_t FindTable(const EditorTableSource& source, const std::string& ruleTable) {
  const TableIdentity id = ParseTableName(ruleTable);
  if (id.name.empty()) return -1;
  for (int pass = 0; pass < (source.caselessNames ? 2 : 1); ++pass)
    for (size_t i = 0; i < source.tables.size(); ++i)
      if (Matches(id, source.tables[i], source, pass == 1))
        return static_cast<int32_t>(i);
  return -1;
}

std::vector<EditorObjectEntry> MakeTableEntries(const EditorTableSource& source,
                                                const std::string& ruleTable, int32_t& selected) {
  std::vector<EditorObjectEntry> entries;
  selected = -1;
  const int32_t found = source.listed ? FindTable(source, ruleTable) : -1;
  // An unlisted source leaves found at -1, so a rule's table is then kept as the only entry, and
  // KeptEntry gets false and adds no mark: nobody knows whether the table exists.
  const bool kept = !ruleTable.empty() && found < 0;
  if (kept) {
    entries.push_back(KeptEntry(ruleTable, source.listed));
    selected = 0;
  }
  if (!source.listed) return entries;
  for (size_t i = 0; i < source.tables.size(); ++i) {
    const TABLE_DESC& t = source.tables[i];
    EditorObjectEntry e;
    e.text = t.NameFullQ(0, 0);
    // The rule's own spelling goes back into the rule: an unchanged rule
    // stays byte for byte what it was.
    e.value = static_cast<int32_t>(i) == found ? ruleTable : e.text;
    e.image = t.kind == 1 ? 12 : 11;
    // Taken before the push, the size is the index this entry is about to get.
    if (static_cast<int32_t>(i) == found) selected = static_cast<int32_t>(entries.size());
    entries.push_back(std::move(e));
  }
  // Only a rule without a table falls back to the first entry; a rule with one has its match or
  // its kept entry selected by now.
  if (selected < 0 && ruleTable.empty() && !entries.empty()) selected = 0;
  return entries;
}

// Column names compare exactly, even where table names ignore case. With id and name listed,
// column name selects position 1, while column Name is put first as "Name (not found)" and
// selected at 0, moving the listed columns down by one.
std::vector<EditorObjectEntry> MakeColumnEntries(const std::vector<std::string>& names,
                                                 bool listed, const std::string& column,
                                                 int32_t& selected) {
  std::vector<EditorObjectEntry> entries;
  selected = -1;
  bool present = false;
  for (const std::string& n : names)
    if (n == column) present = true;
  if (!column.empty() && !present) {
    entries.push_back(KeptEntry(column, listed));
    selected = 0;
  }
  for (const std::string& n : names) {
    if (n == column) selected = static_cast<int32_t>(entries.size());
    EditorObjectEntry e;
    e.text = n;
    e.value = n;
    entries.push_back(std::move(e));
  }
  return entries;
}

EditorTableSource ListEditorTables(CDB* db, bool showViews) {
  EditorTableSource source;
  if (!db || db->Connected == 0) return source;
  source.defaultOwner = db->Owner();
  // SQLite reads names without regard to case, quoted or not.
  source.caselessNames = db->DsType() == DS_SQLITE;
  // SQLite lists the tables of the database file without an owner; `main`
  // names that file's schema.
  if (db->DsType() == DS_SQLITE) source.unnamedOwner = "main";
  if (!CDB::isOK(db->GetTables(source.tables, source.defaultOwner, 0, 1))) {
    source.tables.clear();
    return source;
  }
  source.listed = true;
  if (showViews) {
    std::vector<TABLE_DESC> views;
    if (CDB::isOK(db->GetTables(views, source.defaultOwner, 1, 1)))
      for (TABLE_DESC& v : views) {
        v.kind = 1;
        source.tables.push_back(std::move(v));
      }
  }
  return source;
}

// The names are cleared before any check, so a failure can't leave the columns of a previously
// chosen table behind.
bool ListEditorColumns(CDB* db, const std::string& table, std::vector<std::string>& names) {
  names.clear();
  if (!db || db->Connected == 0 || table.empty()) return false;
  std::vector<FLD_DESC> columns;
  if (!CDB::isOK(db->GetColumns(columns, table, db->Owner()))) return false;
  // A table the database does not have lists no column: nothing is known
  // of its columns, so none is marked missing.
  for (const FLD_DESC& c : columns) names.push_back(c.Name());
  return !names.empty();
}
