// The main window, for real: its tree, menus, toolbar and keys, its runs on
// the demo database (compared with the console run's report), stopping a
// run, the commands refused while a run is on, the start switches, closing,
// the placement, and the program itself on the offscreen platform and
// without a display.
#include "gui/main_window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/connection_commands.h"
#include "app/sql_console.h"
#include "common/sessions.h"
#include "gui/connection_dialog.h"
#include "gui/help_window.h"
#include "gui/page.h"
#include "gui/rule_command_target.h"
#include "gui/settings_page_view.h"
#include "gui/sql_console_page.h"
#include "main_window_support.h"
#include "modal_driver.h"
#include "support/test_env.h"

namespace {

// Puts the text in single quotes, where the shell leaves every character alone. A single quote
// cannot stand inside them, so each one closes the quotes, adds an escaped quote and opens them
// again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs bin/veldra with `args` and the settings and log in `home`, bounded by
// `timeout` (which ends it with status 124). `env` goes in front (e.g.
// "env -u DISPLAY"). Standard error goes to home/err.
int Program(const TempDir& home, const std::string& env, const std::vector<std::string>& args) {
  // `env` goes in unquoted, so it can hold several words. When it is empty or an assignment, the
  // XDG settings after it are assignments of the shell; after "env -u DISPLAY" they are arguments
  // of env, which sets them just the same. Both directories lie in `home`, so runs with different
  // homes do not share settings or logs.
  std::string cmd = env + " XDG_CONFIG_HOME=" + ShellQuote(home.File("config")) +
                    " XDG_STATE_HOME=" + ShellQuote(home.File("state")) + " timeout 120 " +
                    ShellQuote(testenv::BinaryDir() + "/bin/veldra");
  for (const std::string& a : args) cmd += " " + ShellQuote(a);
  // Both outputs go to files in `home` that are written anew on each call, so a test that runs the
  // program twice must read the first output before the second run. Standard input is at its end
  // from the start, so nothing can wait for typed text.
  cmd += " >" + ShellQuote(home.File("stdout.txt")) + " 2>" + ShellQuote(home.File("stderr.txt")) + " </dev/null";
  const int raw = std::system(cmd.c_str());
  // std::system gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
  // and WEXITSTATUS makes it 2 again. Anything but a normal exit becomes -1, which no test
  // expects.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again: "aa" with "a" to "ab" becomes "aba", then "abab", and ends. `from` must not be empty, as
// an empty text is found at every position.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A missing action is reported by name before the null goes back, so the log tells which one it
// was even though callers use the result at once.
QAction* Action(MainWindow& w, const char* name) {
  QAction* a = w.findChild<QAction*>(name);
  EXPECT_NE(a, nullptr) << name;
  return a;
}

// Takes the mnemonic marks out of a menu text, so "&File" compares as "File". The parameter is a
// copy, so the action keeps its own text.
QString Plain(QString text) { return text.remove('&'); }

// The project goes in as a start switch, so it is loaded during the start-up that Make waits for;
// tests can look at the connection as soon as Make returns.
MainWindowOptions WithProject(const std::string& project) {
  MainWindowOptions o;
  o.switches.project = project;
  return o;
}

TEST(MainWindowTest, TreeInItsOrderWithPageIndexes) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  auto* tree = f.window->findChild<QTreeWidget*>("navigationTree");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->iconSize(), QSize(16, 16));
  struct Item {
    QString text;
    int page;
    std::vector<std::pair<QString, int>> children;
  };
  // Each entry holds the caption, the page number kept in the item's Qt::UserRole data, and the
  // children. Captions repeat (Verification, Clearing and Report each occur twice), so only the
  // number tells items apart: Clearing is page 2 under Project and page 3 under Execution.
  const std::vector<Item> want = {
      {"Project", 0, {{"Verification", 0}, {"Clearing", 2}, {"Properties", 7}, {"Report", 10}}},
      {"Execution", 1, {{"Verification", 1}, {"Report", 8}, {"Clearing", 3}, {"Report", 9}}},
      {"Settings", 4, {}},
      {"Log", 5, {}},
      {"SQL Console", 6, {}},
  };
  // The counts are asserted, not just expected, because the loops below reach into the tree by
  // index and would otherwise use items that do not exist.
  ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    QTreeWidgetItem* top = tree->topLevelItem(static_cast<int>(i));
    EXPECT_EQ(top->text(0), want[i].text);
    EXPECT_EQ(top->data(0, Qt::UserRole).toInt(), want[i].page);
    // Branches start expanded. An item without children has to report false, so the expected value
    // follows from the list of children.
    EXPECT_EQ(top->isExpanded(), !want[i].children.empty()) << top->text(0).toStdString();
    ASSERT_EQ(top->childCount(), static_cast<int>(want[i].children.size()));
    for (size_t c = 0; c < want[i].children.size(); ++c) {
      EXPECT_EQ(top->child(static_cast<int>(c))->text(0), want[i].children[c].first);
      EXPECT_EQ(top->child(static_cast<int>(c))->data(0, Qt::UserRole).toInt(),
                want[i].children[c].second);
    }
  }
  // Every page is there, a page by index; "isVerify" is on by default.
  for (int p = 0; p < MainWindow::kPageCount; ++p) EXPECT_NE(f.window->PageAt(p), nullptr) << p;
  EXPECT_EQ(f.window->CurrentPage(), 0);
  EXPECT_TRUE(f.window->PageShown());
  // Page 0 belongs to two items, Project and its child Verification. The child has to be the
  // current one at the start, which the page number alone would not show.
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(0));
  EXPECT_GE(f.window->minimumWidth(), 620);
  EXPECT_GE(f.window->minimumHeight(), 455);
  EXPECT_EQ(f.window->windowTitle().toStdString(), f.model->TitleText());
  EXPECT_EQ(f.window->findChild<QLabel*>("statusText")->text(), "Not connected");
}

