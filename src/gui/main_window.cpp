/*
 * Joins a navigation tree, a stack of pages, menus and a toolbar to one model, one run controller
 * and the database sessions. A tree selection leads to SwitchTo, which deactivates the page shown,
 * connects first if the console needs it, and activates the new one; shown_ tells whether the page
 * at current_ is active. Commands work through the model, connection_ or runs_, and UpdateCommands
 * then fits actions, menus and tree items to the new state. The constructor only builds: start-up
 * is posted to the event loop, and runs asked for meanwhile wait in a queue. Closing stops a run
 * first, and Shutdown saves the settings and disconnects once.
 */
#include "gui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <utility>

#include "app/app_model.h"
#include "app/command_states.h"
#include "app/program_settings.h"
#include "app/project_report_command.h"
#include "app/window_placement.h"
#include "common/log.h"
#include "common/sessions.h"
#include "gui/about_box.h"
#include "gui/connection_dialog.h"
#include "gui/execution_page_view.h"
#include "gui/help_window.h"
#include "gui/log_page_view.h"
#include "gui/page.h"
#include "gui/properties_page_view.h"
#include "gui/report_page.h"
#include "gui/rule_command_target.h"
#include "gui/rule_editor_dialog.h"
#include "gui/rule_list_page.h"
#include "gui/unique_key_dialog.h"
#include "gui/settings_page_view.h"
#include "gui/sql_console_page.h"
#include "gui/statement_review_dialog.h"
#include "gui/tip_dialog.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct PageSpec {
  Page::Kind kind;
  const char* caption;
  const char* help;
};

// The pages by page index: their kind, caption and help topic.
constexpr PageSpec kPages[MainWindow::kPageCount] = {
    {Page::Kind::kRules, " Verification Rules", "rules.html"},
    {Page::Kind::kExecution, " Verification Execution", "logs.html"},
    {Page::Kind::kRules, " Clearing Rules", "veldra.html"},
    {Page::Kind::kExecution, " Clearing Execution", "logs.html"},
    {Page::Kind::kSettings, " Settings", "settings.html"},
    {Page::Kind::kLog, " Log", "log.html"},
    {Page::Kind::kConsole, " SQL Console", "runsql.html"},
    {Page::Kind::kRules, " Project Properties", "prprops.html"},
    {Page::Kind::kReport, " Verification Report", "view.html"},
    {Page::Kind::kReport, " Clearing Report", "view.html"},
    {Page::Kind::kReport, " Project Report", "index.html"},
};

// These numbers index pages_ and are also the tree items' UserRole data. The two rule lists (0 and
// 2) and the cleaning report (9) have no constant, so moving a page means changing the literals in
// this file as well.
constexpr int kVerificationExecutionPage = 1;
constexpr int kCleaningExecutionPage = 3;
constexpr int kSettingsPage = 4;
constexpr int kLogPage = 5;
constexpr int kConsolePage = 6;
constexpr int kPropertiesPage = 7;
// The reports must stay one unbroken range at the end: BuildPages passes i - 8 to ReportPage,
// which gives 0, 1 and 2 for pages 8, 9 and 10, and SwitchTo treats an index of 8 or more as a
// report.
constexpr int kVerifyReportPage = 8;
constexpr int kProjectReportPage = 10;
constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 640;

constexpr char kStopFirst[] =
    "The rules are being executed.\nStop the execution? The window closes when it has stopped.";

// The keys the window takes before any control of it sees them.
bool IsWindowKey(const QKeyEvent& key) {
  // Qt can add other flags, such as KeypadModifier, to the same value. Masking them out lets the
  // exact comparisons below work.
  const Qt::KeyboardModifiers mods =
      key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  const int k = key.key();
  // Connect and disconnect work with and without Ctrl, as their shortcuts in BuildActions do; F2
  // with Shift or Alt is left to the control.
  if (k == Qt::Key_F2 || k == Qt::Key_F3)
    return mods == Qt::NoModifier || mods == Qt::ControlModifier;
  // Equality, not a bit test: Ctrl+Shift+S is not a window key and still reaches the control.
  if (mods != Qt::ControlModifier) return false;
  // The letters match the Ctrl shortcuts set in BuildActions. A shortcut added there but not here
  // can be taken by a focused text box first, as Ctrl+A would select its text instead of opening
  // the About box.
  switch (k) {
    case Qt::Key_A:
    case Qt::Key_E:
    case Qt::Key_F:
    case Qt::Key_L:
    case Qt::Key_N:
    case Qt::Key_O:
    case Qt::Key_Q:
    case Qt::Key_R:
    case Qt::Key_S: return true;
    default: return false;
  }
}

}  // namespace

