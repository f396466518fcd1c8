#pragma once
// SqlConsolePage: the SQL console, page 6 of the main window. An editor for
// SQL (fixed-width, coloured by the session's dialect), a Run button, a
// message line under the editor (red for a failure) and the result grid,
// which reads rows in blocks as it is scrolled, with a note under it.
//
// Ctrl+Enter or F5 runs the selection, or the whole text when nothing is
// selected; several statements run in turn and the last one's result is
// shown (app/sql_console.h decides everything about running and reading).
// The editor's text is kept in the setting "ConsoleSQL": Activate loads it,
// Deactivate stores it. While rules are executed (SetRunning) the page is
// disabled and its open result is closed, so the run has the session alone.

#include <QString>
#include <functional>
#include <memory>

#include "gui/page.h"

class CDB;
class ConsoleResultModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class SqlConsole;
class SqlHighlighter;
class Settings;

class SqlConsolePage : public Page {
  Q_OBJECT

 public:
  // `settings` is borrowed and must outlive the page. `session` gives the
  // current main session (null: none); it is asked at every execution.
  SqlConsolePage(Settings& settings, std::function<CDB*()> session, QWidget* parent = nullptr);
  ~SqlConsolePage() override;

  void Activate() override;
  void Deactivate() override;
  QString HelpTopic() const override { return "runsql.html"; }

  // On while rules are executed: the page is disabled and runs nothing.
  void SetRunning(bool running);

  // The model behind the page (tests read what it read).
  SqlConsole& Console() { return *console_; }

 public slots:
  // Runs the selection, or the whole text (Ctrl+Enter, F5, the Run button).
  void RunStatements();

 private:
  // Shows the console's message and note.
  void ShowState();

  Settings& settings_;
  bool running_ = false;
  std::unique_ptr<SqlConsole> console_;
  QSplitter* content_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  SqlHighlighter* highlighter_ = nullptr;
  QPushButton* run_ = nullptr;
  QLabel* message_ = nullptr;
  QTableView* grid_ = nullptr;
  ConsoleResultModel* model_ = nullptr;
  QLabel* note_ = nullptr;
};