TEST(MainWindowTest, MenusHoldEveryCommand) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  std::map<QString, QStringList> menus;
  for (QAction* top : f.window->menuBar()->actions()) {
    QStringList items;
    for (QAction* a : top->menu()->actions())
      if (!a->isSeparator()) items << Plain(a->text());
    menus[Plain(top->text())] = items;
  }
  EXPECT_EQ(menus["File"], QStringList({"Connect...", "Disconnect", "New Project", "Load Project...",
                                        "Save Project", "Save Project as...", "Recent Files",
                                        "Exit"}));
  // QMenu shows what follows the tab in its shortcut column, so "Del" here is part of the text and
  // not a key the action listens to.
  EXPECT_EQ(menus["Rule"], QStringList({"Add Rule...", "Modify the Rule...", "Drop the Rule\tDel",
                                        "Enable or Disable the Rule"}));
  // "Del" is shown only: the key stays with the text boxes and the pages.
  EXPECT_TRUE(Action(*f.window, "actionDropRule")->shortcut().isEmpty());
  EXPECT_EQ(menus["Run"], QStringList({"Verification", "Clearing", "Stop Execution",
                                       "Run selected verification rule",
                                       "Run selected clear rule"}));
  EXPECT_EQ(menus["Tools"], QStringList({"Save Project Report to...", "Log file: View...",
                                         "Log file: Truncate"}));
  EXPECT_EQ(menus["Help"], QStringList({"Index...", "Tip of the day...", "About"}));
  // The lookups above name five menus; the size makes the test fail when the menu bar gains
  // another one.
  EXPECT_EQ(menus.size(), 5u);
  // No recent file yet: the File menu's list and the toolbar's drop-down say so.
  auto* recent = f.window->findChild<QMenu*>("recentFilesMenu");
  // QMenu sends this signal just before it pops up. Sent by hand, it brings the list up to date
  // without a popup on the screen that somebody would have to close.
  emit recent->aboutToShow();
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions()[0]->text(), "No recent files");
  EXPECT_FALSE(recent->actions()[0]->isEnabled());
  auto* drop = f.window->findChild<QMenu*>("recentFilesDropDown");
  emit drop->aboutToShow();
  ASSERT_EQ(drop->actions().size(), 1);
  EXPECT_EQ(drop->actions()[0]->text(), "No recent files");
}

TEST(MainWindowTest, ToolbarLeftToRightWithItsTooltips) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  auto* bar = f.window->findChild<QToolBar*>("toolBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->iconSize(), QSize(20, 20));
  QStringList tips;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) {
      tips << "|";
      continue;
    }
    // The Load Project button is a widget of its own with the drop-down.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_NE(button, nullptr);
    // The tooltip is read from the button's default action, which works for the buttons the
    // toolbar makes itself and for the Load Project button alike.
    tips << button->defaultAction()->toolTip();
  }
  // The "|" entries stand for separators, so the grouping is checked along with the order. The bar
  // also ends with one.
  EXPECT_EQ(tips, QStringList({"Connect to Database (F2)", "Disconnect (F3)", "|",
                               "Create new project (Ctrl+N)", "Load project from Disk file (Ctrl+O)",
                               "Save project to the disk file (Ctrl+S)", "|",
                               "Run Verification (Ctrl+F)", "Run Clearing (Ctrl+R)", "Stop Execution",
                               "|", "View program log (Ctrl+L)", "About the program (Ctrl+A)", "|"}));
  auto* load = f.window->findChild<QToolButton*>("loadProjectButton");
  EXPECT_EQ(load->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_NE(load->menu(), nullptr);
  // Not connected: Connect on, Disconnect off; no run: Stop off.
  EXPECT_TRUE(Action(*f.window, "actionConnect")->isEnabled());
  EXPECT_FALSE(Action(*f.window, "actionDisconnect")->isEnabled());
  EXPECT_FALSE(Action(*f.window, "actionStop")->isEnabled());
  // Running needs no connection to be offered: the command is enabled although the window has just
  // started unconnected.
  EXPECT_TRUE(Action(*f.window, "actionRunVerification")->isEnabled());
}

TEST(MainWindowTest, StartsOnTheCleaningListWhenIsVerifyIsOff) {
  WindowFixture f;
  // Set between the fixture and Make: the settings exist already, and the window that reads them
  // is built only in Make.
  f.settings->setInt(setting::kIsVerify, 0);
  ASSERT_TRUE(f.Make());
  EXPECT_EQ(f.window->CurrentPage(), 2);
  auto* tree = f.window->findChild<QTreeWidget*>("navigationTree");
  EXPECT_EQ(tree->currentItem()->text(0), "Clearing");
  // Execution has a child called Clearing too (page 3), so the parent's caption is needed to show
  // that this is the one under Project.
  EXPECT_EQ(tree->currentItem()->parent()->text(0), "Project");
  EXPECT_EQ(f.window->findChild<QStackedWidget*>("pageStack")->currentWidget(), f.window->PageAt(2));
}

TEST(MainWindowTest, F1OpensTheTopicOfThePageShown) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  // All pages are visited in one window, so each topic has to replace the one before it. The
  // console, page 6, is left out because it needs a connection; its topic is checked in the
  // console's own test.
  const std::pair<int, const char*> cases[] = {
      {3, "logs.html"}, {0, "rules.html"}, {2, "veldra.html"}, {4, "settings.html"},
      {5, "log.html"},  {7, "prprops.html"}, {9, "view.html"}, {10, "index.html"}};
  // The cleaning report page says that there is no report yet.
  ModalAnswerer answer;
  for (const auto& [page, topic] : cases) {
    f.window->findChild<QTreeWidget*>("navigationTree")->setCurrentItem(f.window->TreeItem(page));
    ASSERT_EQ(f.window->CurrentPage(), page);
    // F1 reaches the window only while it is active, and the help window opened in the round
    // before may have taken that over.
    Activate(f.window.get());
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    auto* help = f.window->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Browser()->source().fileName(), topic) << page;
  }
  // The entry starts with ": " because the box has an empty caption. Being the only entry, it also
  // shows that none of the other pages visited raised a box.
  EXPECT_EQ(answer.seen, QStringList(": The report file is not specified or not created yet.\n"
                                     "Open \"Project Properties\" page for details."));
  // One help window for them all; the Help menu's Index opens the contents.
  EXPECT_EQ(f.window->findChildren<HelpWindow*>().size(), 1);
  // The loop ended on page 10, whose topic is index.html as well, so this step shows that the same
  // window still holds the contents after the menu command.
  Action(*f.window, "actionHelpIndex")->trigger();
  EXPECT_EQ(f.window->findChild<HelpWindow*>()->Browser()->source().fileName(), "index.html");
}