// The order of the steps matters. The run controller must exist before BuildPages, which hands its
// page data to the execution pages, and UpdateCommands can run only when the actions, the tree and
// the recent files menu are there.
MainWindow::MainWindow(AppModel& model, QtUiServices& ui, MainWindowOptions options,
                       QWidget* parent)
    : QMainWindow(parent), model_(model), ui_(ui), options_(std::move(options)) {
  setObjectName("mainWindow");
  setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  // The query is handed over before runs_ exists, so it tests the pointer and answers "not
  // running" until the next statement has made the controller.
  connection_ = std::make_unique<ConnectionCommands>(
      model_, sessions_, [this] { return runs_ && runs_->Running(); }, false);
  // The sessions go in as functions, not pointers: a call returns what MainSession or
  // LookupSession holds at that moment, not what it held when the window was made.
  runs_ = std::make_unique<RunController>(model_, [] { return MainSession.get(); },
                                          [] { return LookupSession.get(); });
  runs_->SetQuitAfterRun(options_.quitAfterRun);
  reviewer_ = std::make_unique<QtStatementReviewer>(this, model_.Settings());
  reviewer_->onHelp = [](QWidget* parent, const QString& topic) { ShowHelp(parent, topic); };
  // The controller gets a plain pointer. The window keeps ownership, so reviewer_ has to live as
  // long as a run may ask for a review.
  runs_->SetReviewer(reviewer_.get());
  // Keeps the commands and the console in step with a run's start and end. The cast gives null if
  // SetPage has put another kind of page in the console's place, and then only the commands
  // change.
  runs_->onRunningChanged = [this](bool running) {
    UpdateCommands();
    // The console leaves the session to the run (and closes its open result).
    if (auto* console = qobject_cast<SqlConsolePage*>(pages_[kConsolePage])) console->SetRunning(running);
  };
  // This function and the surface set next point back at the window, while the model and ui_ are
  // only borrowed. The destructor therefore takes both back.
  model_.SetRunningQuery([this] { return runs_->Running(); });
  ui_.SetSurface(this);
  // Where this hook is called, waiting events are handled on the spot, so a click on Stop can
  // arrive before RunAll has returned. It also means that commands can come in during a run, which
  // is why they ask RefuseWhileRunning.
  SetPumpMessageHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });

  // The actions come first because menus and toolbar place them, and the pages come before the
  // tree because BuildTree puts stack_ into the splitter.
  BuildActions();
  BuildPages();
  BuildTree();
  BuildMenus();
  BuildToolbar();

  status_ = new QLabel(Q(app_text::kNotConnected), this);
  status_->setObjectName("statusText");
  statusBar()->addWidget(status_, 1);
  setMinimumSize(kMinWidth, kMinHeight);

  // A nonzero setting starts on the verification rules (page 0), zero on the cleaning rules (page
  // 2). shown_ is still false, so RunStartup's SwitchTo will activate this page.
  current_ = model_.Settings().getInt(setting::kIsVerify) != 0 ? 0 : 2;
  stack_->setCurrentWidget(pages_[current_]);
  {
    // The page is activated by the start-up sequence, not by this selection.
    const QSignalBlocker block(tree_);
    SelectTreeItem(current_);
  }
  RestorePlacement();
  UpdateCommands();
  SetTitleText(Q(model_.TitleText()));
  // The filter sits on the application because key events go to the focused control, not to the
  // window around it.
  qApp->installEventFilter(this);
  // A zero timer runs from the event loop, so start-up and its dialogs begin only after the
  // constructor has returned.
  QTimer::singleShot(0, this, &MainWindow::RunStartup);
}

// Shutdown does nothing here if closeEvent has already run it; the call serves a window that is
// destroyed without having been closed.
MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  Shutdown();
  // The pages borrow what the window's members own (the execution pages the
  // run controller's page data): they go first, not after the members with
  // the window's other children.
  for (Page*& page : pages_) {
    // Deleting a child widget also removes it from its parent, so Qt does not delete it a second
    // time with stack_.
    delete page;
    page = nullptr;
  }
  ui_.SetSurface(nullptr);
  model_.SetRunningQuery(nullptr);
}

Page* MainWindow::PageAt(int index) const {
  return index >= 0 && index < kPageCount ? pages_[index] : nullptr;
}

// --- Building.

void MainWindow::BuildPages() {
  stack_ = new QStackedWidget(this);
  stack_->setObjectName("pageStack");
  // The index alone decides the type of the page. The last branch takes whatever is left, so a new
  // page needs a branch of its own above it.
  for (int i = 0; i < kPageCount; ++i) {
    if (i == kSettingsPage)
      pages_[i] = new SettingsPageView(model_.Settings(), theLog, options_.programPath, stack_);
    else if (i == 0 || i == 2)
      pages_[i] = MakeRuleListPage(i == 0 ? 0 : 1);
    else if (i == kVerificationExecutionPage || i == kCleaningExecutionPage)
      pages_[i] = new ExecutionPageView(runs_->Page(i == kVerificationExecutionPage ? 0 : 1),
                                        i == kVerificationExecutionPage ? 0 : 1,
                                        model_.Settings(), stack_);
    else if (i == kLogPage)
      pages_[i] = new LogPageView(theLog, stack_);
    else if (i == kConsolePage)
      pages_[i] = new SqlConsolePage(model_.Settings(), [] { return MainSession.get(); }, stack_);
    else if (i == kPropertiesPage)
      pages_[i] = new PropertiesPageView(model_, stack_);
    else  // the report pages, kVerifyReportPage to kProjectReportPage
      pages_[i] = new ReportPage(model_, i - kVerifyReportPage, stack_);
    pages_[i]->setObjectName(QString("page%1").arg(i));
    stack_->addWidget(pages_[i]);
  }
  blank_ = new QWidget(stack_);
  blank_->setObjectName("noPage");
  stack_->addWidget(blank_);
}

