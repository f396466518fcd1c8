/*
 * Maps a page's kind to one of the model's two rule lists and carries out the list commands on it.
 * Add, Edit, Remove and Toggle pass their guards first and return an empty RowChange when one
 * stops them; otherwise they change the list, mark the model modified and report the row touched.
 * The list is looked up anew at each use and no row is cached, because an open editor or question
 * can let other events change it.
 */
#include "app/rule_list_page.h"

#include "app/app_model.h"
#include "app/program_settings.h"
#include "common/ui_services.h"

const char* RuleListColumnTitle(int column) {
  // The array's size comes from kRuleListColumns, so raising that constant without adding a title
  // leaves a null pointer here. The width keys below follow the same rule.
  static const char* const kTitles[kRuleListColumns] = {"Type", "Description", "Note", "Active"};
  return column >= 0 && column < kRuleListColumns ? kTitles[column] : "";
}

const char* RuleListWidthKey(int column) {
  static const char* const kKeys[kRuleListColumns] = {setting::kRuleListWidth1, setting::kRuleListWidth2,
                                                      setting::kRuleListWidth3, setting::kRuleListWidth4};
  return column >= 0 && column < kRuleListColumns ? kKeys[column] : "";
}

// The cases must keep the order of the titles in RuleListColumnTitle, since both are addressed by
// the same column number.
std::string RuleListCell(const Rule& rule, int column) {
  switch (column) {
    case 0:
      return rule.LevelText();
    case 1:
      return rule.Describe();
    case 2:
      return rule.note;
    case 3:
      return rule.enabled != 0 ? "Yes" : "No";
    default:
      return std::string();
  }
}

RuleListPageModel::RuleListPageModel(AppModel& model, int kind) : model_(model), kind_(kind == 0 ? 0 : 1) {}

const char* RuleListPageModel::Caption() const {
  return kind_ == 0 ? rule_list_text::kVerificationCaption : rule_list_text::kCleaningCaption;
}

const char* RuleListPageModel::HelpTopic() const {
  return kind_ == 0 ? rule_list_text::kVerificationHelp : rule_list_text::kCleaningHelp;
}

// Every access to the rules goes through this choice or its const twin, so both must pick the same
// list for a kind.
RuleList& RuleListPageModel::List() { return kind_ == 0 ? model_.verifyList : model_.cleanList; }

const RuleList& RuleListPageModel::List() const { return kind_ == 0 ? model_.verifyList : model_.cleanList; }

int RuleListPageModel::RowCount() const { return static_cast<int>(List().rules.size()); }

// The reference points into the vector: adding or removing a rule can invalidate it.
const Rule& RuleListPageModel::RuleAt(int row) const { return List().rules[static_cast<size_t>(row)]; }

std::string RuleListPageModel::Cell(int row, int column) const {
  return HasRow(row) ? RuleListCell(RuleAt(row), column) : std::string();
}

// The guard of the commands that need a row: it shows the message itself, so a caller only has to
// return when it gives false.
bool RuleListPageModel::NeedSelection(int row) {
  if (HasRow(row)) return true;
  model_.Ui().Message(rule_list_text::kNoSelectedRule, rule_list_text::kRuleCaption, MsgIcon::kError,
                      MsgButtons::kOk);
  return false;
}

RowChange RuleListPageModel::Add() {
  if (model_.RefuseWhileRunning()) return {};
  if (!model_.Connected()) {
    model_.Ui().Message(rule_list_text::kConnectFirst, rule_list_text::kNewRuleCaption, MsgIcon::kError,
                        MsgButtons::kOk);
    return {};
  }
  if (!editor_) {
    model_.Ui().Message(rule_list_text::kEditorMissing, rule_list_text::kNewRuleCaption,
                        MsgIcon::kInformation, MsgButtons::kOk);
    return {};
  }
  Rule rule;
  // Set before the editor opens, so that the launcher receives a rule already of the page's kind.
  rule.isVeldra = kind_;
  if (!editor_(rule, true)) return {};
  // An editor hands back a rule of its own kind; the list keeps its kind
  // whatever it says.
  rule.isVeldra = kind_;
  List().rules.push_back(rule);
  model_.SetModified();
  // Counted after the append: with three rules before, the new one is row 3.
  return {RowChange::kAppended, RowCount() - 1};
}

RowChange RuleListPageModel::Edit(int selected) {
  if (model_.RefuseWhileRunning()) return {};
  if (!NeedSelection(selected)) return {};
  if (!editor_) {
    model_.Ui().Message(rule_list_text::kEditorMissing, rule_list_text::kRuleCaption, MsgIcon::kInformation,
                        MsgButtons::kOk);
    return {};
  }
  // The editor works on a copy, so cancelling leaves the list untouched and the list's rule
  // remains to compare with.
  Rule copy = RuleAt(selected);
  if (!editor_(copy, false)) return {};
  // The list may have been changed while the editor was open (it is modal,
  // but the window keeps processing events): the row must still be there.
  if (!HasRow(selected) || copy.Differs(RuleAt(selected)) == 0) return {};
  copy.isVeldra = kind_;
  List().rules[static_cast<size_t>(selected)] = copy;
  model_.SetModified();
  return {RowChange::kChanged, selected};
}

RowChange RuleListPageModel::Remove(int selected) {
  if (model_.RefuseWhileRunning()) return {};
  if (!NeedSelection(selected)) return {};
  const MsgAnswer answer = model_.Ui().Message(rule_list_text::kDeletePrompt, rule_list_text::kRuleCaption,
                                               MsgIcon::kQuestion, MsgButtons::kYesNoDefaultNo);
  // The row is tested again because the list may have shrunk while the question was open, and
  // erasing past the end is undefined.
  if (answer != MsgAnswer::kYes || !HasRow(selected)) return {};
  auto& rules = List().rules;
  rules.erase(rules.begin() + selected);
  model_.SetModified();
  return {RowChange::kRemoved, selected};
}

RowChange RuleListPageModel::Toggle(int selected) {
  if (model_.RefuseWhileRunning()) return {};
  if (!NeedSelection(selected)) return {};
  Rule& rule = List().rules[static_cast<size_t>(selected)];
  // Turns 1 into 0 and 0 into 1, which the "Active" cell shows as "No" and "Yes".
  rule.enabled = 1 - rule.enabled;
  model_.SetModified();
  return {RowChange::kChanged, selected};
}

// The row can serve as the index for RunController::RunOne, which checks it against the same
// verifyList or cleanList.
int RuleListPageModel::RunOneIndex(int selected) { return NeedSelection(selected) ? selected : -1; }