TEST(MainWindowTest, AboutAndTheTipAreTheirDialogs) {
  WindowFixture f;
  f.settings->setInt(setting::kShowTips, 1);
  // Made before Make, because the tip opens during start-up. An answerer made afterwards would
  // come too late: Make would hang in the dialog until the watchdog closed it and failed the test.
  ModalAnswerer answer;
  ASSERT_TRUE(f.Make());
  // The tip of the day at start-up, as the settings ask.
  ASSERT_EQ(answer.seen.size(), 1);
  EXPECT_TRUE(answer.seen[0].endsWith(": (dialog)"));
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_A, Qt::ControlModifier);
  // The key press returns only after the dialog it opened has been closed, so the count can be
  // read without waiting.
  ASSERT_EQ(answer.seen.size(), 2);
  Action(*f.window, "actionTip")->trigger();
  EXPECT_EQ(answer.seen.size(), 3);
  // The settings page is the real one.
  EXPECT_NE(qobject_cast<SettingsPageView*>(f.window->PageAt(4)), nullptr);
}

// The settings page in the window: its changes are stored when another page
// is chosen in the tree, as a new start of the program reads them.
TEST(MainWindowTest, LeavingTheSettingsPageThroughTheTreeStoresIt) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  auto* tree = f.window->findChild<QTreeWidget*>("navigationTree");
  tree->setCurrentItem(f.window->TreeItem(4));
  ASSERT_EQ(f.window->CurrentPage(), 4);
  Page* page = f.window->PageAt(4);
  auto* nulls = page->findChild<QCheckBox*>("NullIsNull");
  ASSERT_NE(nulls, nullptr);
  // The click below toggles the box, so it must start unchecked for the stored value to be 1.
  ASSERT_FALSE(nulls->isChecked());
  nulls->click();
  QLineEdit* date = page->findChild<QComboBox*>("dateConversion")->lineEdit();
  date->clear();
  // Typed key by key, since QLineEdit sends textEdited only for a user's edits; setText would send
  // just textChanged.
  QTest::keyClicks(date, "cast('%s' as date)");
  tree->setCurrentItem(f.window->TreeItem(5));
  ASSERT_EQ(f.window->CurrentPage(), 5);

  // A second settings object reads config.ini from disk. Asking f.settings would show the values
  // in memory and prove nothing about the file.
  ProgramSettings stored;
  stored.SetFilePath(f.dir.File("config.ini"));
  ASSERT_TRUE(stored.LoadData());
  EXPECT_EQ(stored.getInt(setting::kNullIsNull), 1);
  EXPECT_EQ(stored.getStr(setting::kDateConversion), "cast('%s' as date)");
  // The format typed in also became the first entry of the box's history.
  EXPECT_EQ(stored.getStr("DateHistory0"), "cast('%s' as date)");
}

TEST(MainWindowTest, TheConsoleWithoutAConnectionTriesToConnectOnceAndShowsNoPage) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  ModalAnswerer answer;
  f.window->findChild<QTreeWidget*>("navigationTree")->setCurrentItem(f.window->TreeItem(6));
  // Exactly one box: the failed attempt is reported once and not repeated while the window settles
  // on the empty page.
  EXPECT_EQ(answer.seen.size(), 1) << answer.seen.join("\n").toStdString();
  EXPECT_TRUE(answer.seen.value(0).startsWith("Connection error: ")) << answer.seen.value(0).toStdString();
  // The page number moves to 6 although the console is not on the screen; the stack shows the
  // widget "noPage" instead. CurrentPage alone therefore does not tell what is visible, and
  // PageShown has to be asked as well.
  EXPECT_EQ(f.window->CurrentPage(), 6);
  EXPECT_FALSE(f.window->PageShown());
  EXPECT_EQ(f.window->findChild<QStackedWidget*>("pageStack")->currentWidget()->objectName(), "noPage");
  EXPECT_EQ(f.window->findChild<QLabel*>("statusText")->text(), "Not connected");
  // Another page shows as usual.
  f.window->findChild<QTreeWidget*>("navigationTree")->setCurrentItem(f.window->TreeItem(4));
  EXPECT_TRUE(f.window->PageShown());
  // Still 1: moving on to the settings page made no further attempt to connect.
  EXPECT_EQ(answer.seen.size(), 1);
}

TEST(MainWindowTest, StartUpAndConnectAskThroughTheConnectionDialog) {
  WindowFixture f;
  MakeDemoProject(f.dir, "verify-demo.vdp");
  const std::string db = f.dir.File("out/demo.db");
  // The fixture turns this setting off for a first start, so the test has to turn it on again
  // before Make.
  f.settings->setInt(setting::kAskConnect, 1);
  f.settings->setInt(setting::kUseConnect, 1);
  // The start-up asks: the SQLite file is typed in and taken.
  bool asked = false;
  // Arranged before Make, because Make does not return while the dialog is open. The lambda runs
  // in the dialog's event loop and writes to the test's locals, which are read only after Make has
  // returned.
  WhenModal<ConnectionDialog>([&](ConnectionDialog* dialog) {
    asked = true;
    auto* file = dialog->findChild<QLineEdit*>("databaseFileEdit");
    // An ASSERT in here leaves only the lambda, not the test; `asked` and the connection are
    // checked again outside.
    ASSERT_NE(file, nullptr);
    file->setText(QString::fromStdString(db));
    dialog->findChild<QPushButton*>("okButton")->click();
  });
  ASSERT_TRUE(f.Make());
  EXPECT_TRUE(asked);
  ASSERT_TRUE(f.model->Connected());
  EXPECT_EQ(f.model->Connection().connectionString, "Database=" + db);
  EXPECT_EQ(f.window->findChild<QLabel*>("statusText")->text().toStdString(), "SQLite: " + db);

  // Disconnected (F3), Connect... (F2) opens the same dialog on the last
  // connection; Cancel leaves the window unconnected.
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_F3);
  ASSERT_FALSE(f.model->Connected());
  QString opened_on;
  WhenModal<ConnectionDialog>([&](ConnectionDialog* dialog) {
    opened_on = dialog->findChild<QLineEdit*>("databaseFileEdit")->text();
    dialog->findChild<QPushButton*>("cancelButton")->click();
  });
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_F2);
  EXPECT_EQ(opened_on.toStdString(), db);
  EXPECT_FALSE(f.model->Connected());
  // The dialog has been open twice by now and is still a single child of the window, so it is
  // reused rather than made anew for each command.
  EXPECT_EQ(f.window->findChildren<ConnectionDialog*>().size(), 1);

  // A file that is not there: OK names it and keeps the dialog open.
  QString refused;
  WhenModal<ConnectionDialog>([&](ConnectionDialog* dialog) {
    dialog->findChild<QLineEdit*>("databaseFileEdit")->setText(QString::fromStdString(db + ".gone"));
    dialog->findChild<QPushButton*>("okButton")->click();
    refused = dialog->findChild<QLabel*>("testOutcome")->text();
    // The refused OK left the dialog open. Without this click its event loop would go on and the
    // trigger() below would not return.
    dialog->findChild<QPushButton*>("cancelButton")->click();
  });
  Action(*f.window, "actionConnect")->trigger();
  EXPECT_EQ(refused.toStdString(), "The database file does not exist: " + db + ".gone");
  EXPECT_FALSE(f.model->Connected());

  // And OK with the file connects again.
  WhenModal<ConnectionDialog>(
      [&](ConnectionDialog* dialog) { dialog->findChild<QPushButton*>("okButton")->click(); });
  // Nothing was typed this time. The last round left the ".gone" path in the file box and was
  // cancelled, so the dialog has to open with the path of the last real connection for this OK to
  // work.
  Action(*f.window, "actionConnect")->trigger();
  EXPECT_TRUE(f.model->Connected());
  EXPECT_EQ(f.window->findChild<QLabel*>("statusText")->text().toStdString(), "SQLite: " + db);
}