// Makes the rule list for one kind, 0 for verification and 1 for cleaning. The callbacks capture
// this window, so the page must not outlive it; as a child of stack_ it is deleted in the
// destructor at the latest.
RuleListPage* MainWindow::MakeRuleListPage(int kind) {
  // The page opens the rule editor of its kind on the main session, with
  // the window's connection dialog, the unique key dialog and the preview.
  RuleEditorLauncher editor = [this, kind](Rule& rule, bool) {
    RuleEditorServices services;
    services.session = [] { return MainSession.get(); };
    services.settings = &model_.Settings();
    services.askConnection = [this](CONN_INFO& info) { return AskConnection(info); };
    services.chooseKey = [this](const Rule& r, std::vector<std::string>& key) {
      // The parent is the modal dialog open at that moment, so the key dialog comes up over the
      // rule editor and not over the main window behind it.
      return UniqueKeyDialog::Ask(QApplication::activeModalWidget(), MainSession.get(), r.table,
                                  key);
    };
    services.preview = [this](const Rule& r) {
      // The preview goes through the run controller, so the commands are brought up to date before
      // the result returns to the editor.
      RulePreview preview = runs_->Preview(r);
      UpdateCommands();
      return preview;
    };
    return EditRuleInDialog(this, kind, rule, services);
  };
  auto* list = new RuleListPage(model_, kind, std::move(editor), stack_);
  // Running all rules takes the same route as the menu commands, so the refusal during a run and
  // the follow-up in AfterRun apply here too.
  connect(list, &RuleListPage::runAllRequested, this, [this](int k) {
    if (k == 0)
      RunVerificationCommand();
    else
      RunCleaningCommand();
  });
  connect(list, &RuleListPage::runOneRequested, this, [this](int k, int index) {
    if (model_.RefuseWhileRunning()) return;
    runs_->RunOne(k, index);
    UpdateCommands();
  });
  return list;
}

// Puts another page in an existing place and takes ownership of it; the old page is deleted, so
// pointers to it end here. With a bad index or a null page nothing happens and the caller keeps
// what it passed.
void MainWindow::SetPage(int index, Page* page) {
  if (index < 0 || index >= kPageCount || page == nullptr) return;
  Page* old = pages_[index];
  // Removing the current widget makes the stack choose another, so this is noted beforehand and
  // the new page is made current at the end.
  const bool wasCurrent = stack_->currentWidget() == old;
  page->setObjectName(QString("page%1").arg(index));
  // The new page goes in at the old one's position before that one leaves, which keeps the stack
  // in page order.
  stack_->insertWidget(stack_->indexOf(old), page);
  stack_->removeWidget(old);
  pages_[index] = page;
  delete old;
  if (wasCurrent) stack_->setCurrentWidget(page);
}

void MainWindow::BuildTree() {
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("navigationTree");
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setIconSize(QSize(16, 16));
  tree_->setUniformRowHeights(true);
  tree_->setRootIsDecorated(true);
  QStyle* st = style();
  auto item = [&](QTreeWidgetItem* parent, const char* text, int page, QStyle::StandardPixmap icon) {
    auto* it = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    it->setText(0, tr(text));
    // The page index travels in UserRole. The selection handler, TreeItem and UpdateCommands read
    // it from there, so an item's text or position can change without touching them.
    it->setData(0, Qt::UserRole, page);
    it->setIcon(0, st->standardIcon(icon));
    it->setSizeHint(0, QSize(-1, 25));
    return it;
  };
  QTreeWidgetItem* project = item(nullptr, "Project", 0, QStyle::SP_DirIcon);
  item(project, "Verification", 0, QStyle::SP_FileDialogDetailedView);
  item(project, "Clearing", 2, QStyle::SP_FileDialogListView);
  item(project, "Properties", kPropertiesPage, QStyle::SP_FileDialogInfoView);
  item(project, "Report", kProjectReportPage, QStyle::SP_FileIcon);
  QTreeWidgetItem* execution = item(nullptr, "Execution", 1, QStyle::SP_MediaPlay);
  item(execution, "Verification", 1, QStyle::SP_DialogApplyButton);
  item(execution, "Report", kVerifyReportPage, QStyle::SP_FileIcon);
  item(execution, "Clearing", 3, QStyle::SP_DialogResetButton);
  item(execution, "Report", 9, QStyle::SP_FileIcon);
  item(nullptr, "Settings", 4, QStyle::SP_FileDialogContentsView);
  item(nullptr, "Log", 5, QStyle::SP_FileDialogContentsView);
  item(nullptr, "SQL Console", kConsolePage, QStyle::SP_ComputerIcon);
  project->setExpanded(true);
  execution->setExpanded(true);
  tree_->setMinimumWidth(150);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName("mainSplitter");
  splitter->addWidget(tree_);
  splitter->addWidget(stack_);
  // Extra width goes to the pages when the window grows, while the tree keeps its own. Neither
  // side can be dragged down to nothing, as collapsing is off below.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({170, 700});
  splitter->setChildrenCollapsible(false);
  setCentralWidget(splitter);

  // Clicks, arrow keys and SelectTreeItem all arrive here unless the tree's signals are blocked.
  // The new item is null when the tree is left without a current one.
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
            if (now != nullptr) SwitchTo(now->data(0, Qt::UserRole).toInt());
          });
}

QTreeWidgetItem* MainWindow::TreeItem(int page) const {
  QTreeWidgetItem* found = nullptr;
  // Walks the tree depth first. For page 0 it meets "Project", keeps it, goes on to the child
  // "Verification" and stops there. For page 4 it keeps "Settings", finds no child with that page
  // and returns it at the end. A page without an item gives null.
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() != page) continue;
    found = *it;
    // The child where a parent item shares the page ("Project" and
    // "Verification" both show page 0).
    if ((*it)->parent() != nullptr) break;
  }
  return found;
}

