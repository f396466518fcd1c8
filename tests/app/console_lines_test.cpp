// What a person at the console sees of a run: the summary line of each run
// on standard error, and --quiet, which leaves only the failures. Through
// bin/veldra itself on real SQLite files.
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

}  // namespace