TEST(MainWindowTest, TheConsoleRunsOnTheMainSessionKeepsItsTextAndWaitsForARun) {
  WindowFixture f;
  ASSERT_TRUE(f.Make(WithProject(MakeDemoProject(f.dir, "verify-demo.vdp"))));
  ASSERT_TRUE(f.model->Connected());
  auto* console = qobject_cast<SqlConsolePage*>(f.window->PageAt(6));
  ASSERT_NE(console, nullptr);
  auto* tree = f.window->findChild<QTreeWidget*>("navigationTree");
  tree->setCurrentItem(f.window->TreeItem(6));
  ASSERT_TRUE(f.window->PageShown());
  auto* editor = console->findChild<QPlainTextEdit*>("sqlEditor");
  auto* grid = console->findChild<QTableView*>("resultGrid");
  ASSERT_TRUE(editor && grid);

  Activate(f.window.get());
  editor->setPlainText("select count(*) from customers");
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_F5);
  // The statement has run to its end when the key press returns, so the grid is read at once. A
  // count(*) gives one row whatever the table holds.
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_GT(grid->model()->data(grid->model()->index(0, 0)).toInt(), 0);
  EXPECT_GT(console->Console().Statement(), 0);
  QTest::keyClick(f.window.get(), Qt::Key_F1);
  ASSERT_NE(f.window->findChild<HelpWindow*>(), nullptr);
  EXPECT_EQ(f.window->findChild<HelpWindow*>()->Browser()->source().fileName(), "runsql.html");

  // Leaving the page keeps the text in ConsoleSQL; coming back shows it.
  tree->setCurrentItem(f.window->TreeItem(4));
  EXPECT_EQ(f.settings->getStr(setting::kConsoleSQL), "select count(*) from customers");
  // Changed while the page is hidden, so it is never stored. Coming back must put the text from
  // ConsoleSQL over it; if the editor merely kept its content, the next check would find
  // "something else".
  editor->setPlainText("something else");
  tree->setCurrentItem(f.window->TreeItem(6));
  EXPECT_EQ(editor->toPlainText(), "select count(*) from customers");

  // A run disables the console for its duration.
  ModalAnswerer answer;  // a box the run might show never waits
  // Starts with the value that fails the test, so a watch that never caught the run cannot pass
  // for a disabled console.
  bool enabledDuringRun = true;
  QTimer watch;
  // With an interval of 0 the timer fires whenever the event loop is free. The run handles events
  // while it works, so the callback gets its turn in the middle of it. The tests further down look
  // into a run in the same way.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!f.window->Runs().Running()) return;
    // Stopped at the first hit, so the callback samples the state once and does not fire again
    // during the run.
    watch.stop();
    enabledDuringRun = editor->isEnabled();
  });
  watch.start();
  // The key press returns after the run has ended: the line below reads what the watch noted
  // during it, and the one after that the state once it is over.
  QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(enabledDuringRun);
  EXPECT_TRUE(editor->isEnabled());
}

// A rule list page that records what it is asked.
class RecordingList : public Page, public RuleCommandTarget {
 public:
  RecordingList() : Page(Kind::kRules, " Verification Rules") {}
  QString HelpTopic() const override { return "rules.html"; }
  // Only notes the command, so the order and the number of calls can be compared as one vector.
  void RuleCommand(Command c) override { commands.push_back(c); }
  int SelectedRule() const override { return selected; }
  std::vector<Command> commands;
  // -1 is no row at all; with it the command for running one rule has to answer "No selected
  // rule".
  int selected = -1;
};

TEST(MainWindowTest, RuleCommandsGoToARuleListPageOnly) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  auto* list = new RecordingList;
  // Takes the place of the real verification list as page 0. No rule is changed by the commands
  // below; what counts is which of them reach this page.
  f.window->SetPage(0, list);
  auto* tree = f.window->findChild<QTreeWidget*>("navigationTree");
  tree->setCurrentItem(f.window->TreeItem(4));
  Action(*f.window, "actionAddRule")->trigger();
  QTest::keyClick(f.window.get(), Qt::Key_E, Qt::ControlModifier);
  // With the settings page shown, neither the action nor the key may get through, although page 0
  // exists and could take both.
  EXPECT_TRUE(list->commands.empty());
  tree->setCurrentItem(f.window->TreeItem(0));
  Action(*f.window, "actionAddRule")->trigger();
  Action(*f.window, "actionModifyRule")->trigger();
  Action(*f.window, "actionDropRule")->trigger();
  QTest::keyClick(f.window.get(), Qt::Key_E, Qt::ControlModifier);
  using C = RuleCommandTarget::Command;
  EXPECT_EQ(list->commands, (std::vector<C>{C::kAdd, C::kModify, C::kDrop, C::kEnableDisable}));
  // Run the selected rule with none selected (and none in the list).
  ModalAnswerer answer;
  Action(*f.window, "actionRunOneVerification")->trigger();
  Action(*f.window, "actionRunOneCleaning")->trigger();
  EXPECT_EQ(answer.seen, QStringList({"Rule: No selected rule", "Rule: No selected rule"}));
}