void MainWindow::BuildActions() {
  QStyle* st = style();
  // Each action gets an object name and is added to the window itself, so one that stands in no
  // menu, such as help_ or cancel_, still answers its keys.
  auto make = [this](const char* name, const QString& text, const QString& tip = QString()) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!tip.isEmpty()) a->setToolTip(tip);
    addAction(a);  // the window's keys work wherever the focus is
    return a;
  };
  connect_ = make("actionConnect", tr("&Connect..."), tr("Connect to Database (F2)"));
  connect_->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_F2)});
  connect_->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
  disconnect_ = make("actionDisconnect", tr("&Disconnect"), tr("Disconnect (F3)"));
  disconnect_->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F3)});
  disconnect_->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
  newProject_ = make("actionNewProject", tr("&New Project"), tr("Create new project (Ctrl+N)"));
  newProject_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  newProject_->setIcon(st->standardIcon(QStyle::SP_FileIcon));
  loadProject_ =
      make("actionLoadProject", tr("&Load Project..."), tr("Load project from Disk file (Ctrl+O)"));
  loadProject_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  loadProject_->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
  saveProject_ =
      make("actionSaveProject", tr("&Save Project"), tr("Save project to the disk file (Ctrl+S)"));
  saveProject_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  saveProject_->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
  saveProjectAs_ = make("actionSaveProjectAs", tr("Save Project &as..."));
  exit_ = make("actionExit", tr("E&xit"));
  addRule_ = make("actionAddRule", tr("&Add Rule..."));
  modifyRule_ = make("actionModifyRule", tr("&Modify the Rule..."));
  // "Del" is shown beside the item but is no shortcut of the window: the Del
  // key belongs to the text boxes, and the rule list pages take it
  // themselves (on its release, while the page has the focus).
  dropRule_ = make("actionDropRule", tr("&Drop the Rule\tDel"));
  toggleRule_ = make("actionEnableDisableRule", tr("&Enable or Disable the Rule"));
  toggleRule_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  runVerification_ =
      make("actionRunVerification", tr("&Verification"), tr("Run Verification (Ctrl+F)"));
  runVerification_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  runVerification_->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
  runCleaning_ = make("actionRunCleaning", tr("&Clearing"), tr("Run Clearing (Ctrl+R)"));
  runCleaning_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  runCleaning_->setIcon(st->standardIcon(QStyle::SP_DialogResetButton));
  stop_ = make("actionStop", tr("&Stop Execution"), tr("Stop Execution"));
  stop_->setIcon(st->standardIcon(QStyle::SP_BrowserStop));
  runOneVerification_ = make("actionRunOneVerification", tr("Run selected &verification rule"));
  runOneCleaning_ = make("actionRunOneCleaning", tr("Run selected clear &rule"));
  projectReport_ = make("actionProjectReport", tr("Save Project &Report to..."));
  viewLog_ = make("actionViewLog", tr("Log file: &View..."), tr("View program log (Ctrl+L)"));
  viewLog_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  viewLog_->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
  truncateLog_ = make("actionTruncateLog", tr("Log file: &Truncate"));
  helpIndex_ = make("actionHelpIndex", tr("&Index..."));
  help_ = make("actionHelp", tr("Help"));
  help_->setShortcut(QKeySequence(Qt::Key_F1));
  tip_ = make("actionTip", tr("&Tip of the day..."));
  about_ = make("actionAbout", tr("&About"), tr("About the program (Ctrl+A)"));
  about_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  about_->setIcon(st->standardIcon(QStyle::SP_MessageBoxInformation));
  // Reached by its keys alone, since neither the menus nor the toolbar hold it. It closes the
  // window as Exit does, so closeEvent still decides whether the window may go.
  cancel_ = make("actionCancel", tr("Close"));
  cancel_->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Q)});

  connect(connect_, &QAction::triggered, this, &MainWindow::ConnectCommand);
  connect(disconnect_, &QAction::triggered, this, &MainWindow::DisconnectCommand);
  connect(newProject_, &QAction::triggered, this, &MainWindow::NewProjectCommand);
  connect(loadProject_, &QAction::triggered, this, &MainWindow::LoadProjectCommand);
  connect(saveProject_, &QAction::triggered, this, &MainWindow::SaveProjectCommand);
  connect(saveProjectAs_, &QAction::triggered, this, &MainWindow::SaveProjectAsCommand);
  connect(exit_, &QAction::triggered, this, &QWidget::close);
  connect(cancel_, &QAction::triggered, this, &QWidget::close);
  // The rule commands cross as an int, which RuleCommand casts back to the enum before it hands
  // them to the page.
  connect(addRule_, &QAction::triggered, this,
          [this] { RuleCommand(static_cast<int>(RuleCommandTarget::Command::kAdd)); });
  connect(modifyRule_, &QAction::triggered, this,
          [this] { RuleCommand(static_cast<int>(RuleCommandTarget::Command::kModify)); });
  connect(dropRule_, &QAction::triggered, this,
          [this] { RuleCommand(static_cast<int>(RuleCommandTarget::Command::kDrop)); });
  connect(toggleRule_, &QAction::triggered, this,
          [this] { RuleCommand(static_cast<int>(RuleCommandTarget::Command::kEnableDisable)); });
  connect(runVerification_, &QAction::triggered, this, &MainWindow::RunVerificationCommand);
  connect(runCleaning_, &QAction::triggered, this, &MainWindow::RunCleaningCommand);
  connect(stop_, &QAction::triggered, this, &MainWindow::StopCommand);
  connect(runOneVerification_, &QAction::triggered, this, &MainWindow::RunOneVerificationCommand);
  connect(runOneCleaning_, &QAction::triggered, this, &MainWindow::RunOneCleaningCommand);
  connect(projectReport_, &QAction::triggered, this, &MainWindow::ProjectReportCommand);
  connect(viewLog_, &QAction::triggered, this, &MainWindow::ViewLogCommand);
  connect(truncateLog_, &QAction::triggered, this, &MainWindow::TruncateLogCommand);
  connect(helpIndex_, &QAction::triggered, this, &MainWindow::HelpIndexCommand);
  connect(help_, &QAction::triggered, this, &MainWindow::HelpCommand);
  connect(tip_, &QAction::triggered, this, &MainWindow::TipCommand);
  connect(about_, &QAction::triggered, this, &MainWindow::AboutCommand);
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName("menuFile");
  file->addAction(connect_);
  file->addAction(disconnect_);
  file->addSeparator();
  file->addAction(newProject_);
  file->addAction(loadProject_);
  file->addAction(saveProject_);
  file->addAction(saveProjectAs_);
  file->addSeparator();
  recentMenu_ = file->addMenu(tr("&Recent Files"));
  recentMenu_->setObjectName("recentFilesMenu");
  // Filled again each time it is about to open, so that it follows the model's list; the call
  // below gives it entries before the first opening.
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { FillRecentMenu(recentMenu_); });
  FillRecentMenu(recentMenu_);
  file->addSeparator();
  file->addAction(exit_);

  QMenu* rule = menuBar()->addMenu(tr("&Rule"));
  rule->setObjectName("menuRule");
  rule->addAction(addRule_);
  rule->addAction(modifyRule_);
  rule->addAction(dropRule_);
  rule->addAction(toggleRule_);

  QMenu* run = menuBar()->addMenu(tr("R&un"));
  run->setObjectName("menuRun");
  run->addAction(runVerification_);
  run->addAction(runCleaning_);
  run->addAction(stop_);
  run->addSeparator();
  run->addAction(runOneVerification_);
  run->addAction(runOneCleaning_);

  QMenu* tools = menuBar()->addMenu(tr("&Tools"));
  tools->setObjectName("menuTools");
  tools->addAction(projectReport_);
  tools->addSeparator();
  tools->addAction(viewLog_);
  tools->addAction(truncateLog_);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->setObjectName("menuHelp");
  help->addAction(helpIndex_);
  help->addAction(tip_);
  help->addSeparator();
  help->addAction(about_);
}

