// What a person at the console sees of a run: on a terminal the progress
// line of each table, rewritten in place; the summary line of each run on
// standard error; and --quiet, which leaves only the failures. Through
// bin/veldra itself, under a real pseudo-terminal or in a pipe, on real
// SQLite files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "support/temp_dir.h"

namespace {

void Sql(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

// cars.db with 1,200 rows (mpg 0..99 repeated) and a project over it: a
// cleaning rule that sets mpg 0 to 1 and verification rules that find
// mpg < 10 and read a column that is not there.
struct Console {
  TempDir home, dir;
  std::string project = dir.File("p.vdp");
  Console() {
    Sql(dir.File("cars.db"),
        "create table cars (id integer primary key, mpg integer);"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1200)"
        " insert into cars select i, i % 100 from n;");
    std::filesystem::create_directories(dir.File("out"));
    WriteFile(project,
              "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=cars.db\n"
              "Connection.owner=\n[General]\nFormat1=0\nFormat2=0\n"
              "VerifyReport=out/verify.html\nClearReport=out/clean.html\nItems=3\n"
              "[Rule1]\nisVeldra=1\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=0\nopCode=0\nvalue=0\n"
              "Action=0\nActParams=1\n"
              "[Rule2]\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=0\nopCode=4\nvalue=10\n"
              "[Rule3]\ntable=cars\ncolumn=mgp\nlevel=2\ncolCheck=3\n");
  }
};

TEST(ConsoleLinesTest, EachRunEndsWithItsSummaryLineInAPipe) {
  Console c;
  const Outcome run = Veldra({"-c", "-r", "-v", c.project}, c.home);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(ErrorLines(run.err),
            "veldra: verification: column 'mgp' not found in table 'cars' (rule 2)\n");
  const std::string cleaning =
      "cleaning: 1 rule, 1,200 rows, 12 changes in 1 rule, 12 statements: 12 executed, 0 refused, "
      "0 errors, ";
  const std::string verification =
      "verification: 2 rules, 1,200 rows, 120 wrong values in 1 rule, 1 error, ";
  const size_t at = run.err.find(cleaning);
  ASSERT_EQ(at, 0u) << run.err;
  EXPECT_NE(run.err.find(" s; report " + c.dir.File("out/clean.html") + "\n"), std::string::npos)
      << run.err;
  // The verification's failure, then its summary.
  const size_t failure = run.err.find("veldra: verification: ");
  const size_t summary = run.err.find(verification);
  ASSERT_NE(summary, std::string::npos) << run.err;
  EXPECT_LT(failure, summary);
  EXPECT_NE(run.err.find(" s; report " + c.dir.File("out/verify.html") + "\n", summary),
            std::string::npos)
      << run.err;
  // Not a terminal: no progress, so no carriage return and no escape.
  EXPECT_EQ(run.err.find('\r'), std::string::npos);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

TEST(ConsoleLinesTest, QuietLeavesOnlyTheFailures) {
  Console c;
  const Outcome run = Veldra({"-c", "--quiet", "-r", "-v", c.project}, c.home);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldra: verification: column 'mgp' not found in table 'cars' (rule 2)\n");
  EXPECT_NE(run.out.find("Result code is 2"), std::string::npos);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ConsoleLinesTest, OnATerminalEachTableHasAProgressLineUpdatedInPlace) {
  Console c;
  const Outcome run = VeldraOnTerminal({"-c", "-r", "-v", c.project}, c.home);
  EXPECT_EQ(run.status, 2) << run.out;
  const std::string& screen = run.out;
  // Each scan's line starts drawn at its first row and is redrawn over
  // itself ("\r", cleared to its end) until its last, which ends it.
  for (const char* kind : {"cleaning", "verification"}) {
    SCOPED_TRACE(kind);
    const std::string lead = std::string("\r") + kind + ": cars, ";
    const size_t first = screen.find(lead + "0 of 1,200 rows\x1b[K");
    ASSERT_NE(first, std::string::npos) << screen;
    const size_t last = screen.find(lead + "1,200 of 1,200 rows", first);
    ASSERT_NE(last, std::string::npos) << screen;
    const size_t end = screen.find(", done\x1b[K\r\n", last);
    ASSERT_NE(end, std::string::npos) << screen;
    // Nothing but redrawings of this line between its first and last.
    EXPECT_EQ(screen.substr(first, last - first).find('\n'), std::string::npos) << screen;
    EXPECT_GE(Count(screen.substr(first, end - first), lead), 2u);
  }
  // The progress line is ended before the failures and the summary.
  EXPECT_NE(screen.find("done\x1b[K\r\nveldra: verification: column 'mgp' not found in table "
                        "'cars' (rule 2)\r\nverification: 2 rules, 1,200 rows, 120 wrong values"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\r\ncleaning: 1 rule, 1,200 rows, 12 changes in 1 rule"), std::string::npos)
      << screen;
}

TEST(ConsoleLinesTest, QuietOnATerminalShowsNoProgress) {
  Console c;
  const Outcome run = VeldraOnTerminal({"-c", "--quiet", "-r", "-v", c.project}, c.home);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out.find("cars, "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("cleaning: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("veldra: verification: column 'mgp' not found"), std::string::npos)
      << run.out;
}

}  // namespace
