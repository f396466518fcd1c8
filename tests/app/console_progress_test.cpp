// The text of a table's progress line.
#include "app/console_progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleProgressTest, TheLineSaysTheRowsTheRateAndTheTimeLeft) {
  const struct {
    int32_t kind;
    int64_t read, total;
    bool done;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 0, 99000, false, 0, "verification: cars, 0 of 99,000 rows"},
      {0, 45000, 99000, false, 0.5, "verification: cars, 45,000 of 99,000 rows, 90,000 rows/s, 1 s left"},
      {1, 1000, 1000000, false, 1, "cleaning: cars, 1,000 of 1,000,000 rows, 1,000 rows/s, 16 min 39 s left"},
      {1, 10, 1000000, false, 1, "cleaning: cars, 10 of 1,000,000 rows, 10 rows/s, 27 h 46 min left"},
      {0, 99000, 99000, true, 2, "verification: cars, 99,000 of 99,000 rows, 49,500 rows/s, done"},
      // More rows than the count or the database's estimate said (rows added
      // meanwhile, a stale estimate): the total is dropped, no time left.
      {0, 120, 100, false, 1, "verification: cars, 120 rows, 120 rows/s"},
      {0, 120, 100, true, 1, "verification: cars, 120 rows, 120 rows/s, done"},
      {0, 1, 0, false, 0, "verification: cars, 1 row"},
      {0, 0, 0, true, 0, "verification: cars, 0 rows, done"},
  };
  for (const auto& c : cases) {
    TableProgress p;
    p.kind = c.kind;
    p.table = "cars";
    p.rowsRead = c.read;
    p.rowsTotal = c.total;
    p.done = c.done;
    EXPECT_EQ(ConsoleProgressLine::LineText(p, c.seconds), c.text);
  }
}

}  // namespace