void MainWindow::BuildToolbar() {
  QToolBar* bar = addToolBar(tr("Toolbar"));
  bar->setObjectName("toolBar");
  bar->setMovable(false);
  bar->setIconSize(QSize(20, 20));
  bar->addAction(connect_);
  bar->addAction(disconnect_);
  bar->addSeparator();
  bar->addAction(newProject_);
  // Load Project with a drop-down arrow of the recent files.
  loadButton_ = new QToolButton(bar);
  loadButton_->setObjectName("loadProjectButton");
  // The default action lends the button its text, icon, tooltip and enabled state, so
  // UpdateCommands need not set the button itself.
  loadButton_->setDefaultAction(loadProject_);
  loadButton_->setPopupMode(QToolButton::MenuButtonPopup);
  auto* dropDown = new QMenu(loadButton_);
  dropDown->setObjectName("recentFilesDropDown");
  connect(dropDown, &QMenu::aboutToShow, this, [this, dropDown] { FillRecentMenu(dropDown); });
  FillRecentMenu(dropDown);
  loadButton_->setMenu(dropDown);
  bar->addWidget(loadButton_);
  bar->addAction(saveProject_);
  bar->addSeparator();
  bar->addAction(runVerification_);
  bar->addAction(runCleaning_);
  bar->addAction(stop_);
  bar->addSeparator();
  bar->addAction(viewLog_);
  bar->addAction(about_);
  bar->addSeparator();
  // Has to follow the last addition, because the toolbar creates a button as each action is added.
  // The search finds loadButton_ too, as it is a child of the bar.
  for (QToolButton* b : bar->findChildren<QToolButton*>()) b->setMinimumSize(27, 27);
}

void MainWindow::FillRecentMenu(QMenu* menu) {
  // Clearing deletes the actions the menu owns and their connections, so repeated fills leave no
  // old entries behind.
  menu->clear();
  const auto entries = model_.RecentFilesMenu();
  if (entries.empty()) {
    menu->addAction(Q(app_text::kNoRecentFiles))->setEnabled(false);
    return;
  }
  const bool enabled = EnabledCommands(model_.Connected(), runs_->Running()).recentFiles;
  int shown = 0;
  for (const auto& [index, path] : entries) {
    // The number shown counts from 1, while the action keeps the model's own index. If the first
    // entry has index 0, it reads "1" in the menu and RecentFileCommand receives 0.
    QAction* a = menu->addAction(QString("&%1 %2").arg(++shown).arg(Q(path)));
    a->setObjectName(QString("recentFile%1").arg(index));
    a->setData(index);
    a->setEnabled(enabled);
    // A plain copy, because a lambda cannot capture a structured binding before C++20.
    const int entry = index;
    connect(a, &QAction::triggered, this, [this, entry] { RecentFileCommand(entry); });
  }
}