// The project's limit of records per rule in an HTML report, written into
// its section General.
void LimitRecordsPerRule(const std::string& project, int rows) {
  std::string text = ReadFile(project);
  const size_t at = text.find("[General]\n");
  // An ASSERT leaves only this helper. The calling test goes on, but it is already marked as
  // failed.
  ASSERT_NE(at, std::string::npos);
  // 10 is the length of "[General]\n", nine characters and the newline, so the new line lands
  // right under the heading: with rows = 7 the section starts with "MaxReportRows=7".
  text.insert(at + 10, "MaxReportRows=" + std::to_string(rows) + "\n");
  ASSERT_TRUE(WriteFile(project, text));
}

// The window's verification run (Ctrl+F) writes the report the console run
// writes for the same project, the project's limit of records per rule
// included.
TEST(MainWindowTest, CtrlFWritesTheConsoleRunsReport) {
  TempDir console;
  // The console run and the window each get a directory with a project and a database of their
  // own, so neither can overwrite the report of the other.
  const std::string consoleProject = MakeDemoProject(console, "verify-demo.vdp");
  LimitRecordsPerRule(consoleProject, 7);
  ASSERT_EQ(Program(console, "", {"-c", "-v", consoleProject}), 0) << ReadFile(console.File("stderr.txt"));
  const std::string consoleReport = ReadFile(console.File("out/verification-report.html"));
  ASSERT_FALSE(consoleReport.empty());
  // Shows that the limit of 7 really cut something off. Otherwise the two reports could agree
  // without the limit ever having mattered.
  EXPECT_NE(consoleReport.find("not listed: the report lists the first 7 of each rule"),
            std::string::npos);

  WindowFixture f;
  const std::string project = MakeDemoProject(f.dir, "verify-demo.vdp");
  LimitRecordsPerRule(project, 7);
  ASSERT_TRUE(f.Make(WithProject(project)));
  EXPECT_TRUE(f.model->Connected());
  EXPECT_EQ(f.window->findChild<QLabel*>("statusText")->text().toStdString(),
            f.window->Connection().StatusText());
  EXPECT_TRUE(Action(*f.window, "actionDisconnect")->isEnabled());
  QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(f.window->CurrentPage(), 1);
  // Runs counts its pages by itself: Page(0) holds the lines of the verification run, which the
  // window shows as page 1.
  EXPECT_GT(f.window->Runs().Page(0).LineCount(), 0u);
  EXPECT_TRUE(f.window->Runs().LastOutcome().reportWritten);
  const std::string report = ReadFile(f.dir.File("out/verification-report.html"));
  ASSERT_FALSE(report.empty());
  // Two things may differ between the reports: the directory each run worked in and the time of
  // its creation. The paths are both turned into "DIR" and the lines with the time dropped;
  // everything else has to match exactly.
  EXPECT_EQ(WithoutTimes(Replaced(report, f.dir.path(), "DIR")),
            WithoutTimes(Replaced(consoleReport, console.path(), "DIR")));
  EXPECT_EQ(f.model->properties.GetVerifyReport(1), f.dir.File("out/verification-report.html"));
}

TEST(MainWindowTest, StopDuringARunCancelsIt) {
  WindowFixture f;
  ASSERT_TRUE(f.Make(WithProject(MakeDemoProject(f.dir, "verify-demo.vdp"))));
  // Both start with the value that fails the test, so it cannot pass unless the watch has caught
  // the run.
  bool stopEnabled = false, loadEnabled = true;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!f.window->Runs().Running()) return;
    watch.stop();
    // The states are noted before Stop is triggered, as the command may change them.
    stopEnabled = Action(*f.window, "actionStop")->isEnabled();
    loadEnabled = Action(*f.window, "actionLoadProject")->isEnabled();
    Action(*f.window, "actionStop")->trigger();
  });
  watch.start();
  QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(stopEnabled);
  EXPECT_FALSE(loadEnabled);
  const ExecutionPage& page = f.window->Runs().Page(0);
  // Guards the index below: with no lines, LineCount() - 1 would ask for line -1.
  ASSERT_GT(page.LineCount(), 0u);
  // The count is unsigned, so it is cast before 1 is taken off. The last line's column 4 carries
  // the outcome of the run.
  EXPECT_EQ(page.Text(static_cast<int32_t>(page.LineCount()) - 1, 4), "Cancelled");
  EXPECT_FALSE(Action(*f.window, "actionStop")->isEnabled());
  EXPECT_TRUE(Action(*f.window, "actionLoadProject")->isEnabled());
}

