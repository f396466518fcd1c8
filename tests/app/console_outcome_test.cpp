// The console run as a scheduled job judges it: the exit status and the
// messages on standard error of runs that fail, find wrong rows or have
// statements refused, on real SQLite files through bin/veldra itself.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "support/temp_dir.h"

namespace {

// Runs the console program on a small throwaway SQLite database and checks the exit status, the
// messages, the reports and the rows left behind. Job builds the database from this script and
// writes the project file for a run, while Project supplies the settings around the rules under
// test. Cases in a loop get a Job each, so one run's changes cannot reach the next. The expected
// results hang on these three rows: the name limit of 7 decides which update is refused, and the
// mpg values 40, 25 and 35 decide which rows are wrong.
const char kCars[] =
    "create table cars (id integer primary key, name varchar(20) check (length(name) <= 7),"
    " mpg integer, bought date);"
    "insert into cars values (1, 'Civic', 40, '2020-05-01');"
    "insert into cars values (2, 'Beetle', 25, '2021-03-01');"
    "insert into cars values (3, 'Mini', 35, '2019-01-01');"
    // A view that is there but fails on its first row: no name is JSON.
    "create view bad_cars as select id, json(name) as mpg from cars;";

// A project over cars.db beside it, its reports in out/ (HTML).
std::string Project(const std::string& rules, int items, const std::string& reports = "out") {
  // The database and report paths are relative, and the tests expect them beside the project file.
  // `items` has to match the number of rule sections in `rules`.
  return "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=cars.db\n"
         "Connection.owner=\n[General]\nFormat1=0\nFormat2=0\n"
         "VerifyReport=" + reports + "/verify.html\nClearReport=" + reports + "/clean.html\nItems=" +
         std::to_string(items) + "\n" + rules;
}

// One isolated run environment: `home` holds the program's settings and log, `dir` the project,
// database and reports. `dir` must stay declared before `db`, because members are initialised in
// that order and `db` takes its path from it. Only "out" is created here, so a project naming
// another report folder points at one that does not exist.
struct Job {
  TempDir home, dir;
  std::string db;
  Job() : db(dir.File("cars.db")) {
    Sql(db, kCars);
    std::filesystem::create_directories(dir.File("out"));
  }
  // Writes the project anew and appends its path as the last argument, so callers pass only the
  // switches. The write is checked with EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  Outcome Run(const std::string& project, std::vector<std::string> args) {
    EXPECT_TRUE(WriteFile(dir.File("p.vdp"), project));
    args.push_back(dir.File("p.vdp"));
    return Veldra(args, home);
  }
};