// --- Enablement.

void MainWindow::UpdateCommands() {
  // Enablement is worked out from two facts, connected and running, and applied here in one go.
  // Code that changes either has to call this method afterwards.
  const CommandStates s = EnabledCommands(model_.Connected(), runs_->Running());
  connect_->setEnabled(s.connect);
  disconnect_->setEnabled(s.disconnect);
  newProject_->setEnabled(s.newProject);
  loadProject_->setEnabled(s.loadProject);
  saveProject_->setEnabled(s.saveProject);
  saveProjectAs_->setEnabled(s.saveProjectAs);
  runVerification_->setEnabled(s.runVerification);
  runCleaning_->setEnabled(s.runCleaning);
  runOneVerification_->setEnabled(s.runOneRule);
  runOneCleaning_->setEnabled(s.runOneRule);
  stop_->setEnabled(s.stop);
  for (QAction* a : {addRule_, modifyRule_, dropRule_, toggleRule_}) a->setEnabled(s.ruleEditing);
  // The cast lets a page that SetPage has put in place of a rule list be passed over.
  for (int p : {0, 2})
    if (auto* list = dynamic_cast<RuleListPage*>(pages_[p])) list->SetRunning(runs_->Running());
  projectReport_->setEnabled(s.projectReport);
  recentMenu_->setEnabled(s.recentFiles);
  // Only file entries carry data. The line saying that there are no recent files has none, so it
  // is skipped and stays disabled.
  for (QAction* a : recentMenu_->actions())
    if (a->data().isValid()) a->setEnabled(s.recentFiles);
  if (loadButton_ != nullptr && loadButton_->menu() != nullptr)
    for (QAction* a : loadButton_->menu()->actions())
      if (a->data().isValid()) a->setEnabled(s.recentFiles);
  // The pages that commit or read the rules, and the console.
  auto pageItems = [this](int page, bool enabled) {
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
      // Disabling a tree item disables its children as well, so items with children are left alone
      // even if they share the page.
      if ((*it)->data(0, Qt::UserRole).toInt() != page || (*it)->childCount() > 0) continue;
      (*it)->setDisabled(!enabled);
    }
  };
  pageItems(kConsolePage, s.sqlConsole);
  pageItems(kPropertiesPage, s.propertiesPage);
  for (int p = kVerifyReportPage; p <= kProjectReportPage; ++p) pageItems(p, s.reportPages);
}

// --- WindowSurface.

void MainWindow::SetTitleText(const QString& title) { setWindowTitle(title); }

void MainWindow::SetStatusText(const QString& text) {
  // The surface is set in the constructor before the label is made, so a text may come while
  // status_ is still null.
  if (status_ != nullptr) status_->setText(text);
}

// A page change asked for by code goes the way of a click: the tree's current item changes, and
// its signal calls SwitchTo. An index out of range is ignored.
void MainWindow::ShowPageIndex(int page) {
  if (page < 0 || page >= kPageCount) return;
  SelectTreeItem(page);
  // The tree may already show the item (a run on the page shown).
  if (current_ != page || !shown_) SwitchTo(page);
}

void MainWindow::SelectTreeItem(int page) {
  QTreeWidgetItem* item = TreeItem(page);
  if (item == nullptr || tree_->currentItem() == item) return;
  tree_->setCurrentItem(item);
}

// --- Page switching.

void MainWindow::SwitchTo(int index) {
  if (index < 0 || index >= kPageCount) return;
  // With shown_ false the same index goes on, which is how start-up activates the first page and
  // how the console can be tried again after a failed connection.
  if (index == current_ && shown_) return;
  const CommandStates s = EnabledCommands(model_.Connected(), runs_->Running());
  // The first match wins: 6 is the console, 7 the properties, 8 to 10 the reports. Pages 0 to 5
  // can be opened at any time, even during a run.
  const bool allowed = index == kConsolePage        ? s.sqlConsole
                       : index == kPropertiesPage   ? s.propertiesPage
                       : index >= kVerifyReportPage ? s.reportPages
                                                    : true;
  if (!allowed) {
    // Refused while a run is on: the tree goes back to the page shown.
    model_.RefuseWhileRunning();
    // Without the blocker, moving the selection back would call SwitchTo again from inside this
    // call.
    const QSignalBlocker block(tree_);
    tree_->setCurrentItem(TreeItem(current_));
    return;
  }
  if (shown_ && pages_[current_] != nullptr) pages_[current_]->Deactivate();
  // Stays false until the new page's Activate has returned, so a page that was never activated
  // does not get a Deactivate from the next switch or from Shutdown.
  shown_ = false;
  current_ = index;
  // The console needs a session, so the last connection is tried first. On failure the blank page
  // shows and current_ stays 6 with shown_ false.
  if (index == kConsolePage && !model_.Connected() && !ConnectStep()) {
    stack_->setCurrentWidget(blank_);
    return;
  }
  // The lists must be committed before the report page's Activate, so this line cannot move below
  // it.
  if (index == kProjectReportPage) model_.CommitLists();
  stack_->setCurrentWidget(pages_[index]);
  pages_[index]->Activate();
  shown_ = true;
}

bool MainWindow::ConnectStep() {
  const bool ok =
      connection_->Connect(connection_->LastConnection()) == ConnectionCommands::Outcome::kConnected;
  // Runs whether or not the attempt succeeded, so the status text and the commands show the
  // outcome either way.
  AfterConnectionChange();
  return ok;
}

