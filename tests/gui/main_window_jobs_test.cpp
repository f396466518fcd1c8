// The window's runs on several workers (the setting Jobs): a verification
// and a cleaning run on four workers leave the report, the statements and
// the execution page's lines that one worker leaves (a table large enough
// to be read in ranges included); Stop ends a run on four workers as
// "Cancelled"; the window keeps processing its events while the workers
// read.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_settings.h"
#include "demo_data.h"
#include "gui/main_window.h"
#include "gui/statement_review_dialog.h"
#include "main_window_support.h"
#include "review_driver_support.h"
#include "support/temp_dir.h"

namespace {

MainWindowOptions WithProject(const std::string& project) {
  MainWindowOptions o;
  o.switches.project = project;
  return o;
}

QAction* Action(MainWindow& w, const char* name) {
  QAction* a = w.findChild<QAction*>(name);
  EXPECT_NE(a, nullptr) << name;
  return a;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The demo database with `customers` customers (the other tables as small
// as the small demo's), in DIR/out/demo.db where MakeDemoProject finds it.
void WriteDemo(const TempDir& dir, int customers) {
  std::filesystem::create_directories(dir.File("out"));
  FaultTally tally;
  std::string error;
  ASSERT_TRUE(WriteDemoDatabase(dir.File("out/demo.db"), 7, DemoSizes{customers, 3000, 300}, tally, error))
      << error;
}

// Switches off every rule of `project` with a row filter: a scan per
// table is left.
void WithoutRowFilters(const std::string& project) {
  std::string text = ReadFile(project);
  std::string out;
  size_t section = 0;  // where the current section's text starts in `out`
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size() - 1;
    const std::string line = text.substr(from, end + 1 - from);
    if (line.rfind("[", 0) == 0) section = out.size();
    if (line.rfind("where=", 0) == 0 && line != "where=\n") {
      const size_t on = out.find("enabled=1\n", section);
      if (on != std::string::npos) out.replace(on, 10, "enabled=0\n");
    }
    out += line;
    from = end + 1;
  }
  ASSERT_TRUE(WriteFile(project, out));
}

// Two row filters of `project` with a second statement: their rules do not
// run, and each refusal is shown in a message box.
void WithRefusedFilters(const std::string& project) {
  std::string text = ReadFile(project);
  for (const char* filter : {"where=website is not null\n", "where=discount_code is not null\n"}) {
    const size_t at = text.find(filter);
    ASSERT_NE(at, std::string::npos) << filter;
    text.insert(at + std::string(filter).size() - 1, "; delete from orders");
  }
  ASSERT_TRUE(WriteFile(project, text));
}

// The rows of the table the review dialog lists, every column.
std::vector<std::string> ListedRows(QTableView* view) {
  std::vector<std::string> rows;
  QAbstractItemModel* m = view->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    std::string row;
    for (int c = 0; c < m->columnCount(); ++c) row += m->index(r, c).data().toString().toStdString() + '\t';
    rows.push_back(row);
  }
  return rows;
}

// What a run started in the window left.
struct WindowRun {
  std::string report;  // without the lines of times, the test's folder as DIR
  std::vector<ExecutionPage::Line> lines;
  std::vector<std::string> statements;  // a cleaning run's, as reviewed
  QStringList messages;                 // the message boxes the run showed
  RunOutcome outcome;
};

// Runs the demo project `name` in a window with the setting Jobs at `jobs`,
// on the demo database with `customers` customers (0: the small demo's),
// without its rules with row filters when `unfiltered`, with two refused
// row filters when `refused`; a cleaning run executes every statement it
// makes.
WindowRun RunInWindow(const std::string& name, int jobs, int customers, bool unfiltered,
                      bool refused = false) {
  WindowRun run;
  WindowFixture f;
  if (customers > 0) WriteDemo(f.dir, customers);
  const bool verification = name == "verify-demo.vdp";
  const std::string project = MakeDemoProject(f.dir, name);
  if (unfiltered) WithoutRowFilters(project);
  if (refused) WithRefusedFilters(project);
  EXPECT_TRUE(f.Make(WithProject(project)));
  EXPECT_TRUE(f.model->Connected());
  f.settings->setInt(setting::kJobs, jobs);
  if (verification) {
    ModalAnswerer answer;
    QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
    run.messages = answer.seen;
  } else {
    ReviewDriver driver([&](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->button(QMessageBox::Ok)->click();
        return;
      }
      auto* dialog = qobject_cast<StatementReviewDialog*>(modal);
      if (dialog == nullptr) return;
      if (dialog->Phase() == ReviewPhase::kChoosing) {
        run.statements = ListedRows(dialog->findChild<QTableView*>("statementList"));
        dialog->findChild<QAbstractButton*>("executeButton")->click();
      } else if (dialog->Phase() == ReviewPhase::kDone) {
        dialog->findChild<QAbstractButton*>("cancelButton")->click();
      }
    });
    Activate(f.window.get());
    QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(driver.GaveUp());
  }
  run.outcome = f.window->Runs().LastOutcome();
  EXPECT_TRUE(run.outcome.reportWritten) << name << " on " << jobs;
  const std::string file = f.dir.File(verification ? "out/verification-report.html" : "out/cleaning-report.html");
  run.report = WithoutTimes(Replaced(ReadFile(file), f.dir.path(), "DIR"));
  run.lines = f.window->Runs().Page(verification ? 0 : 1).Lines();
  return run;
}

