// The rule editors' state: loading a rule into the fields, the combos'
// selections, and storing the fields back.

#include "app/rule_editor_state.h"

#include "project/enums.h"

namespace {

// Turns a code into its combo position, or -1 for no selection. Lists are filled in code order
// from 0, so a code within range is its own index: with a count of 4, code 3 gives 3, while 4 and
// -5 give -1.
int32_t InList(int32_t code, int32_t count) { return code >= 0 && code < count ? code : -1; }

// Tests the raw code rather than CheckIndex, so an unknown check type such as 99 falls to the
// library lists.
bool ValueListIsKnownData(int32_t colCheck) { return colCheck == kCheckKnownData; }

}  // namespace

// Folds any kind but 1 into 0, so the later tests of kind_ against 0 or 1 leave no third case.
RuleEditorState::RuleEditorState(int32_t kind) : kind_(kind == 1 ? 1 : 0) {}

void RuleEditorState::Load(const Rule& rule, const EditorTableSource& tables,
                           const CONN_INFO& mainConnection) {
  // The whole rule is kept beside the edited fields: Store starts from it and compares the check
  // boxes with it, and SelectCheck and SelectedTable fall back on it.
  rule_ = rule;
  colCheck_ = rule.colCheck;
  opCode_ = rule.opCode;
  knownData_ = rule.KnownData;
  action_ = rule.Action;
  value = rule.value;
  from = rule.from;
  to = rule.to;
  note = rule.note;
  where = rule.where;
  actParams = rule.ActParams;
  negate = rule.not_ != 0;
  ignoreCase = rule.IgnoreCase != 0;
  terminate = rule.terminate != 0;
  key_ = rule.Key;

  tables_ = MakeTableEntries(tables, rule.table, tableIndex_);
  // Must be set before SetColumns below, which passes column_ on to build the entries.
  column_ = rule.column;
  // Until the caller lists the selected table's columns the rule's column
  // stands alone, unmarked (nothing says yet that it is missing).
  SetColumns({}, false);

  // Kept even when the rule has its own connection, because SelectConnection(0) needs it later.
  mainConn_ = mainConnection;
  custom_ = rule.CustomConn != 0;
  customConn_ = custom_ ? rule.CustomConnInfo : mainConnection;
}

// Leaves rule_ untouched, so it can be called repeatedly, as RuleForKeyChoice does, and each call
// compares with the loaded rule again.
Rule RuleEditorState::Store() const {
  Rule r = rule_;
  r.isVeldra = kind_;
  r.colCheck = colCheck_;
  r.opCode = opCode_;
  r.KnownData = knownData_;
  r.table = SelectedTable();
  r.column = column_;
  r.value = value;
  r.from = from;
  r.to = to;
  r.note = note;
  r.where = where;
  // A check box stores 0 or 1; a rule's other non-zero value stays as it was
  // while the box is left checked.
  if (negate != (rule_.not_ != 0)) r.not_ = negate ? 1 : 0;
  // With a loaded IgnoreCase of 2, a checked box keeps 2 and a cleared one stores 0. Clearing and
  // checking again before Store also gives 2, since only the final state is compared.
  if (ignoreCase != (rule_.IgnoreCase != 0)) r.IgnoreCase = ignoreCase ? 1 : 0;
  // Each kind writes only the fields its own editor handles; the other kind's fields keep their
  // loaded values in r.
  if (kind_ == 0) {
    if (custom_ != (rule_.CustomConn != 0)) r.CustomConn = custom_ ? 1 : 0;
    // "Default" keeps the rule's former connection in place.
    if (custom_) r.CustomConnInfo = customConn_;
    r.Key = key_;
  } else {
    r.Action = action_;
    r.ActParams = actParams;
    if (terminate != (rule_.terminate != 0)) r.terminate = terminate ? 1 : 0;
  }
  return r;
}

// Leaves columns_ and column_ alone, so the column entries still describe the former table until
// SetColumns is called.
void RuleEditorState::SelectTable(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= tables_.size()) return;
  tableIndex_ = index;
}

// Returns a reference into tables_ or rule_, both of which Load replaces; copy the name to keep it
// beyond that.
const std::string& RuleEditorState::SelectedTable() const {
  if (tableIndex_ >= 0 && static_cast<size_t>(tableIndex_) < tables_.size())
    return tables_[tableIndex_].value;
  return rule_.table;
}