void MainWindow::AfterConnectionChange() {
  SetStatusText(Q(connection_->StatusText()));
  UpdateCommands();
}

// --- Start-up.

void MainWindow::RunStartup() {
  // Runs asked for during this call are only queued by StartCleaning and StartVerification; they
  // wait for RunPending at the end, when the first page is active.
  RunStartupSequence(model_, *connection_, *this, options_.switches);
  UpdateCommands();
  SwitchTo(current_);
  SetTitleText(Q(model_.TitleText()));
  // Set before the queued runs begin, so StartupDone being true does not mean that those runs have
  // finished.
  startupDone_ = true;
  RunPending();
}

void MainWindow::ShowTipAtStartup() {
  TipDialog tip(model_.Settings(), this);
  // Here the dialog may decline to appear, whereas TipCommand opens it regardless. exec holds up
  // the start-up until it is closed.
  if (tip.ShowsAtStartup()) tip.exec();
}

bool MainWindow::AskConnection(CONN_INFO& info) {
  // One dialog for the window's life, made when first asked for.
  if (connectionDialog_ == nullptr) connectionDialog_ = new ConnectionDialog(this, &ui_);
  return connectionDialog_->Ask(info);
}

// The queue holds rule kinds, 1 for cleaning and 0 for verification, and is worked off in the
// order they were asked for.
void MainWindow::StartCleaning() { pendingRuns_.push_back(1); }
void MainWindow::StartVerification() { pendingRuns_.push_back(0); }

void MainWindow::RunPending() {
  // Posted: each run starts from the event loop, after the one before it
  // has returned.
  if (pendingRuns_.empty() || runsPending_) return;
  // Keeps it to one posted timer at a time; it is cleared when that timer fires, so that
  // RunPending can post the next one.
  runsPending_ = true;
  QTimer::singleShot(0, this, [this] {
    runsPending_ = false;
    if (pendingRuns_.empty()) return;
    const int kind = pendingRuns_.front();
    // Taken off before the run, because AfterRun reads the queue to see whether more is to come.
    // With 1 and 0 queued, the cleaning run leaves one entry and the window stays; the
    // verification run leaves none, so the window may quit.
    pendingRuns_.pop_front();
    if (kind == 0)
      RunVerificationCommand();
    else
      RunCleaningCommand();
    RunPending();
  });
}

// --- Commands.

void MainWindow::ConnectCommand() {
  if (model_.RefuseWhileRunning()) return;
  // The dialog works on a copy of the last connection. If it is given up, nothing has been
  // disconnected or changed.
  CONN_INFO info = connection_->LastConnection();
  if (!AskConnection(info)) return;
  if (connection_->Connect(info) == ConnectionCommands::Outcome::kConnected && shown_)
    pages_[current_]->Activate();
  AfterConnectionChange();
}

void MainWindow::DisconnectCommand() {
  connection_->Disconnect();
  AfterConnectionChange();
}

void MainWindow::NewProjectCommand() {
  model_.NewProject();
  // Activate makes the page read its data again; otherwise it would go on showing the former
  // project.
  if (shown_) pages_[current_]->Activate();
  UpdateCommands();
}

void MainWindow::LoadProjectCommand() {
  if (model_.RefuseWhileRunning()) return;
  model_.LoadProjectCommand();
  if (shown_) pages_[current_]->Activate();
  // Loading a project can also change the connection, so the status text is renewed along with the
  // commands. RecentFileCommand does the same.
  AfterConnectionChange();
}

void MainWindow::SaveProjectCommand() { model_.SaveProjectCommand(); }

void MainWindow::SaveProjectAsCommand() { model_.SaveProjectAsCommand(); }

void MainWindow::RecentFileCommand(int index) {
  if (model_.RefuseWhileRunning()) return;
  model_.RecentFileCommand(index);
  if (shown_) pages_[current_]->Activate();
  AfterConnectionChange();
}

void MainWindow::RunVerificationCommand() {
  if (model_.RefuseWhileRunning()) return;
  runs_->RunAll(0);
  AfterRun();
}

void MainWindow::RunCleaningCommand() {
  if (model_.RefuseWhileRunning()) return;
  runs_->RunAll(1);
  AfterRun();
}

