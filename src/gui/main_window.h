#pragma once
// MainWindow: the program's window. A navigation tree on the left chooses
// one of eleven pages (by page index, below), which fill the rest; menus, a
// toolbar and the keys send the commands; a status line at the bottom shows
// the connection. It is a thin view: the project commands are AppModel's,
// the runs RunController's, connecting ConnectionCommands', enablement
// EnabledCommands', the start-up RunStartupSequence's and the placement
// arithmetic ClampToScreen's.
//
// Page indexes: 0 verification rule list, 1 verification execution,
// 2 cleaning rule list, 3 cleaning execution, 4 settings, 5 log, 6 SQL
// console, 7 project properties, 8 verification report, 9 cleaning report,
// 10 project report (the report pages: gui/report_page.h). A cleaning
// run's statements are reviewed in the statement dialog
// (gui/statement_review_dialog.h) before they are executed.
//
// A run executes inside its command's handler and lets the window process
// events between its steps; while it is on, every command that would change
// the sessions or the rules is disabled, and refused by the model should it
// arrive anyway. Closing during a run asks to stop the run first.
//
// Once shown, a zero-delay timer runs the start-up sequence; the runs the
// command line asked for follow, one after the other. With quitAfterRun the
// window closes, without the save prompt, after those runs (or any run of
// all rules) have ended.
//
// Ownership: the model and the services are borrowed and must outlive the
// window; the window owns its pages, its run controller and its connection
// commands. Used on the GUI thread only.

#include <QMainWindow>
#include <QString>
#include <array>
#include <deque>
#include <memory>
#include <string>

#include "app/connection_commands.h"
#include "app/global_sessions.h"
#include "app/run_controller.h"
#include "app/startup_sequence.h"
#include "gui/qt_ui_services.h"

class AppModel;
class ConnectionDialog;
class Page;
class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QtStatementReviewer;
class RuleListPage;

struct MainWindowOptions {
  StartupSwitches switches;   // the start project and the -r / -v runs
  bool quitAfterRun = false;  // -q
  std::string programPath;    // the program file (the settings page, the log)
};

class MainWindow : public QMainWindow, public WindowSurface, private StartupWindow {
  Q_OBJECT

 public:
  static constexpr int kPageCount = 11;
  static constexpr int kMinWidth = 620;
  static constexpr int kMinHeight = 455;

  // Builds the window over `model` (whose UiServices must be `ui`) and
  // restores its placement from the settings, clamped to the screen. The
  // start-up sequence runs once the event loop runs.
  MainWindow(AppModel& model, QtUiServices& ui, MainWindowOptions options,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- What tests and the other pages look at.
  int CurrentPage() const { return current_; }
  Page* PageAt(int index) const;
  // True while the current page's widget is shown (false after a failed
  // connection on the way to the SQL console).
  bool PageShown() const { return shown_; }
  bool StartupDone() const { return startupDone_; }
  RunController& Runs() { return *runs_; }
  ConnectionCommands& Connection() { return *connection_; }
  // The tree item of a page index (the child item where a parent shares it).
  QTreeWidgetItem* TreeItem(int page) const;

  // Replaces the page at `index` (a placeholder) by `page`, which the window
  // then owns. For the pages built by other parts of the program.
  void SetPage(int index, Page* page);

  // --- WindowSurface.
  void SetTitleText(const QString& title) override;
  void SetStatusText(const QString& text) override;
  void ShowPageIndex(int page) override;
  QWidget* DialogOwner() override { return this; }

 signals:
  // The window has agreed to close (after the save prompt) and done its
  // bookkeeping.
  void closed();

 public slots:
  // The commands, as the menus, the toolbar and the keys send them.
  void ConnectCommand();
  void DisconnectCommand();
  void NewProjectCommand();
  void LoadProjectCommand();
  void SaveProjectCommand();
  void SaveProjectAsCommand();
  void RecentFileCommand(int index);
  void RunVerificationCommand();
  void RunCleaningCommand();
  void StopCommand();
  void RunOneVerificationCommand();
  void RunOneCleaningCommand();
  void ProjectReportCommand();
  void ViewLogCommand();
  void TruncateLogCommand();
  void HelpIndexCommand();
  void HelpCommand();  // F1: the current page's topic
  void TipCommand();
  void AboutCommand();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // StartupWindow.
  void ShowTipAtStartup() override;
  bool AskConnection(CONN_INFO& info) override;
  void StartCleaning() override;
  void StartVerification() override;

  void BuildPages();
  // A rule list page (kind 0 verification, 1 cleaning) whose run buttons
  // run through the window's commands.
  RuleListPage* MakeRuleListPage(int kind);
  void BuildTree();
  void BuildActions();
  void BuildMenus();
  void BuildToolbar();
  void FillRecentMenu(QMenu* menu);
  void RuleCommand(int command);

  void RunStartup();
  void RunPending();
  void AfterRun();
  void SwitchTo(int index);
  void SelectTreeItem(int page);
  // The connect step with the last connection (the SQL console's way in).
  bool ConnectStep();
  void AfterConnectionChange();
  void UpdateCommands();
  void RestorePlacement();
  void SavePlacement();
  // The bookkeeping of the window's end; once.
  void Shutdown();

  AppModel& model_;
  QtUiServices& ui_;
  MainWindowOptions options_;
  GlobalSessions sessions_;
  std::unique_ptr<ConnectionCommands> connection_;
  // The review of the cleaning runs' statements; it outlives the run
  // controller that borrows it.
  std::unique_ptr<QtStatementReviewer> reviewer_;
  std::unique_ptr<RunController> runs_;

  std::array<Page*, kPageCount> pages_{};
  QStackedWidget* stack_ = nullptr;
  QWidget* blank_ = nullptr;  // shown when no page is (a failed way into the console)
  QTreeWidget* tree_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QToolButton* loadButton_ = nullptr;
  ConnectionDialog* connectionDialog_ = nullptr;  // owned as a child; made on first use

  QAction* connect_ = nullptr;
  QAction* disconnect_ = nullptr;
  QAction* newProject_ = nullptr;
  QAction* loadProject_ = nullptr;
  QAction* saveProject_ = nullptr;
  QAction* saveProjectAs_ = nullptr;
  QAction* exit_ = nullptr;
  QAction* addRule_ = nullptr;
  QAction* modifyRule_ = nullptr;
  QAction* dropRule_ = nullptr;
  QAction* toggleRule_ = nullptr;
  QAction* runVerification_ = nullptr;
  QAction* runCleaning_ = nullptr;
  QAction* stop_ = nullptr;
  QAction* runOneVerification_ = nullptr;
  QAction* runOneCleaning_ = nullptr;
  QAction* projectReport_ = nullptr;
  QAction* viewLog_ = nullptr;
  QAction* truncateLog_ = nullptr;
  QAction* helpIndex_ = nullptr;
  QAction* help_ = nullptr;
  QAction* tip_ = nullptr;
  QAction* about_ = nullptr;
  QAction* cancel_ = nullptr;  // Esc, Ctrl+Q: the close path

  int current_ = 0;
  bool shown_ = false;        // the current page was activated
  bool startupDone_ = false;
  bool quitting_ = false;     // close without the save prompt (-q)
  bool closeAfterRun_ = false;
  bool shutDown_ = false;
  bool runsPending_ = false;
  std::deque<int> pendingRuns_;  // kinds: 1 cleaning, 0 verification
};