void RuleEditorState::SetColumns(const std::vector<std::string>& names, bool listed) {
  // Passes the current column_, not the rule's, so a column the user picked survives a new
  // listing.
  columns_ = MakeColumnEntries(names, listed, column_, columnIndex_);
}

void RuleEditorState::SelectColumn(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= columns_.size()) return;
  columnIndex_ = index;
  // The name is what Store reads and what the next SetColumns looks for; an index would lose its
  // meaning once the entries are rebuilt.
  column_ = columns_[index].value;
}

int32_t RuleEditorState::CheckIndex() const { return InList(colCheck_, kCheckTypeCount); }

// Picking the check type already selected resets the value list too: with a stored KnownData of 3
// and 5 picked since, it goes back to 3.
void RuleEditorState::SelectCheck(int32_t index) {
  if (InList(index, kCheckTypeCount) < 0) return;
  colCheck_ = index;
  // The value list is filled anew and shows the rule's stored entry.
  knownData_ = rule_.KnownData;
}

int32_t RuleEditorState::OperationIndex() const { return InList(opCode_, kCompareOpCount); }

void RuleEditorState::SelectOperation(int32_t index) {
  if (InList(index, kCompareOpCount) >= 0) opCode_ = index;
}

std::vector<std::string> RuleEditorState::ValueListEntries() const {
  std::vector<std::string> out;
  if (ValueListIsKnownData(colCheck_)) {
    for (int32_t i = 0; i < kKnownDataCount; ++i) out.emplace_back(KnownDataName(i));
  } else {
    for (int32_t i = 0; i < kLibraryListCount; ++i) out.emplace_back(LibraryListName(i));
  }
  return out;
}

// The same code is measured against whichever list is current, so it can name an entry under one
// check type and give -1 under another. knownData_ itself is not altered by that.
int32_t RuleEditorState::ValueListIndex() const {
  return InList(knownData_, ValueListIsKnownData(colCheck_) ? kKnownDataCount : kLibraryListCount);
}

void RuleEditorState::SelectValueList(int32_t index) {
  const int32_t count = ValueListIsKnownData(colCheck_) ? kKnownDataCount : kLibraryListCount;
  if (InList(index, count) >= 0) knownData_ = index;
}

int32_t RuleEditorState::ActionIndex() const { return InList(action_, kActionTypeCount); }

void RuleEditorState::SelectAction(int32_t index) {
  if (InList(index, kActionTypeCount) >= 0) action_ = index;
}

std::vector<std::string> RuleEditorState::CheckTypeEntries() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < kCheckTypeCount; ++i) out.emplace_back(CheckTypeName(i));
  return out;
}

std::vector<std::string> RuleEditorState::OperationEntries() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < kCompareOpCount; ++i) out.emplace_back(CompareOpText(i));
  return out;
}

std::vector<std::string> RuleEditorState::ActionEntries() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < kActionTypeCount; ++i) out.emplace_back(ActionTypeName(i));
  return out;
}

bool RuleEditorState::Shown(EditorControl control) const {
  if (control == EditorControl::kActionParams) return kind_ == 1 && ActionParamsShown(action_);
  // Passes CheckIndex, so a check type outside the list arrives as -1 and not as its raw code.
  return ControlShownForCheck(control, CheckIndex(), kind_);
}

void RuleEditorState::SelectConnection(int32_t index) {
  if (index != 0 && index != 1) return;
  custom_ = index == 1;
  // Overwrites the connection held so far, so going back to "Custom" starts from the main
  // session's connection.
  if (!custom_) customConn_ = mainConn_;
}

// Does not switch custom_; Store writes this connection only while "Custom" is selected.
void RuleEditorState::SetCustomConnection(const CONN_INFO& info) { customConn_ = info; }

std::string RuleEditorState::ConnectionText() const { return customConn_.ConInfo(); }

std::string RuleEditorState::KeyText() const {
  if (key_.empty()) return editor_text::kUsePrimaryKey;
  std::string text;
  for (size_t i = 0; i < key_.size(); ++i) {
    if (i > 0) text += ", ";
    text += key_[i];
  }
  return text;
}
