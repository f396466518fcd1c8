#pragma once
// The two rule editors: "Data Verification Rule Editor" (kind 0) and "Data
// Cleaning Rule Editor" (kind 1), modal dialogs over RuleEditorState
// (app/rule_editor_state.h), which decides what they show and store. The
// dialog only wires its widgets to the state: a change of a control is
// handed to the state, and the widgets follow the state's entries,
// selections and visibility.
//
// "Save" stores the controls into the caller's rule copy and closes with
// Accepted; "Cancel" (or Esc) leaves the copy untouched. "Preview" runs the
// rule as it stands over the first rows of its table (services.preview) and
// shows the summary, the first reported rows and any error text. F1 opens
// the help topic. The placement is kept under "RuleEditor" or
// "RuleEditorClean" in the settings.
//
// Every control a test needs has an object name (see the .cpp).

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/rule_editor_state.h"
#include "engine/rule_preview.h"

class CDB;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class Settings;

// What the editors use besides the rule; everything is borrowed for the
// dialog's life and may be empty.
struct RuleEditorServices {
  // The main session: its tables and the selected table's columns. Null or
  // not connected: the table and column stand as the rule holds them.
  std::function<CDB*()> session;
  // ShowViews and the placements; null: no views, nothing kept.
  Settings* settings = nullptr;
  // The connection "..." (verification editor): asks for a connection,
  // starting from the one given; true with the chosen one in it. Empty: the
  // button stays disabled.
  std::function<bool(CONN_INFO& info)> askConnection;
  // The unique key "..." (verification editor): the rule as stored now, and
  // the key to edit; true with the chosen columns. Empty: the button stays
  // disabled.
  std::function<bool(const Rule& rule, std::vector<std::string>& key)> chooseKey;
  // The preview of a rule. Empty: no "Preview" button.
  std::function<RulePreview(const Rule& rule)> preview;
};

class RuleEditorDialog : public QDialog {
  Q_OBJECT

 public:
  // Edits `rule` (the caller's copy, borrowed; written only by "Save").
  RuleEditorDialog(int kind, Rule& rule, RuleEditorServices services, QWidget* parent = nullptr);
  ~RuleEditorDialog() override;

  const RuleEditorState& State() const { return state_; }

  void accept() override;
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build();
  // The dialog's minimum size, by kind.
  int MinimumWidth() const;
  int MinimumHeight() const;
  void FillTables();
  void FillColumns();
  void FillValueList();
  // The widgets from the state's visibility, connection and key texts.
  void ShowControls();
  // The texts and check boxes into the state.
  void TakeTexts();
  void RunPreview();
  void ChooseKey();
  void AskConnection();

  int kind_;
  Rule& rule_;
  RuleEditorServices services_;
  RuleEditorState state_;
  bool filling_ = false;  // combos being refilled: their signals are not edits
  // The controls that keep their size when the dialog grows (table, where,
  // check type): as wide as the field column at the minimum width.
  std::vector<QWidget*> fieldWide_;

  QComboBox* table_ = nullptr;
  QComboBox* column_ = nullptr;
  QLineEdit* key_ = nullptr;
  QPushButton* keyButton_ = nullptr;
  QLineEdit* where_ = nullptr;
  QComboBox* check_ = nullptr;
  QLabel* operationLabel_ = nullptr;
  QComboBox* operation_ = nullptr;
  QCheckBox* not_ = nullptr;
  QCheckBox* ignoreCase_ = nullptr;
  QPlainTextEdit* value_ = nullptr;
  QLabel* valueListLabel_ = nullptr;
  QComboBox* valueList_ = nullptr;
  QLabel* fromLabel_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLabel* toLabel_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLabel* connectionLabel_ = nullptr;
  QComboBox* connection_ = nullptr;
  QPushButton* connectionButton_ = nullptr;
  QLineEdit* connectionText_ = nullptr;
  QComboBox* action_ = nullptr;
  QCheckBox* terminate_ = nullptr;
  QPlainTextEdit* actParams_ = nullptr;
  QLineEdit* note_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QLabel* previewSummary_ = nullptr;
  QTableWidget* previewRows_ = nullptr;
  QLabel* previewErrors_ = nullptr;
};

// RuleEditorLauncher for the rule list pages: opens the editor of `kind`
// on `rule` modally; true after "Save" (the rule then holds the edit).
bool EditRuleInDialog(QWidget* parent, int kind, Rule& rule, const RuleEditorServices& services);
