#pragma once
// RuleCommandTarget: what a rule list page (the verification and the
// cleaning rule list) offers the main window besides being a Page: the Rule
// menu's commands, and the row a "Run selected ... rule" command runs. The
// main window hands the Rule menu's commands to the page shown only when it
// implements this interface, and ignores them otherwise.

class RuleCommandTarget {
 public:
  enum class Command { kAdd, kModify, kDrop, kEnableDisable };

  virtual ~RuleCommandTarget() = default;
  virtual void RuleCommand(Command command) = 0;
  // The position of the selected rule in the page's list; -1 when none is
  // selected.
  virtual int SelectedRule() const = 0;
};