// Every command that would change the sessions, the rules or the project,
// fired from inside a run by its key, by its action and by a direct call
// (as if it arrived anyway), is refused and changes nothing.
TEST(MainWindowTest, CommandsFromInsideARunAreRefused) {
  WindowFixture f;
  const std::string project = MakeDemoProject(f.dir, "verify-demo.vdp");
  ASSERT_TRUE(f.Make(WithProject(project)));
  ASSERT_TRUE(f.model->Connected());
  // The answerer has a timer of its own. It goes on firing in the event loops of the boxes that
  // the watch callback opens, while that callback is still waiting for them.
  ModalAnswerer answer;
  MainWindow& w = *f.window;
  // The addresses are kept for the end: a command that dropped the sessions and connected again
  // would leave Connected() true but could put other objects in their place.
  const CDB* mainSession = MainSession.get();
  const CDB* lookupSession = LookupSession.get();
  const size_t rules = f.model->rules.Count();
  std::map<std::string, bool> enabledDuringRun;
  // -1 means that the callback never got this far, which the ASSERT after the run checks first.
  int refusals = -1;
  int pageDuringRun = -1;
  int itemsDisabled = 0;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!w.Runs().Running()) return;
    watch.stop();
    for (const char* name : {"actionConnect", "actionDisconnect", "actionNewProject",
                             "actionLoadProject", "actionSaveProject", "actionSaveProjectAs",
                             "actionRunVerification", "actionRunCleaning", "actionRunOneVerification",
                             "actionRunOneCleaning", "actionAddRule", "actionProjectReport",
                             "actionStop", "actionAbout", "actionViewLog"})
      enabledDuringRun[name] = Action(w, name)->isEnabled();
    // The keys.
    for (auto [key, mods] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_F2, Qt::NoModifier}, {Qt::Key_F2, Qt::ControlModifier},
             {Qt::Key_F3, Qt::NoModifier}, {Qt::Key_F3, Qt::ControlModifier},
             {Qt::Key_N, Qt::ControlModifier}, {Qt::Key_O, Qt::ControlModifier},
             {Qt::Key_S, Qt::ControlModifier}, {Qt::Key_F, Qt::ControlModifier},
             {Qt::Key_R, Qt::ControlModifier}})
      QTest::keyClick(&w, key, mods);
    // The actions, the recent file among them.
    for (const char* name : {"actionConnect", "actionDisconnect", "actionNewProject",
                             "actionLoadProject", "actionSaveProjectAs", "actionRunVerification",
                             "actionRunCleaning", "actionRunOneVerification"})
      Action(w, name)->trigger();
    // The recent files go through the same signal as a real opening of the menu, so the entries
    // triggered are those a person would see during a run.
    auto* recent = w.findChild<QMenu*>("recentFilesMenu");
    emit recent->aboutToShow();
    for (QAction* a : recent->actions()) a->trigger();
    // The pages that read the rules or the sessions: their tree items are
    // disabled, and a switch to them that arrives anyway is refused.
    auto* tree = w.findChild<QTreeWidget*>("navigationTree");
    // Each item adds 1 when it is disabled, so five pages give 5. Making a disabled item current
    // from code is still possible in Qt, so the window itself has to withstand that.
    for (int page : {6, 7, 8, 9, 10}) {
      itemsDisabled += w.TreeItem(page)->isDisabled() ? 1 : 0;
      tree->setCurrentItem(w.TreeItem(page));
    }
    // Boxes are counted from here on. What follows skips the disabled actions and items and calls
    // the window directly, so each call has to answer with a box of its own.
    const int before = static_cast<int>(answer.seen.size());
    for (int page : {6, 7, 8, 9, 10}) w.ShowPageIndex(page);
    // As if each command arrived anyway.
    w.ConnectCommand();
    w.DisconnectCommand();
    w.NewProjectCommand();
    w.LoadProjectCommand();
    w.RecentFileCommand(0);
    w.SaveProjectAsCommand();
    w.RunVerificationCommand();
    w.RunCleaningCommand();
    // Closing asks to stop first; answered No, the run goes on.
    w.close();
    // Five page switches, eight commands and the question before closing make 14 boxes since
    // `before`.
    refusals = static_cast<int>(answer.seen.size()) - before;
    pageDuringRun = w.CurrentPage();
    // Ends the run early; everything the test compares has been noted by now. The outer key press
    // can then return.
    w.StopCommand();
  });
  watch.start();
  QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
  // Asserted first, because it also tells that the callback ran; the expectations below would mean
  // little without that.
  ASSERT_EQ(pageDuringRun, 1);
  EXPECT_EQ(itemsDisabled, 5);
  for (const char* off : {"actionConnect", "actionDisconnect", "actionNewProject",
                          "actionLoadProject", "actionSaveProject", "actionSaveProjectAs",
                          "actionRunVerification", "actionRunCleaning", "actionRunOneVerification",
                          "actionRunOneCleaning", "actionAddRule", "actionProjectReport"})
    EXPECT_FALSE(enabledDuringRun[off]) << off;
  for (const char* on : {"actionStop", "actionAbout", "actionViewLog"})
    EXPECT_TRUE(enabledDuringRun[on]) << on;
  // The five pages, the eight direct calls, and the question before closing.
  const QString refused = "QOR Data Veldra: This cannot be done while rules are executed.";
  EXPECT_EQ(refusals, 5 + 8 + 1) << answer.seen.join("\n").toStdString();
  // Counted over the whole list and not from `before`, and still 13: the keys, the triggered
  // actions and the tree items did not bring up this refusal, so a disabled command stays silent.
  EXPECT_EQ(answer.seen.count(refused), 5 + 8) << answer.seen.join("\n").toStdString();
  // The question before closing was the last call that could raise a box, so it must be the last
  // entry.
  EXPECT_TRUE(answer.seen.back().startsWith("Warning!: The rules are being executed."));
  // Nothing changed.
  EXPECT_EQ(MainSession.get(), mainSession);
  EXPECT_EQ(LookupSession.get(), lookupSession);
  EXPECT_TRUE(f.model->Connected());
  EXPECT_EQ(f.model->rules.Count(), rules);
  EXPECT_EQ(f.model->CurrentPath(), project);
  // The refused commands left no mark on the project either: it does not count as modified.
  EXPECT_EQ(f.model->Modified(), 0);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.Runs().Running());
}

TEST(MainWindowTest, VerificationSwitchWithQuitRunsAndCloses) {
  WindowFixture f;
  ModalAnswerer answer;
  MainWindowOptions o = WithProject(MakeDemoProject(f.dir, "verify-demo.vdp"));
  o.switches.verification = true;
  o.quitAfterRun = true;
  bool closed = false;
  // Built by hand instead of through Make, which shows the window at once. The signal has to be
  // connected before show() starts the sequence that runs and closes, or the end could be missed.
  f.window = std::make_unique<MainWindow>(*f.model, f.ui, o);
  QObject::connect(f.window.get(), &MainWindow::closed, [&] { closed = true; });
  f.window->show();
  ASSERT_TRUE(WaitFor([&] { return closed; }));
  // Closing only hides the window here. The object lives on in f.window until Destroy, so it can
  // still be asked.
  EXPECT_FALSE(f.window->isVisible());
  // The answerer is there only to record: a run started by switches with nobody at the screen must
  // not ask anything.
  EXPECT_TRUE(answer.seen.isEmpty()) << answer.seen.join("\n").toStdString();
  EXPECT_FALSE(ReadFile(f.dir.File("out/verification-report.html")).empty());
  // The window's end saved the settings: the project is the last file.
  f.Destroy();
  f.ReloadSettings();
  EXPECT_EQ(f.settings->getStr(setting::kLastFile), f.dir.File("verify-demo.vdp"));
  // The run ended and the window closed without a disconnect, so the connection is stored as open.
  EXPECT_EQ(f.settings->getInt(setting::kIsConnected), 1);
}