void MainWindow::AfterRun() {
  UpdateCommands();
  // Quitting waits for the queue to be empty, so that a first run does not close the window before
  // a second one has started.
  if (runs_->QuitDue() && pendingRuns_.empty()) {
    // Makes closeEvent skip the model's ExitCommand. A close put off by closeAfterRun_ does not
    // set this and still goes through it.
    quitting_ = true;
    // Posted, so the window closes from the event loop and not in the middle of the command that
    // is still returning.
    QTimer::singleShot(0, this, &QWidget::close);
  } else if (closeAfterRun_) {
    closeAfterRun_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void MainWindow::StopCommand() { runs_->Stop(); }

void MainWindow::RunOneVerificationCommand() {
  if (model_.RefuseWhileRunning()) return;
  // The selection is read from the verification list even when another page is shown. If that page
  // is no RuleCommandTarget, -1 is passed, meaning no rule.
  auto* list = dynamic_cast<RuleCommandTarget*>(pages_[0]);
  runs_->RunOne(0, list != nullptr ? list->SelectedRule() : -1);
  UpdateCommands();
}

void MainWindow::RunOneCleaningCommand() {
  if (model_.RefuseWhileRunning()) return;
  auto* list = dynamic_cast<RuleCommandTarget*>(pages_[2]);
  runs_->RunOne(1, list != nullptr ? list->SelectedRule() : -1);
  UpdateCommands();
}

void MainWindow::RuleCommand(int command) {
  // The actions' shortcuts work all over the window, so Ctrl+E can arrive on another page, where
  // it does nothing.
  if (current_ != 0 && current_ != 2) return;
  if (model_.RefuseWhileRunning()) return;
  if (auto* list = dynamic_cast<RuleCommandTarget*>(pages_[current_]))
    list->RuleCommand(static_cast<RuleCommandTarget::Command>(command));
}

void MainWindow::ProjectReportCommand() { SaveProjectReportCommand(model_); }

void MainWindow::ViewLogCommand() { theLog.ViewLog(ui_); }

void MainWindow::TruncateLogCommand() { theLog.TruncateLog(0, 0); }

void MainWindow::HelpIndexCommand() { ShowHelp(this, "index.html"); }

void MainWindow::HelpCommand() {
  // While the blank page stands in for the console, current_ still names the console, so F1 opens
  // the console's topic.
  ShowHelp(this, pages_[current_] != nullptr ? pages_[current_]->HelpTopic() : "index.html");
}

void MainWindow::TipCommand() {
  TipDialog tip(model_.Settings(), this);
  tip.exec();
}

void MainWindow::AboutCommand() { ShowAboutBox(this); }

// --- Closing.

void MainWindow::closeEvent(QCloseEvent* event) {
  if (runs_->Running()) {
    // Never close under a running scan: stop it, then close.
    event->ignore();
    if (ui_.Message(kStopFirst, "Warning!", MsgIcon::kQuestion, MsgButtons::kYesNo) ==
        MsgAnswer::kYes) {
      // Set before Stop, so that AfterRun finds it however quickly the run ends. The present close
      // event stays ignored; AfterRun posts a new one.
      closeAfterRun_ = true;
      runs_->Stop();
    }
    return;
  }
  // The model can refuse to exit, and then the window stays open with nothing shut down.
  if (!quitting_ && !model_.ExitCommand()) {
    event->ignore();
    return;
  }
  // Settings are saved and the sessions disconnected before the event is accepted, so whoever
  // receives closed() finds both done.
  Shutdown();
  event->accept();
  emit closed();
}

void MainWindow::Shutdown() {
  // Both closeEvent and the destructor come here. A second pass would find the sessions
  // disconnected and store kIsConnected as 0 over the right value.
  if (shutDown_) return;
  shutDown_ = true;
  // The page is deactivated while the session is still open and before SaveData, so settings it
  // changes at this point are still written.
  if (shown_ && pages_[current_] != nullptr) pages_[current_]->Deactivate();
  shown_ = false;
  ProgramSettings& s = model_.Settings();
  // Must be read before the disconnect below, or it would record 0 each time.
  s.setInt(setting::kIsConnected, model_.Connected() ? 1 : 0);
  s.setStr(setting::kLastFile, model_.CurrentPath());
  SavePlacement();
  s.SaveData();
  sessions_.Disconnect();
  SetPumpMessageHook(nullptr);
}

// Sees the events of the whole application, so it first checks that the target is a widget of this
// very window. A dialog is a window of its own, and its text boxes keep their Ctrl+A.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The window's keys come before any control's own use of them (a text
  // box's Ctrl+A): a control must not override them as shortcuts.
  if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this &&
      IsWindowKey(*static_cast<QKeyEvent*>(event))) {
    // Qt sends this event first to ask whether the control wants the key for itself. Leaving it
    // ignored and keeping it from the control means "no", and the window's shortcut fires.
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- Placement.

void MainWindow::RestorePlacement() {
  const WindowPlacement p = ReadPlacement(model_.Settings(), setting::kMainWindowPlacement);
  QScreen* screen = nullptr;
  // The middle of the stored rectangle picks the screen: x 100, y 50, 900 by 640 gives the point
  // (550, 370). If no screen covers it any more, the primary one is used.
  if (p.Stored())
    screen = QGuiApplication::screenAt(
        QPoint(p.rect.x + p.rect.width / 2, p.rect.y + p.rect.height / 2));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // The stored rectangle is the client area: the frame around it must fit
  // on the screen too, as far as the platform tells its size already.
  create();
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  // The frame is taken off the usable area. A screen of 1920 by 1080 with margins of 1 at the
  // left, right and bottom and 30 at the top leaves 1918 by 1049, starting at (1, 30). With no
  // screen at all, 1024 by 768 is assumed.
  const QRect area = (screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768))
                         .marginsRemoved(frame);
  const ScreenRect r =
      ClampToScreen(p.rect, ScreenRect{area.x(), area.y(), area.width(), area.height()}, kMinWidth,
                    kMinHeight, kDefaultWidth, kDefaultHeight);
  // Set before the maximized state, so that the window has this rectangle to return to when it is
  // restored.
  setGeometry(r.x, r.y, r.width, r.height);
  if (p.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::SavePlacement() {
  WindowPlacement p;
  // For a maximized window the normal rectangle is stored, not the one filling the screen. Both
  // calls leave out the frame, which matches the setGeometry in RestorePlacement.
  const QRect g = isMaximized() ? normalGeometry() : geometry();
  p.rect = ScreenRect{g.x(), g.y(), g.width(), g.height()};
  p.maximized = isMaximized();
  WritePlacement(model_.Settings(), setting::kMainWindowPlacement, p);
}
