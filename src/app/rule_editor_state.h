#pragma once
// RuleEditorState: what the verification and the cleaning rule editor show
// and hold, without widgets. The dialog loads a copy of a rule into it, shows
// its entries and selections, passes every change of a control to it, and on
// "Save" takes the rule it stores back.
//
// Loading and storing. Load fills the fields from the rule; Store writes them
// over the rule that was loaded and returns it, so a field no control edits
// (name, enabled, and in the cleaning editor Key, CustomConn,
// CustomConnInfo) passes through, and a rule stored without a change is
// field for field, byte for byte, the rule loaded. Store sets `isVeldra` to
// the editor's kind (a new rule becomes one of the editor's kind); `level`,
// which no control shows, is kept as loaded (a new rule has 2).
//
// Codes. A combo shows the entry of the rule's code; a code outside its list
// (colCheck 99, Action -5, opCode 9, KnownData 42) shows no selection and is
// stored back unchanged unless the user picks an entry. The value list is
// the well-known data list under check type 10 and the value library's lists
// under every other check type; changing the check type selects in it the
// rule's stored KnownData again, not the entry picked a moment before.
//
// Table and column (app/editor_object_list.h): a table or column the
// database does not list stays selected as an entry of its own, marked; a
// table change keeps the column (marked when the new table lacks it); without
// a connection both stand as they are. Neither is ever stored empty unless it
// was empty.
//
// Visibility: Shown answers for every control from the tables of
// app/rule_editor_controls.h. Hidden controls keep their texts, and Store
// stores them.
//
// Not thread-safe; one state per open editor.

#include <cstdint>
#include <string>
#include <vector>

#include "app/editor_object_list.h"
#include "app/rule_editor_controls.h"
#include "common/conn_info.h"
#include "project/rule.h"

namespace editor_text {
inline constexpr char kVerificationCaption[] = "Data Verification Rule Editor";
inline constexpr char kCleaningCaption[] = "Data Cleaning Rule Editor";
inline constexpr char kVerificationPlacement[] = "RuleEditor";
inline constexpr char kCleaningPlacement[] = "RuleEditorClean";
inline constexpr char kVerificationHelp[] = "rules.html";
inline constexpr char kCleaningHelp[] = "veldra.html";
inline constexpr char kUsePrimaryKey[] = "<use primary key>";
inline constexpr char kDefaultConnection[] = "Default";
inline constexpr char kCustomConnection[] = "Custom";
}  // namespace editor_text

class RuleEditorState {
 public:
  // `kind` 0: the verification editor; 1: the cleaning editor.
  explicit RuleEditorState(int32_t kind);

  int32_t Kind() const { return kind_; }

  // ---- Loading and storing ---------------------------------------------

  // Shows `rule`: its codes, texts and check boxes, its table among
  // `tables`, and (verification) its connection: the rule's own when
  // CustomConn is set, else `mainConnection`, the main session's. The
  // column combo holds the rule's column alone until SetColumns lists the
  // selected table's columns.
  void Load(const Rule& rule, const EditorTableSource& tables, const CONN_INFO& mainConnection);
  // The loaded rule with the editor's fields written over it.
  Rule Store() const;

  // ---- Table and column -------------------------------------------------

  const std::vector<EditorObjectEntry>& TableEntries() const { return tables_; }
  int32_t TableIndex() const { return tableIndex_; }
  // Picks table entry `index` (out of range: ignored). The caller then lists
  // the new table's columns (SetColumns).
  void SelectTable(int32_t index);
  // The table that Store would store ("" when none is selected and the rule
  // had none); the one whose columns the column combo lists.
  const std::string& SelectedTable() const;

  // The selected table's columns (`listed` false: they could not be listed).
  void SetColumns(const std::vector<std::string>& names, bool listed);
  const std::vector<EditorObjectEntry>& ColumnEntries() const { return columns_; }
  int32_t ColumnIndex() const { return columnIndex_; }
  void SelectColumn(int32_t index);
  const std::string& SelectedColumn() const { return column_; }

  // ---- Codes --------------------------------------------------------------

  // The combo's selection: the code when it names an entry, else -1. Select*
  // picks an entry; an index outside the list is ignored.
  int32_t CheckIndex() const;
  void SelectCheck(int32_t index);
  int32_t OperationIndex() const;
  void SelectOperation(int32_t index);
  // The value list's entries for the selected check type.
  std::vector<std::string> ValueListEntries() const;
  int32_t ValueListIndex() const;
  void SelectValueList(int32_t index);
  // Cleaning editor.
  int32_t ActionIndex() const;
  void SelectAction(int32_t index);

  // The combos' entries in code order.
  static std::vector<std::string> CheckTypeEntries();
  static std::vector<std::string> OperationEntries();
  static std::vector<std::string> ActionEntries();

  // Whether `control` is shown now.
  bool Shown(EditorControl control) const;

  // ---- Texts and check boxes (edited directly by the dialog) -------------

  std::string value;
  std::string from;
  std::string to;
  std::string note;
  std::string where;
  std::string actParams;  // cleaning
  bool negate = false;    // "&not"
  bool ignoreCase = false;
  bool terminate = false;  // cleaning

  // ---- Connection (verification editor) ---------------------------------

  // 0 "Default", 1 "Custom".
  int32_t ConnectionIndex() const { return custom_ ? 1 : 0; }
  // Picking "Default" shows the main session's connection again.
  void SelectConnection(int32_t index);
  // The connection the "..." dialog confirmed.
  void SetCustomConnection(const CONN_INFO& info);
  const CONN_INFO& CustomConnection() const { return customConn_; }
  // The connection text (without password).
  std::string ConnectionText() const;
  // The "..." button is enabled only while "Custom" is selected.
  bool ConnectionButtonEnabled() const { return custom_; }

  // ---- Unique key (verification editor) -----------------------------------

  // "<use primary key>" for no key, else the key columns joined by ", ".
  std::string KeyText() const;
  // The unique key "...": the rule as the editor would store it now (the
  // dialog needs its table and key). The keys chosen come back by SetKey.
  Rule RuleForKeyChoice() const { return Store(); }
  void SetKey(const std::vector<std::string>& key) { key_ = key; }
  const std::vector<std::string>& Key() const { return key_; }

 private:
  int32_t kind_;
  Rule rule_;  // the rule loaded
  int32_t colCheck_ = 0;
  int32_t opCode_ = 0;
  int32_t knownData_ = 0;
  int32_t action_ = 0;
  std::vector<EditorObjectEntry> tables_;
  int32_t tableIndex_ = -1;
  std::vector<EditorObjectEntry> columns_;
  int32_t columnIndex_ = -1;
  std::string column_;
  bool custom_ = false;
  CONN_INFO customConn_;
  CONN_INFO mainConn_;
  std::vector<std::string> key_;
};
