#pragma once
// UniqueKeyChoice: the data of the unique key dialog, without widgets. The
// dialog lists the columns of a rule's table, in the table's order, and
// preselects the rule's current key entries; OK hands back the selected
// entries in list order.
//
// Key entries that are not among the listed columns (written in another
// case, or no column could be listed: no connection, the table is missing,
// the catalog refused) are not dropped silently: they stand after the
// columns, preselected and marked, and stay in the key on OK unless the
// person clears them.
//
// Not thread-safe.

#include <cstddef>
#include <string>
#include <vector>

class CDB;

namespace unique_key_text {
inline constexpr char kTitle[] = "Select Unique Key Columns";
inline constexpr char kHelpTopic[] = "selpk.html";
// Above the list, followed by the table's name as written in the rule.
inline constexpr char kTableLabel[] = "Table: ";
// Appended to the text of an entry that is no column of the table.
inline constexpr char kNotListedMark[] = "   (not a column of the table)";
inline constexpr char kNoConnection[] =
    "Not connected to a database: the table's columns cannot be listed.";
inline constexpr char kNoTable[] = "The rule names no table.";
// Followed by the table's name as written in the rule.
inline constexpr char kTableNotFound[] = "No columns found for the table ";
// Followed by the session's reason.
inline constexpr char kListingFailed[] = "The table's columns could not be listed: ";
}  // namespace unique_key_text

class UniqueKeyChoice {
 public:
  struct Item {
    std::string name;     // the column's name, or the key entry as written
    bool column = true;   // false: a key entry that is no listed column
    bool selected = false;
  };

  // Lists the columns of `table` (as written in the rule) on `session`
  // (borrowed for the call only; null or unconnected: no columns) and
  // preselects `keys`. The table's name part loses its quotes the way the
  // session splits names; a name part that was not properly quoted also
  // loses stray opening quotes ('"', '[', '`') at its start and closing ones
  // ('"', ']', '`') at its end.
  UniqueKeyChoice(CDB* session, const std::string& table, const std::vector<std::string>& keys);

  // The items in list order: the columns in the table's order, then the
  // entries of the key that are no column, in key order (each once).
  const std::vector<Item>& Items() const { return items_; }
  // What the list shows for item `index`: the name, marked when it is no
  // column. REQUIRES: index < Items().size().
  std::string ItemText(size_t index) const;
  // Why no columns were listed, or "" when they were.
  const std::string& Problem() const { return problem_; }

  // Selects or clears item `index`; an index past the end is ignored.
  void SetSelected(size_t index, bool selected);
  // The selected items' names in list order (the key OK hands back; empty
  // means the primary key).
  std::vector<std::string> ChosenKeys() const;

 private:
  std::vector<Item> items_;
  std::string problem_;
};
