// The run's progress displays on their own: the window's page gets a scan's
// figures in the table's line as they come and at its end, the console's
// display function every report with the last one marked done.

#include "engine/run_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/exec_page.h"

namespace {

ScanProgress Figures(int64_t rows, int64_t checks, int64_t hits, int32_t line = 1) {
  ScanProgress p;
  p.kind = 1;
  p.table = "orders";
  p.pageLine = line;
  p.rowsRead = rows;
  p.rowsTotal = 5000000000;
  p.checks = checks;
  p.hits = hits;
  return p;
}

std::string Line(const ExecutionPage& page, int32_t line) {
  return page.Text(line, 1) + "|" + page.Text(line, 2) + "|" + page.Text(line, 3) + "|" +
         page.Text(line, 4);
}

TEST(RunProgressTest, ThePageShowsTheFiguresInTheTablesLine) {
  ExecutionPage page;
  page.AddLine("Table 'a'");
  page.AddLine("Table 'orders', prepare...");
  PageProgress progress(&page);
  RunProgress& display = progress;

  display.ScanBegun(Figures(0, 0, 0));
  EXPECT_EQ(Line(page, 1), "Table 'orders', prepare...|||");
  display.ScanRead(Figures(100, 300, 7));
  EXPECT_EQ(Line(page, 1), "Table 'orders', prepare...|100|300|7");
  // Figures past 32 bits are written whole.
  display.ScanEnded(Figures(4294967296, 12884901888, 3));
  EXPECT_EQ(Line(page, 1), "Table 'orders', prepare...|4294967296|12884901888|3");
  // Other lines and lines that do not exist are left alone.
  display.ScanRead(Figures(1, 1, 1, 7));
  display.ScanRead(Figures(1, 1, 1, -1));
  EXPECT_EQ(Line(page, 0), "Table 'a'|||");
  EXPECT_EQ(page.LineCount(), 2u);

  // Without a page nothing is written anywhere.
  PageProgress none;
  none.ScanRead(Figures(1, 1, 1));
  none.SetPage(&page);
  none.ScanEnded(Figures(9, 9, 9));
  EXPECT_EQ(Line(page, 1), "Table 'orders', prepare...|9|9|9");
}

TEST(RunProgressTest, TheConsoleIsToldEveryReportAndTheLastAsDone) {
  std::vector<std::string> told;
  TableProgressFn fn = [&told](const TableProgress& p) {
    told.push_back(std::to_string(p.kind) + " " + std::string(p.table) + " " +
                   std::to_string(p.rowsRead) + "/" + std::to_string(p.rowsTotal) +
                   (p.done ? " done" : ""));
  };
  ConsoleProgress progress(&fn);
  RunProgress& display = progress;
  display.ScanBegun(Figures(0, 0, 0));
  display.ScanRead(Figures(100, 300, 7));
  display.ScanEnded(Figures(250, 750, 9));
  EXPECT_EQ(told, (std::vector<std::string>{"1 orders 0/5000000000", "1 orders 100/5000000000",
                                            "1 orders 250/5000000000 done"}));

  // No function, or an empty one: nothing is told, nothing breaks.
  ConsoleProgress none;
  none.ScanRead(Figures(1, 1, 1));
  TableProgressFn empty;
  ConsoleProgress silent(&empty);
  silent.ScanEnded(Figures(1, 1, 1));
  EXPECT_EQ(told.size(), 3u);
}

}  // namespace
