#pragma once
// RuleListPageModel: the data and commands of a rule list page without
// widgets. Two pages list the project's rules, one per kind (0 verification,
// 1 cleaning); each shows the working copy of its kind in AppModel (row i is
// element i of the copy at all times) and adds, edits, removes, enables or
// disables and runs its rules. The widgets only show the rows and call these
// commands with the selected row; every message goes through UiServices.
//
// Rule editing is refused while a run is on (AppModel::RefuseWhileRunning),
// because the run reads the rules it was started with.
//
// Not thread-safe; everything runs on the window's thread.

#include <functional>
#include <string>

#include "project/rule.h"

class AppModel;
struct RuleList;

namespace rule_list_text {
inline constexpr char kVerificationCaption[] = "     Data Verification Rule List";
inline constexpr char kCleaningCaption[] = "     Data Cleaning Rule List";
// The help topics of the verification and the cleaning list.
inline constexpr char kVerificationHelp[] = "rules.html";
inline constexpr char kCleaningHelp[] = "veldra.html";
inline constexpr char kNoSelectedRule[] = "No selected rule";
inline constexpr char kRuleCaption[] = "Rule";
inline constexpr char kConnectFirst[] = "Please establish the database connection first.";
inline constexpr char kNewRuleCaption[] = "New Rule";
inline constexpr char kDeletePrompt[] = "Do you wish to delete selected rule?";
inline constexpr char kEditorMissing[] = "The rule editor is not available yet.";
// The popup menu's items (the tab separates the shortcut's text).
inline constexpr char kMenuAdd[] = "Add Rule...";
inline constexpr char kMenuModify[] = "Modify the Rule...";
inline constexpr char kMenuDrop[] = "Drop the Rule\tDel";
inline constexpr char kMenuToggle[] = "Enable or Disable the Rule\tCtrl+E";
}  // namespace rule_list_text

// The list's columns: 0 "Type", 1 "Description", 2 "Note", 3 "Active".
inline constexpr int kRuleListColumns = 4;
// The title of `column` ("" outside 0..3).
const char* RuleListColumnTitle(int column);
// The settings key that keeps the width of `column` ("P_W1" .. "P_W4"; ""
// outside 0..3).
const char* RuleListWidthKey(int column);
// The text of `rule` in `column`: its level text, its description, its note,
// "Yes"/"No" for enabled ("" outside 0..3).
std::string RuleListCell(const Rule& rule, int column);

// Opens the rule editor of the page's kind, modally, on `rule` (a new rule
// when `adding`, else a copy of the selected one). Returns true when it
// closed with OK; `rule` then holds the edited rule.
using RuleEditorLauncher = std::function<bool(Rule& rule, bool adding)>;

// What a command did to the rows, for the view to follow.
struct RowChange {
  enum Kind { kNone, kAppended, kChanged, kRemoved };
  Kind kind = kNone;
  int row = -1;  // the row appended, rewritten or removed
};

class RuleListPageModel {
 public:
  // `model` is borrowed and must outlive this object. `kind` 0 shows the
  // verification list, any other value the cleaning list.
  RuleListPageModel(AppModel& model, int kind);

  int Kind() const { return kind_; }
  const char* Caption() const;
  const char* HelpTopic() const;
  int RowCount() const;
  // REQUIRES: 0 <= row < RowCount().
  const Rule& RuleAt(int row) const;
  // RuleListCell of row `row` ("" for a row outside the list).
  std::string Cell(int row, int column) const;

  // The editor the page opens; unset (the default) or empty: Add and Edit
  // say kEditorMissing and change nothing.
  void SetEditor(RuleEditorLauncher editor) { editor_ = std::move(editor); }

  // The commands. `selected` is the selected row, -1 (or any row outside
  // the list) for none; the commands that need one then say
  // kNoSelectedRule (caption "Rule", error icon) and do nothing else.
  //
  // Add: refused without a connection (kConnectFirst, caption "New Rule");
  // else the editor on a new rule of the page's kind; OK appends it.
  RowChange Add();
  // Edit: the editor on a copy of the selected rule; OK with a change
  // (Rule::Differs) replaces the rule. OK without a change leaves the
  // modified flag as it was.
  RowChange Edit(int selected);
  // Remove: asks kDeletePrompt (Yes / No); Yes removes the rule, the later
  // ones move up.
  RowChange Remove(int selected);
  // Enable or disable: enabled := 1 - enabled.
  RowChange Toggle(int selected);
  // Run One Rule: the index of the rule to run among the rules of the
  // page's kind (the row's position), or -1 after kNoSelectedRule.
  int RunOneIndex(int selected);

 private:
  RuleList& List();
  const RuleList& List() const;
  bool HasRow(int row) const { return row >= 0 && row < RowCount(); }
  // Says kNoSelectedRule when `row` is none; true when it is a row.
  bool NeedSelection(int row);

  AppModel& model_;
  int kind_;
  RuleEditorLauncher editor_;
};