TEST(ConsoleOutcomeTest, EachMisconfigurationFailsWithAMessageNamingItsCause) {
  struct Case {
    const char* name;
    std::string project;
    const char* message;  // on standard error and in the log
  };
  // A rule that can run: mpg must be at least 30, which only the row with 25 breaks.
  const std::string good = "[Rule1]\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=0\nopCode=4\nvalue=30\n";
  // In the misspelt table case two rules share the bad table and must be gathered into one
  // message, "(rules 1, 2)". The third is `good` renumbered: substr(7) drops the seven characters
  // of "[Rule1]" and the new heading goes in front.
  const Case cases[] = {
      {"missing database file",
       "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=carz.db\n"
       "[General]\nItems=1\n" + good,
       "veldra: verification: cannot connect to the database: Database file not found: "},
      {"misspelt table",
       Project("[Rule1]\ntable=carz\ncolumn=mpg\nlevel=2\ncolCheck=3\n"
               "[Rule2]\ntable=carz\ncolumn=name\nlevel=2\ncolCheck=3\n" + good.substr(7).insert(0, "[Rule3]\n"),
               3),
       "veldra: verification: table 'carz' not found (rules 1, 2): no such table: carz"},
      {"table that is there but cannot be read",
       Project("[Rule1]\ntable=bad_cars\ncolumn=mpg\nlevel=2\ncolCheck=3\n", 1),
       "veldra: verification: table 'bad_cars' could not be read (rule 1): malformed JSON"},
      {"misspelt column", Project("[Rule1]\ntable=cars\ncolumn=mgp\nlevel=2\ncolCheck=3\n", 1),
       "veldra: verification: column 'mgp' not found in table 'cars' (rule 1)"},
      {"broken row filter",
       Project("[Rule1]\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=3\nwhere=mpg >> \n", 1),
       "veldra: verification: rule 1: the row filter failed: "},
      {"row filter with a second statement",
       Project("[Rule1]\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=3\nwhere=1=1; delete from cars\n", 1),
       "veldra: verification: rule 1: the row filter was refused"},
      {"formula error",
       Project("[Rule1]\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=0\nopCode=4\nvalue=$$((1+2)\n", 1),
       "veldra: verification: rule 1: formula error 80: "},
      {"lookup query failed",
       Project("[Rule1]\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=2\nopCode=0\n"
               "value=select max(mpg) from trucks\n", 1),
       "veldra: verification: rule 1: the lookup query failed: select max(mpg) from trucks: "},
      {"date not in the session's format",
       Project("[Rule1]\ntable=cars\ncolumn=bought\nlevel=2\ncolCheck=0\nopCode=3\nvalue=01.01.2021\n", 1),
       "veldra: verification: rule 1: a compared value is not a date in the session's date format: "
       "'01.01.2021' (the date format is 'YYYY-MM-DD')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job;
    const Outcome run = job.Run(c.project, {"-c", "-v"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("Result code is 2"), std::string::npos) << run.out;
    // rfind with position 0 matches only at the start, so the cause must be the first thing on
    // standard error. The messages ending in a colon leave the detail after it open.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    // Once: one line on standard error besides the run's summary line.
    const std::string errors = ErrorLines(run.err);
    // The first newline is also the last character, so the cause takes up a single line.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << run.err;
    // The summary line starts with the bare task name, without the "veldra: " prefix of the error
    // lines.
    EXPECT_NE(run.err.find("\nverification: "), std::string::npos) << run.err;
    const std::string log = ReadFile(job.home.File("state/veldra/veldra.log"));
    // The log carries the same message without the program's name, so that prefix is cut off
    // before the search.
    EXPECT_NE(log.find(std::string(c.message).substr(std::string("veldra: ").size())),
              std::string::npos)
        << log;
  }
}

// Rule 1 names a column that does not exist and rule 2 is sound. The failure must not stop rule 2,
// yet it still decides the exit status.
TEST(ConsoleOutcomeTest, AnHtmlReportListsTheRulesThatCouldNotRun) {
  Job job;
  const Outcome run = job.Run(
      Project("[Rule1]\ntable=cars\ncolumn=mgp\nlevel=2\ncolCheck=3\n"
              "[Rule2]\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=0\nopCode=4\nvalue=30\n", 2),
      {"-c", "-v"});
  EXPECT_EQ(run.status, 2);
  const std::string report = ReadFile(job.dir.File("out/verify.html"));
  EXPECT_NE(report.find("Rules that could not run"), std::string::npos) << report;
  // The apostrophes of the message appear as &#39; because the report escapes its text for HTML.
  EXPECT_NE(report.find("<li>rule 1 on cars.mgp: column &#39;mgp&#39; not found in table &#39;cars&#39;</li>"),
            std::string::npos)
      << report;
  // The rule that could run reported its wrong row.
  EXPECT_NE(report.find("<td>25</td>"), std::string::npos);
}

TEST(ConsoleOutcomeTest, WrongRowsFailTheJobOnlyWhenAskedTo) {
  struct Case {
    const char* value;  // mpg must be >= this
    std::vector<std::string> args;
    int status;
  };
  // With the limit at 30 the row with 25 is wrong, which gives status 1 only with --fail-on-hits.
  // With the limit at 20 no row is wrong, so the same option leaves the status at 0.
  const Case cases[] = {
      {"30", {"-c", "-v"}, 0},
      {"30", {"-c", "-v", "--fail-on-hits"}, 1},
      {"20", {"-c", "-v", "--fail-on-hits"}, 0},
  };
  for (const Case& c : cases) {
    // Only the cases with a third argument carry the option, so the size tells them apart in the
    // trace.
    SCOPED_TRACE(std::string(c.value) + (c.args.size() > 2 ? " --fail-on-hits" : ""));
    Job job;
    const Outcome run = job.Run(
        Project(std::string("[Rule1]\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=0\nopCode=4\nvalue=") +
                    c.value + "\n", 1),
        c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.out.find("Result code is " + std::to_string(c.status)), std::string::npos);
    // Wrong rows are a finding and not an error: even the run that ends with status 1 prints no
    // error line.
    EXPECT_EQ(ErrorLines(run.err), "");
  }
}

// Cleaning: Rule1 lengthens every name (refused by the table's check for
// "Beetle" only), Rule2 sets every mpg to 50.
const char kCleaning[] =
    "[Rule1]\nisVeldra=1\ntable=cars\ncolumn=name\nlevel=2\ncolCheck=7\nAction=0\n"
    "ActParams=%VALUE%XY\n"
    "[Rule2]\nisVeldra=1\ntable=cars\ncolumn=mpg\nlevel=2\ncolCheck=7\nAction=0\nActParams=50\n";

// Without all-or-nothing a refused statement is skipped and the rest stay written. "BeetleXY" has
// 8 characters and breaks the limit of 7, while "CivicXY" with 7 and "MiniXY" with 6 fit.
TEST(ConsoleOutcomeTest, ARefusedStatementFailsTheJobAndItsRecordIsMarked) {
  Job job;
  const Outcome run = job.Run(Project(kCleaning, 2), {"-c", "-r"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("veldra: cleaning: 1 statement was refused, the first: "), std::string::npos)
      << run.err;
  // The others ran.
  EXPECT_EQ(Sql(job.db, "select group_concat(name, ',') from cars"), "CivicXY,Beetle,MiniXY");
  // All three rows, Beetle's included: the refusal of its name does not keep the second rule from
  // updating its mpg.
  EXPECT_EQ(Sql(job.db, "select count(*) from cars where mpg = 50"), "3");
  const std::string report = ReadFile(job.dir.File("out/clean.html"));
  // Two rules over three rows make six statements, one of them refused.
  EXPECT_NE(report.find("Statements: 5 executed, 1 refused"), std::string::npos) << report;
  EXPECT_NE(report.find("Not changed, the statement was refused (CHECK constraint failed"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("<td>CivicXY</td>"), std::string::npos) << report;
}

TEST(ConsoleOutcomeTest, ATabSeparatedCleaningReportMarksTheRefusedRecordInItsLine) {
  Job job;
  std::string project = Project(kCleaning, 2);
  // Format2 sets the cleaning report's format, here tab-separated text. The file name stays
  // clean.html, since the project names it separately.
  project.replace(project.find("Format2=0"), 9, "Format2=2");
  const Outcome run = job.Run(project, {"-c", "-r"});
  EXPECT_EQ(run.status, 2);
  const std::string report = ReadFile(job.dir.File("out/clean.html"));
  // The lines keep their shape: a header, one line per record, nothing else.
  EXPECT_EQ(report.rfind("Row\tKey: id\tOld Value\tNew Value\tApplied Rule\r\n", 0), 0u) << report;
  // The refusal stands in the New Value column, right after the old value, so the record keeps its
  // place in the table.
  EXPECT_NE(report.find("\tBeetle\tNot changed, the statement was refused (CHECK constraint failed"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\tCivic\tCivicXY\t"), std::string::npos) << report;
  // The statement totals of the HTML report would be a line that is no record, so they must be
  // absent here.
  EXPECT_EQ(report.find("Statements:"), std::string::npos) << report;
}

// The option and the setting must have the same effect: the one refused name also undoes the five
// statements that would otherwise stay.
TEST(ConsoleOutcomeTest, AllOrNothingRollsBackTheWholeExecution) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string settings;
  };
  const Case cases[] = {
      {"the option", {"-c", "-r", "--all-or-nothing"}, ""},
      {"the setting", {"-c", "-r"}, "[Settings]\nAllOrNothing=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job;
    // The settings file has to be in place before the run starts. The option's case writes none,
    // so there the switch alone turns the behaviour on.
    if (!c.settings.empty()) {
      std::filesystem::create_directories(job.home.File("config/veldra"));
      ASSERT_TRUE(WriteFile(job.home.File("config/veldra/veldra.ini"), c.settings));
    }
    const Outcome run = job.Run(Project(kCleaning, 2), c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the execution was rolled back: nothing was changed"), std::string::npos)
        << run.err;
    // Civic and Mini are back to their old names although their own updates fit the limit.
    EXPECT_EQ(Sql(job.db, "select group_concat(name, ',') from cars"), "Civic,Beetle,Mini");
    EXPECT_EQ(Sql(job.db, "select count(*) from cars where mpg = 50"), "0");
    const std::string report = ReadFile(job.dir.File("out/clean.html"));
    EXPECT_NE(report.find("Rolled back: nothing was changed"), std::string::npos) << report;
    // The report still lists the new values, so its column heading has to say that they were not
    // written.
    EXPECT_NE(report.find("New Value (not written)"), std::string::npos);
  }
}

// The report must be writable before any statement runs, otherwise rows would change without a
// record of it.
TEST(ConsoleOutcomeTest, NoCleaningReportMeansNoExecution) {
  Job job;
  const Outcome run = job.Run(Project(kCleaning, 2, "missing folder"), {"-c", "-r"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("veldra: cleaning: the report cannot be written: " +
                         job.dir.File("missing folder/clean.html")),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("nothing was executed"), std::string::npos) << run.err;
  // Both rules are checked in the database itself, not only through the message: no name was
  // lengthened and no mpg set to 50.
  EXPECT_EQ(Sql(job.db, "select group_concat(name, ',') from cars"), "Civic,Beetle,Mini");
  EXPECT_EQ(Sql(job.db, "select count(*) from cars where mpg = 50"), "0");
}

TEST(ConsoleOutcomeTest, AFileThatIsNoProjectRunsNothing) {
  Job job;
  // The length of 16 is given because the bytes contain NULs: built from the literal alone, the
  // string would end after the first 8.
  const Outcome run = job.Run(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {"-c", "-r"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("veldra: not a project file: " + job.dir.File("p.vdp")), std::string::npos)
      << run.err;
}

}  // namespace
