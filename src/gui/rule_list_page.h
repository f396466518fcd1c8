#pragma once
// RuleListPage: a rule list page of the main window (page 0 for the
// verification rules, page 2 for the cleaning rules). It shows the working
// copy of its kind as a table (Type, Description, Note, Active) and runs the
// commands of RuleListPageModel on the selected row: the buttons, the popup
// menu, a double click (edit) and the Del key (remove). Run One Rule and
// Run All Rules are asked of the main window through the signals.
//
// The column widths come from the settings "P_W1".."P_W4" and go back there
// when the page is left. The Description column also takes the list's free
// width: it is never narrower than its own width (the saved one, or the one
// the user dragged it to) and fills what the other three columns leave, so a
// long description is not cut while the list has room; its own width is what
// is saved. Rows are one line of text high. The rows are rebuilt whenever
// the model reports that a load or New Project replaced the lists.

#include <QString>

#include "app/rule_list_page.h"
#include "gui/page.h"
#include "gui/rule_command_target.h"

class AppModel;
class QKeyEvent;
class QMenu;
class QPushButton;
class QTableView;
class RuleTableModel;

class RuleListPage : public Page, public RuleCommandTarget {
  Q_OBJECT

 public:
  // `model` is borrowed and must outlive the page. `kind` 0 verification,
  // 1 cleaning. `editor` opens the rule editor of the kind; empty: Add and
  // Edit say the editor is not available.
  RuleListPage(AppModel& model, int kind, RuleEditorLauncher editor = {}, QWidget* parent = nullptr);
  ~RuleListPage() override;

  QString HelpTopic() const override { return QString::fromUtf8(rules_.HelpTopic()); }
  void Deactivate() override;

  // RuleCommandTarget: the Rule menu's commands, and the selected row for
  // "Run selected ... rule".
  void RuleCommand(Command command) override;
  int SelectedRule() const override { return SelectedRow(); }

  int Kind() const { return rules_.Kind(); }
  void SetEditor(RuleEditorLauncher editor) { rules_.SetEditor(std::move(editor)); }
  // The selected row, -1 for none.
  int SelectedRow() const;
  void SelectRow(int row);
  // Disables the rule commands while a run is on.
  void SetRunning(bool running);
  // The popup menu's actions are made once; the test and the main window
  // may read them.
  QMenu* PopupMenu() const { return menu_; }

 public slots:
  void AddRule();
  void EditRule();
  void RemoveRule();
  void ToggleRule();
  void RunOneRule();
  void RunAllRules();
  // Rebuilds the rows from the working copy.
  void Reload();

 signals:
  // Run the rule at `index` among the rules of `kind` (the selected row).
  void runOneRequested(int kind, int index);
  // Run all rules of `kind`.
  void runAllRequested(int kind);

 protected:
  // The Del key, released while the page (or one of its controls) has the
  // keyboard focus, removes the selected rule.
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyChange(const RowChange& change);
  void ShowMenu(const QPoint& where);
  // Gives the Description column the free width of the list (see above).
  void FitDescription();

  AppModel& app_;
  RuleListPageModel rules_;
  RuleTableModel* table_model_ = nullptr;
  QTableView* table_ = nullptr;
  QMenu* menu_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* run_one_ = nullptr;
  QPushButton* run_all_ = nullptr;
  int listener_ = 0;
  int descriptionWidth_ = 0;  // the Description column's own width
  bool fitting_ = false;      // FitDescription is resizing the column
};
