// The execution pages over real verification runs on a SQLite file (their
// lines following the run, a second run starting empty, the column widths
// kept in the settings) and the log page over a real log file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/ui_services.h"
#include "gui/execution_page_view.h"
#include "gui/log_page_view.h"
#include "project/enums.h"
#include "support/temp_dir.h"
#include "window_run_support.h"

namespace {

// Installs a pump hook for the life of the object. The destructor clears the hook and does not
// bring back an earlier one, so two of these must not overlap.
class PumpHook {
 public:
  explicit PumpHook(std::function<void()> f) { SetPumpMessageHook(std::move(f)); }
  ~PumpHook() { SetPumpMessageHook(nullptr); }
};

// A rule that column v holds a value: the check is for NULL and not_ turns it round, so a row with
// NULL counts as not matched.
Rule NotNull(const std::string& table) {
  Rule r;
  r.isVeldra = 0;
  r.table = table;
  r.column = "v";
  r.colCheck = kCheckIsNull;
  r.not_ = 1;
  return r;
}

// Three tables of 2, 3 and 4 rows, with one NULL each.
struct ThreeTables : WindowRunFixture {
  ThreeTables()
      : WindowRunFixture(
            "create table a (id integer primary key, v text);"
            "insert into a values (1, 'x'), (2, null);"
            "create table b (id integer primary key, v text);"
            "insert into b values (1, 'x'), (2, null), (3, 'y');"
            "create table c (id integer primary key, v text);"
            "insert into c values (1, 'x'), (2, null), (3, 'y'), (4, 'z');") {
    model.verifyList.rules = {NotNull("a"), NotNull("b"), NotNull("c")};
  }
  // The run reads on `jobs` workers (the setting Jobs).
  explicit ThreeTables(int jobs) : ThreeTables() { settings.setInt(setting::kJobs, jobs); }
};

// Reads the rows through the grid's own model, so the tests compare what the view is given to
// show. Cells are joined by a bar, as in "Table '"c"', 4 rows|4|4|1"; an empty list gives an empty
// vector.
std::vector<std::string> Lines(QTableView* grid) {
  std::vector<std::string> out;
  QAbstractItemModel* m = grid->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    std::string line;
    for (int c = 0; c < m->columnCount(); ++c)
      line += (c ? "|" : "") + m->data(m->index(r, c)).toString().toStdString();
    out.push_back(line);
  }
  return out;
}

// On one worker the window's thread reads the tables itself, letting the
// window work between its steps: the first table's line is there at the
// first of them.
TEST(ExecutionPageViewTest, ARunOverThreeTablesGivesThreeLinesAndASecondRunStartsEmpty) {
  ThreeTables f(1);
  ExecutionPageView page(f.runs.Page(0), 0, f.settings);
  auto* grid = page.findChild<QTableView*>("executionList");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(page.Caption(), "     Data Verification Rules Execution");
  EXPECT_EQ(page.HelpTopic(), "logs.html");
  EXPECT_TRUE(grid->showGrid());
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
  const char* headings[] = {"Database Object", "Rows", "Rules Checked", "Not Matched"};
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), headings[c]);

  // The lines the view's model had at each step of the run.
  std::vector<int> seen;
  PumpHook hook([&] { seen.push_back(grid->model()->rowCount()); });
  ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
  // One line per table; the run's final figures go into the last table's
  // line (the others keep those of their last progress step).
  const std::vector<std::string> lines = Lines(grid);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("Table '\"a\"', 2 rows|", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Table '\"b\"', 3 rows|", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Table '\"c\"', 4 rows|4|4|1");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 1) << "the first table's line shows while the run is on";

  seen.clear();
  ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 1) << "the second run starts from an empty list";
  EXPECT_EQ(Lines(grid).size(), 3u);
}

// On four workers the window's thread writes the lines from what the
// workers publish, in the tables' order, and lets the window work before
// the first line and after the last: the same lines as on one worker, shown
// while the run is on, and a second run starts from an empty list.
TEST(ExecutionPageViewTest, ARunOnFourWorkersGivesTheLinesOfOneWorker) {
  std::vector<std::string> one;
  {
    ThreeTables f(1);
    ExecutionPageView page(f.runs.Page(0), 0, f.settings);
    ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
    one = Lines(page.findChild<QTableView*>("executionList"));
  }
  ASSERT_EQ(one.size(), 3u);
  ThreeTables f(4);
  ExecutionPageView page(f.runs.Page(0), 0, f.settings);
  auto* grid = page.findChild<QTableView*>("executionList");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    std::vector<int> seen;
    std::vector<std::string> shown;
    PumpHook hook([&] {
      seen.push_back(grid->model()->rowCount());
      if (f.runs.Running()) shown = Lines(grid);
    });
    ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
    EXPECT_EQ(Lines(grid), one);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0) << "the run starts from an empty list";
    EXPECT_EQ(shown.size(), 3u) << "the lines show while the run is on";
  }
}