TEST(MainWindowTest, TheProgramRunsAndQuitsOnTheOffscreenPlatform) {
  TempDir home;
  const std::string project = MakeDemoProject(home, "verify-demo.vdp");
  // No tip of the day at start-up: nobody would close it.
  std::filesystem::create_directories(home.File("config/veldra"));
  // Program sets XDG_CONFIG_HOME to home/config, so this is the settings file the program reads.
  // Neither an answerer nor the watchdog can reach into another process; only `timeout` would end
  // it.
  ASSERT_TRUE(WriteFile(home.File("config/veldra/veldra.ini"), "[Settings]\nShowTips=0\n"));
  // A 0 also shows that -q closed the window: a program still waiting after 120 seconds would come
  // back as 124.
  EXPECT_EQ(Program(home, "QT_QPA_PLATFORM=offscreen", {"-v", "-q", project}), 0)
      << ReadFile(home.File("stderr.txt"));
  EXPECT_FALSE(ReadFile(home.File("out/verification-report.html")).empty());
}

TEST(MainWindowTest, WithoutADisplayTheProgramSaysSoAndEnds) {
  TempDir home;
  // QT_QPA_PLATFORM is removed along with the two display variables, because a test run on the
  // offscreen platform would hand it down and the program could open its window after all.
  EXPECT_EQ(Program(home, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", {}), 2);
  EXPECT_EQ(ReadFile(home.File("stderr.txt")),
            "veldra: cannot open a window: no display (DISPLAY is not set); use -c for a console "
            "run\n");
  // A start-up message before that still reaches standard error.
  EXPECT_EQ(Program(home, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
                    {home.File("gone.vdp")}),
            2);
  // Searched for and not compared as a whole, since the message about the display may stand in the
  // same output.
  EXPECT_NE(ReadFile(home.File("stderr.txt")).find("Unrecognized parameter or project file not found"),
            std::string::npos);
}

TEST(MainWindowTest, ClosingAsksToSaveAModifiedProject) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  // The project has no file yet, so the mark alone has to bring up the question.
  f.model->SetModified();
  ModalAnswerer answer(QMessageBox::Cancel);
  QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);
  ASSERT_EQ(answer.seen.size(), 1);
  EXPECT_TRUE(answer.seen[0].contains("Current project is not saved.")) << answer.seen[0].toStdString();
  EXPECT_TRUE(f.window->isVisible());
  // The same answerer goes on with another button, so `seen` keeps counting: the second question
  // makes it 2.
  answer.SetButton(QMessageBox::No);
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_Escape);
  EXPECT_EQ(answer.seen.size(), 2);
  EXPECT_FALSE(f.window->isVisible());
}

TEST(MainWindowTest, PlacementSurvivesARestart) {
  WindowFixture f;
  ASSERT_TRUE(f.Make());
  const QRect area = f.window->screen()->availableGeometry();
  // Measured from the available area, whose corner need not be 0,0. 700 by 500 lies above the
  // window's minimum of 620 by 455, so the size is not raised on the way.
  const QRect wanted(area.x() + 30, area.y() + 40, 700, 500);
  f.window->setGeometry(wanted);
  f.Destroy();
  f.ReloadSettings();
  ASSERT_TRUE(f.Make());
  EXPECT_EQ(f.window->geometry(), wanted);
  // The window has to be gone before the loop: ReloadSettings replaces the model it was built on.
  f.Destroy();

  // A placement from a far larger screen, or far off it, is brought back.
  for (const QRect& stored : {QRect(-50000, 90000, 100000, 80000), QRect(99999, 99999, 700, 500)}) {
    f.ReloadSettings();
    f.settings->setInt("mainWnd.x", stored.x());
    f.settings->setInt("mainWnd.y", stored.y());
    f.settings->setInt("mainWnd.width", stored.width());
    f.settings->setInt("mainWnd.height", stored.height());
    // Written to the file and read back, so the values reach the next window the way they would
    // after a restart.
    ASSERT_TRUE(f.settings->SaveData());
    f.ReloadSettings();
    ASSERT_TRUE(f.Make());
    // The frame is measured, title bar included: a window whose content fits but whose title bar
    // lies off the screen could not be moved by hand.
    const QRect got = f.window->frameGeometry();
    EXPECT_TRUE(area.contains(got)) << got.x() << "," << got.y() << " " << got.width() << "x"
                                    << got.height();
    // On a screen narrower than 620 the window can only be as wide as the screen: an area of 800
    // asks for at least 620, one of 600 for 600.
    EXPECT_GE(got.width(), std::min(620, area.width()));
    f.Destroy();
  }
}