std::string LinesText(const std::vector<ExecutionPage::Line>& lines) {
  std::string text;
  for (const ExecutionPage::Line& l : lines) text += l[0] + " | " + l[1] + " | " + l[2] + " | " + l[3] + "\n";
  return text;
}

// One worker and four: the same report, statements, messages (shown by the
// window's thread, in the order of the tables) and page lines, on the
// small demo (its scans shared by the workers) and, with a scan per table,
// on one whose customers table is large enough to be read in ranges (more
// jobs than scans).
TEST(MainWindowJobsTest, FourWorkersLeaveWhatOneLeaves) {
  struct Case {
    const char* project;
    int customers;
    bool unfiltered;
    bool refused;
  };
  for (const Case& c : {Case{"verify-demo.vdp", 0, false, false}, Case{"clean-demo.vdp", 0, false, false},
                        Case{"verify-demo.vdp", 240000, true, false},
                        Case{"verify-demo.vdp", 0, false, true}}) {
    SCOPED_TRACE(std::string(c.project) + " with " + std::to_string(c.customers) + " customers" +
                 (c.refused ? ", refused filters" : ""));
    const WindowRun one = RunInWindow(c.project, 1, c.customers, c.unfiltered, c.refused);
    const WindowRun four = RunInWindow(c.project, 4, c.customers, c.unfiltered, c.refused);
    EXPECT_EQ(four.messages, one.messages);
    if (c.refused) {
      EXPECT_EQ(one.messages.size(), 2) << one.messages.join("\n").toStdString();
    }
    ASSERT_FALSE(one.report.empty());
    EXPECT_EQ(four.report, one.report);
    EXPECT_EQ(four.statements, one.statements);
    ASSERT_GT(one.lines.size(), 2u);
    EXPECT_EQ(LinesText(four.lines), LinesText(one.lines));
    EXPECT_EQ(four.outcome.rowsRead, one.outcome.rowsRead);
    EXPECT_EQ(four.outcome.wrongRows, one.outcome.wrongRows);
    EXPECT_EQ(four.outcome.executed, one.outcome.executed);
    if (std::string(c.project) == "clean-demo.vdp") {
      EXPECT_FALSE(one.statements.empty());
    }
  }
}

// Stop, from inside a run on four workers, ends it as it ends a run on
// one: the last line of the page says "Cancelled", and no report is
// written. Before, the window works while the workers read: its timers
// fire, and the page it shows gets the figures of the rows read so far.
TEST(MainWindowJobsTest, StopEndsARunOnFourWorkersAndTheWindowWorksMeanwhile) {
  WindowFixture f;
  WriteDemo(f.dir, 240000);
  ASSERT_TRUE(f.Make(WithProject(MakeDemoProject(f.dir, "verify-demo.vdp"))));
  f.settings->setInt(setting::kJobs, 4);
  int ticks = 0;
  bool stopped = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!f.window->Runs().Running() || stopped) return;
    ++ticks;
    const ExecutionPage& page = f.window->Runs().Page(0);
    for (const ExecutionPage::Line& line : page.Lines())
      if (!line[1].empty()) {
        stopped = true;
        Action(*f.window, "actionStop")->trigger();
        return;
      }
  });
  watch.start();
  QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
  watch.stop();
  EXPECT_GT(ticks, 0);
  ASSERT_TRUE(stopped) << "no figures reached the page while the run was on";
  const RunOutcome& outcome = f.window->Runs().LastOutcome();
  EXPECT_TRUE(outcome.stopped);
  EXPECT_FALSE(outcome.reportWritten);
  EXPECT_LT(outcome.rowsRead, 240000 + 3000 + 300);
  const ExecutionPage& page = f.window->Runs().Page(0);
  ASSERT_GT(page.LineCount(), 0u);
  EXPECT_EQ(page.Text(static_cast<int32_t>(page.LineCount()) - 1, 4), "Cancelled");
  EXPECT_FALSE(f.window->Runs().Running());
  EXPECT_FALSE(Action(*f.window, "actionStop")->isEnabled());
}

}  // namespace