TEST(ExecutionPageViewTest, TheCleaningPageHasItsOwnTexts) {
  ThreeTables f;
  // No run is started: the caption and headings must be right as soon as the page is built.
  ExecutionPageView page(f.runs.Page(1), 1, f.settings);
  auto* grid = page.findChild<QTableView*>("executionList");
  EXPECT_EQ(page.Caption(), "     Data Clearing Rules Execution");
  const char* headings[] = {"Database Object", "Rows", "Rules", "Changes"};
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), headings[c]);
}

TEST(ExecutionPageViewTest, ColumnWidthsSurviveANewPageAndANewSettingsObject) {
  ThreeTables f;
  const int defaults[] = {250, 70, 100, 80};
  // Each value differs from its default and from the other three, so a width not stored, or stored
  // under another column's key, is noticed.
  const int changed[] = {211, 72, 133, 94};
  {
    // The inner block ends the page's life early; the check after it needs the destructor to have
    // stored the last width.
    ExecutionPageView page(f.runs.Page(0), 0, f.settings);
    auto* grid = page.findChild<QTableView*>("executionList");
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(grid->columnWidth(c), defaults[c]) << c;
      grid->setColumnWidth(c, changed[c]);
    }
    // Leaving the page writes the widths to the settings object, with keys counted from 1: column
    // 0 goes to LOG_W1.
    page.Deactivate();
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(f.settings.getInt("LOG_W" + std::to_string(c + 1)), changed[c]) << c;
    // Widths changed after leaving the page are kept when it goes.
    grid->setColumnWidth(0, 222);
  }
  EXPECT_EQ(f.settings.getInt("LOG_W1"), 222);
  ASSERT_TRUE(f.settings.SaveData());

  // A second settings object shares no memory with the first, so the widths must have gone through
  // the file.
  ProgramSettings again;
  again.SetFilePath(f.dir.File("veldra.ini"));
  ASSERT_TRUE(again.LoadData());
  // The other page is used on purpose: the widths were set on page 0, and the keys are the same
  // for both.
  ExecutionPageView page(f.runs.Page(1), 1, again);
  auto* grid = page.findChild<QTableView*>("executionList");
  // 222 was stored as the first page was destroyed, the other three when it was deactivated.
  const int want[] = {222, 72, 133, 94};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->columnWidth(c), want[c]) << c;
}

// Both pages share the widths: the one shown next takes what the other left.
TEST(ExecutionPageViewTest, ThePageShownNextTakesTheWidthsTheOtherLeft) {
  ThreeTables f;
  ExecutionPageView verification(f.runs.Page(0), 0, f.settings);
  // Created before the width changes, so it cannot have picked up 177 at construction; Activate
  // has to read the settings again.
  ExecutionPageView cleaning(f.runs.Page(1), 1, f.settings);
  verification.Activate();
  verification.findChild<QTableView*>("executionList")->setColumnWidth(2, 177);
  // Must come before the other page's Activate, as this is the step that stores the new width.
  verification.Deactivate();
  cleaning.Activate();
  EXPECT_EQ(cleaning.findChild<QTableView*>("executionList")->columnWidth(2), 177);
  cleaning.Deactivate();
  EXPECT_EQ(f.settings.getInt("LOG_W3"), 177);
}

TEST(LogPageViewTest, ShowsTheLastRowsAtActivationScrolledToTheEnd) {
  TempDir dir;
  CLog log;
  log.SetFilePath(dir.File("veldra.log"));
  // More entries than the log's last rows hold, so the oldest must drop out of the page.
  for (int i = 0; i < 120; ++i) log.Bug(("entry number " + std::to_string(i)).c_str());
  LogPageView page(log);
  // Kept low so that the text does not fit and the scroll bar has a range to move in.
  page.resize(500, 200);
  page.show();
  EXPECT_EQ(page.HelpTopic(), "log.html");
  auto* note = page.findChild<QLabel*>("logNote");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(),
            "This window shows the last log rows only. Use menu Tools->Log file->View to view "
            "complete one.");
  auto* text = page.findChild<QPlainTextEdit*>("logText");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  // Building and showing the page does not read the log; only Activate fills the text.
  EXPECT_TRUE(text->toPlainText().isEmpty());

  page.Activate();
  // Lets pending layout and scroll events finish before the position is checked.
  QApplication::processEvents();
  const QString shown = text->toPlainText();
  EXPECT_EQ(shown.toStdString(), log.GetLastRows());
  EXPECT_NE(shown.indexOf("entry number 119"), -1);
  EXPECT_EQ(shown.indexOf("entry number 0\n"), -1) << "only the last rows";
  EXPECT_TRUE(text->textCursor().atEnd());
  QScrollBar* bar = text->verticalScrollBar();
  // Without a range, value and maximum would both be 0 and the next check would prove nothing.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  // The page does not follow the log while shown; the next activation reads it anew.
  log.Bug("a later entry");
  EXPECT_EQ(text->toPlainText(), shown);
  // Activated again with no Deactivate between: each activation reads the log afresh and moves to
  // the end.
  page.Activate();
  EXPECT_NE(text->toPlainText().indexOf("a later entry"), -1);
  EXPECT_TRUE(text->textCursor().atEnd());
}

}  // namespace