TEST(MainWindowTest, DisconnectMarksANamedProjectModifiedOnly) {
  // Untitled: the connect step of the way into the console connects with
  // the last connection; F3 leaves the title as it was.
  {
    // The inner block ends this fixture, its window and its sessions before the next one is built;
    // MainSession and LookupSession are global, so the two must not overlap.
    WindowFixture f;
    MakeDemoProject(f.dir, "verify-demo.vdp");
    // Set before Make, so that the step into the console finds a connection string and needs no
    // dialog.
    f.settings->setStr(setting::kLastConnString, "Database=" + f.dir.File("out/demo.db"));
    ASSERT_TRUE(f.Make());
    f.window->findChild<QTreeWidget*>("navigationTree")->setCurrentItem(f.window->TreeItem(6));
    ASSERT_TRUE(f.model->Connected());
    EXPECT_TRUE(f.window->PageShown());
    const QString title = f.window->windowTitle();
    Activate(f.window.get());
    QTest::keyClick(f.window.get(), Qt::Key_F3);
    EXPECT_FALSE(f.model->Connected());
    EXPECT_EQ(f.window->windowTitle(), title);
    EXPECT_FALSE(title.contains(" *"));
    EXPECT_EQ(f.window->findChild<QLabel*>("statusText")->text(), "Not connected");
  }
  WindowFixture f;
  ASSERT_TRUE(f.Make(WithProject(MakeDemoProject(f.dir, "verify-demo.vdp"))));
  ASSERT_TRUE(f.model->Connected());
  EXPECT_FALSE(f.window->windowTitle().contains(" *"));
  Activate(f.window.get());
  // Ctrl+F3 disconnects just as the plain F3 above does.
  QTest::keyClick(f.window.get(), Qt::Key_F3, Qt::ControlModifier);
  EXPECT_FALSE(f.model->Connected());
  // The mark stands inside the brackets of the title, so it is looked for together with the
  // closing one.
  EXPECT_TRUE(f.window->windowTitle().endsWith(" *]")) << f.window->windowTitle().toStdString();
  EXPECT_EQ(f.window->findChild<QLabel*>("statusText")->text(), "Not connected");
  EXPECT_TRUE(Action(*f.window, "actionConnect")->isEnabled());
  EXPECT_FALSE(Action(*f.window, "actionDisconnect")->isEnabled());
}

TEST(MainWindowTest, StartSwitchesRunCleaningThenVerification) {
  WindowFixture f;
  MainWindowOptions o = WithProject(MakeDemoProject(f.dir, "verify-demo.vdp"));
  o.switches.clearing = true;
  o.switches.verification = true;
  // The cleaning run's statement review (no statements here) is closed.
  ModalAnswerer answer;
  std::vector<int> runPages;
  // Made but not yet shown, so the tree can be watched before the start-up moves it from page to
  // page.
  f.window = std::make_unique<MainWindow>(*f.model, f.ui, o);
  auto* tree = f.window->findChild<QTreeWidget*>("navigationTree");
  QObject::connect(tree, &QTreeWidget::currentItemChanged, [&](QTreeWidgetItem* now, QTreeWidgetItem*) {
    const int page = now->data(0, Qt::UserRole).toInt();
    // Other pages may become current on the way; only the two execution pages tell which run
    // started and when.
    if (page == 1 || page == 3) runPages.push_back(page);
  });
  f.window->show();
  // Both conditions are needed: page 1 becomes current when the second run begins, so the count
  // alone could end the wait in the middle of it, before the report is written.
  ASSERT_TRUE(WaitFor([&] { return runPages.size() >= 2 && !f.window->Runs().Running(); }));
  EXPECT_EQ(runPages, (std::vector<int>{3, 1}));
  EXPECT_EQ(answer.seen, QStringList("Cleaning SQL Statements: (dialog)"));
  EXPECT_TRUE(f.window->isVisible());  // no -q: the window stays
  EXPECT_FALSE(ReadFile(f.dir.File("out/verification-report.html")).empty());
}

TEST(MainWindowTest, ClosingDuringARunStopsItAndThenCloses) {
  WindowFixture f;
  ASSERT_TRUE(f.Make(WithProject(MakeDemoProject(f.dir, "verify-demo.vdp"))));
  ModalAnswerer answer(QMessageBox::Yes);
  bool runningAfterQuestion = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!f.window->Runs().Running()) return;
    watch.stop();
    // The answerer says Yes to the question, but the run cannot end here: this callback was called
    // from inside it. The window has to stay up until the run has unwound.
    f.window->close();
    runningAfterQuestion = f.window->Runs().Running() && f.window->isVisible();
  });
  watch.start();
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(runningAfterQuestion);
  // Waited for rather than read at once, because the close may follow in a later event once the
  // run is over.
  ASSERT_TRUE(WaitFor([&] { return !f.window->isVisible(); }));
  // A single question: the close that follows the stopped run does not ask again.
  ASSERT_EQ(answer.seen.size(), 1) << answer.seen.join("\n").toStdString();
  EXPECT_TRUE(answer.seen[0].startsWith("Warning!: The rules are being executed."));
  const ExecutionPage& page = f.window->Runs().Page(0);
  ASSERT_GT(page.LineCount(), 0u);
  EXPECT_EQ(page.Text(static_cast<int32_t>(page.LineCount()) - 1, 4), "Cancelled");
}

TEST(MainWindowTest, ToolsAndRecentFiles) {
  WindowFixture f;
  const std::string project = MakeDemoProject(f.dir, "verify-demo.vdp");
  ASSERT_TRUE(f.Make(WithProject(project)));
  // Save Project Report to...: the rules' descriptions in the chosen file.
  ModalAnswerer answer;
  // Given without an extension. The report is read back from project-report.html, so the extension
  // has to be added on the way.
  answer.fileToChoose = QString::fromStdString(f.dir.File("project-report"));
  Action(*f.window, "actionProjectReport")->trigger();
  EXPECT_EQ(answer.seen, QStringList("Save Project Report to: (dialog)"));
  EXPECT_NE(ReadFile(f.dir.File("project-report.html")).find("Every customer has an e-mail address"),
            std::string::npos);
  // View log (Ctrl+L): the log in the text window.
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_L, Qt::ControlModifier);
  // The log window belongs to f.ui and not to the main window, so it is asked for there.
  ASSERT_NE(f.ui.TextWindow(), nullptr);
  EXPECT_TRUE(f.ui.TextWindow()->isVisible());
  // The project is a recent file: after a new project, its entry loads it.
  Activate(f.window.get());
  QTest::keyClick(f.window.get(), Qt::Key_N, Qt::ControlModifier);
  // A new project has no path, so finding the path again further down shows that the entry really
  // loaded the file.
  EXPECT_EQ(f.model->CurrentPath(), "");
  auto* drop = f.window->findChild<QMenu*>("recentFilesDropDown");
  emit drop->aboutToShow();
  ASSERT_EQ(drop->actions().size(), 1);
  // Compared from the end, which leaves room for whatever the entry shows in front of the path.
  EXPECT_TRUE(drop->actions()[0]->text().endsWith(QString::fromStdString(project)));
  drop->actions()[0]->trigger();
  EXPECT_EQ(f.model->CurrentPath(), project);
  EXPECT_EQ(f.model->rules.Count(), 31u);
}

}  // namespace
