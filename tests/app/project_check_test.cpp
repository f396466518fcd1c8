// "veldra --check" on real SQLite files through the program itself: each
// misconfiguration is named on its rule's line, a clean project passes, and
// the database is byte for byte what it was. Also the unknown keys of a
// console run and the project report written from the console.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "support/temp_dir.h"

namespace {

// Talks to SQLite directly, so the set-up does not depend on the program's database code. It
// returns void because ASSERT_EQ can only be used in such functions. A failed open ends this
// helper, not the calling test.
void Sql(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* error = nullptr;
  // sqlite3_exec leaves the error pointer null on success, hence the choice of "" when it is
  // printed.
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  // The message belongs to SQLite's allocator and must be released with sqlite3_free, which
  // accepts null.
  sqlite3_free(error);
  sqlite3_close(h);
}

// Each column type serves some case: text, real, integer and date. The column "plain" has no type
// at all and holds a text in one row and a number in the other, for the case where any value is
// acceptable.
const char kCars[] =
    "create table cars (id integer primary key, name varchar(20), mpg real, cyl integer,"
    " built date, plain);"
    "insert into cars values (1, 'Ann', 20.5, 4, '2021-01-01', 'x');"
    "insert into cars values (2, 'Bob', 31.0, 6, '2022-06-30', 7);";

// `items` is written as given and not counted from `rules`, so the caller must keep the two in
// step. The Connection keys stand before the first section, and the rule sections come last.
std::string Project(const std::string& connection, const std::string& rules, int items) {
  return "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=" + connection +
         "\nConnection.owner=\n[General]\nFormat1=0\nItems=" + std::to_string(items) + "\n" +
         rules;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Every test gets its own database and its own home for settings and log. Within one test both
// stay, so several runs of the program add to the same log.
class ProjectCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("cars.db");
    Sql(db_, kCars);
  }

  // Checks a project of one rule (the body of its [Rule1] section).
  Outcome Check(const std::string& rule) {
    // The project lies in the same folder as cars.db, which is what lets it name the database by
    // the relative path "cars.db".
    const std::string path = dir_.File("p.vdp");
    // EXPECT rather than ASSERT, because this function returns a value.
    EXPECT_TRUE(WriteFile(path, Project("Database=cars.db", "[Rule1]\n" + rule, 1)));
    return Veldra({"--check", path}, home_);
  }

  TempDir home_;
  TempDir dir_;
  std::string db_;
};

TEST_F(ProjectCheckTest, EachMisconfigurationIsNamedOnItsRuleLine) {
  // 600 open parentheses are past the nesting limit of a pattern. The same text is used twice: as
  // a pattern it must be refused, as a like value it is ordinary text and must pass.
  const std::string deep(600, '(');
  struct Case {
    const char* what;
    // May contain "$DB", which the loop replaces by the path of the test's database.
    std::string rule;
    std::string line;  // expected in the output; "" for a clean rule
  };
  // Clean rules stand beside the broken ones to show that the check raises no false alarms. The
  // filter ending in "-- trailing comment" must not cut off SQL placed after it. The disabled rule
  // names a missing table and still passes. The bound 2.5 on an integer column is reported along
  // with the value it is compared as, 2.
  const std::vector<Case> cases = {
      {"clean rules of every kind",
       "table=cars\ncolumn=mpg\ncolCheck=5\nfrom=10\nto=40.5\nwhere=cyl > 2 -- trailing comment\n", ""},
      {"a clean date range", "table=cars\ncolumn=built\ncolCheck=5\nfrom=2021-01-01\nto=2022-12-31\n", ""},
      {"a clean lookup", "table=cars\ncolumn=cyl\ncolCheck=2\nvalue=select max(cyl) from cars where id = @'id'\n", ""},
      {"a clean formula", "table=cars\ncolumn=cyl\nvalue=$$(@'id' + 3)\n", ""},
      {"a value library list that reads", "table=cars\ncolumn=name\ncolCheck=11\nKnownData=3\n", ""},
      {"a lookup on the rule's own connection",
       "table=cars\ncolumn=cyl\ncolCheck=9\nvalue=select cyl from cars\nCustomConn=1\nCustomConn1.dsType=0\n"
       "CustomConn1.connectionString=Database=$DB\n", ""},
      {"an untyped column takes any value", "table=cars\ncolumn=plain\nvalue=abc\n", ""},
      {"misspelt table", "table=carz\ncolumn=mpg\ncolCheck=3\n",
       "rule 1 (carz.mpg): table 'carz' cannot be read: no such table: carz"},
      {"misspelt column", "table=cars\ncolumn=mgp\ncolCheck=3\n",
       "rule 1 (cars.mgp): column 'mgp' not found in table 'cars' (did you mean 'mpg'?)"},
      {"misspelt key", "table=cars\ncolumn=cyl\ncolCheck=3\ncolChek=5\n",
       "rule 1 (cars.cyl): unknown key 'colChek' in section [Rule1] (did you mean 'colCheck'?)"},
      {"broken filter", "table=cars\ncolumn=cyl\ncolCheck=3\nwhere=cyl >>> 2\n",
       "rule 1 (cars.cyl): the row filter failed: "},
      {"filter with a second statement", "table=cars\ncolumn=cyl\ncolCheck=3\nwhere=1=1; delete from cars\n",
       "rule 1 (cars.cyl): the row filter is refused: it holds a statement separator"},
      {"date not in the database's format", "table=cars\ncolumn=built\ncolCheck=5\nfrom=01.01.2021\nto=2022-12-31\n",
       "rule 1 (cars.built): the lower bound '01.01.2021' is not a date in the format YYYY-MM-DD"},
      {"pattern over the nesting limit", "table=cars\ncolumn=name\ncolCheck=1\nvalue=" + deep + "a\n",
       "rule 1 (cars.name): the pattern does not compile: "},
      {"a like pattern's parentheses are plain text", "table=cars\ncolumn=name\nopCode=6\nvalue=" + deep + "%\n",
       ""},
      {"fraction in an integer column", "table=cars\ncolumn=cyl\ncolCheck=5\nfrom=2.5\nto=8\n",
       "the lower bound '2.5' is not a whole number, but column 'cyl' holds integers (it compares as 2)"},
      {"text in a real column", "table=cars\ncolumn=mpg\nvalue=fast\n",
       "the value 'fast' is not a number, but column 'mpg' holds numbers"},
      {"reference to a missing column", "table=cars\ncolumn=mpg\nvalue=@'mpgg'\n",
       "the value refers to column 'mpgg', which table 'cars' does not have"},
      {"formula error", "table=cars\ncolumn=mpg\nvalue=$$((1 + 2)\n",
       "the formula of the value fails: error 80"},
      {"lookup query that fails", "table=cars\ncolumn=cyl\ncolCheck=9\nvalue=select nope from cars\n",
       "rule 1 (cars.cyl): the lookup query failed: no such column: nope"},
      {"lookup reference to a missing column",
       "table=cars\ncolumn=cyl\ncolCheck=2\nvalue=select cyl from cars where id = @'idd'\n",
       "the lookup query refers to column 'idd', which table 'cars' does not have"},
      {"lookup query that would change data", "table=cars\ncolumn=cyl\ncolCheck=9\nvalue=delete from cars returning id\n",
       "rule 1 (cars.cyl): the lookup query failed: "},
      {"lookup query of two statements", "table=cars\ncolumn=cyl\ncolCheck=9\nvalue=select 1; delete from cars\n",
       "the lookup query is refused: it holds a statement separator"},
      {"a rule's own connection that does not open",
       "table=cars\ncolumn=cyl\ncolCheck=9\nvalue=select 1\nCustomConn=1\nCustomConn1.dsType=0\n"
       "CustomConn1.connectionString=Database=/nonexistent/other.db\n",
       "rule 1 (cars.cyl): the rule's own connection cannot be opened: "},
      {"unknown well-known data", "table=cars\ncolumn=name\ncolCheck=10\nKnownData=99\n",
       "well-known data code 99 does not exist"},
      {"unknown library list", "table=cars\ncolumn=name\ncolCheck=11\nKnownData=42\n",
       "value library list 42 does not exist (0 to 11)"},
      {"unknown check type", "table=cars\ncolumn=name\ncolCheck=42\n", "check type 42 does not exist"},
      {"a disabled rule is not checked", "enabled=0\ntable=carz\ncolumn=mpg\n", ""},
  };
  // The whole file is kept and compared after every case, so a write is noticed at once and blamed
  // on the case that made it.
  std::string before = ReadFile(db_);
  // Without this, an unreadable database would give two empty strings and the comparisons would
  // pass.
  ASSERT_FALSE(before.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string rule = c.rule;
    // Only the first "$DB" is replaced, so a rule can hold it once. 3 is its length.
    if (rule.find("$DB") != std::string::npos) rule.replace(rule.find("$DB"), 3, db_);
    const Outcome run = Check(rule);
    if (c.line.empty()) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      // The complete output is compared, so a clean rule may not cause even an additional remark.
      EXPECT_EQ(run.out, "No problems found in " + dir_.File("p.vdp") + "\n") << run.err;
    } else {
      EXPECT_EQ(run.status, 2) << run.out << run.err;
      // A search is enough here, because the line goes on with the engine's message or begins with
      // the rule's name.
      EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out << run.err;
    }
    // Nothing ran against the data.
    EXPECT_EQ(ReadFile(db_), before);
  }
}

// The cluster nodes a project names: bad entries and nodes that cannot be
// reached are project problems; nodes that answer are none.
TEST_F(ProjectCheckTest, ClusterNodeProblemsAreNamed) {
  struct Case {
    const char* what;
    std::string nodes;
    std::string line;  // "" for no problem
  };
  const std::vector<Case> cases = {
      {"nodes that answer", "Connection.nodes=2\nConnection.node0=Database=cars.db\nConnection.node1=Database=cars.db\n",
       ""},
      {"a count of 0", "Connection.nodes=0\n",
       "project: Connection.nodes is 0: a cluster has at least one node; the project's cluster nodes are not used"},
      {"a missing node", "Connection.nodes=2\nConnection.node0=Database=cars.db\n",
       "project: Connection.node1 is missing (Connection.nodes is 2): that node is left out"},
      {"a node that cannot be reached", "Connection.nodes=2\nConnection.node0=Database=cars.db\nConnection.node1=Database=gone/cars.db\n",
       "project: cluster node 1 (Connection.node1, SQLite: " + dir_.File("gone/cars.db") + ") cannot be reached: "},
  };
  // The rule itself is sound, so whatever is reported comes from the node lines.
  const std::string rule = "[Rule1]\ntable=cars\ncolumn=mpg\ncolCheck=3\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = Project("Database=cars.db", rule, 1);
    // The node keys have to go in before [General]. After it they would belong to that section
    // instead of standing with the other Connection keys.
    text.insert(text.find("[General]"), c.nodes);
    const std::string path = dir_.File("p.vdp");
    ASSERT_TRUE(WriteFile(path, text));
    const Outcome run = Veldra({"--check", path}, home_);
    if (c.line.empty()) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      // Also when the nodes answer, the check must print only its closing line.
      EXPECT_EQ(run.out, "No problems found in " + path + "\n") << run.err;
    } else {
      EXPECT_EQ(run.status, 2) << run.out << run.err;
      EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out << run.err;
    }
  }
}

TEST_F(ProjectCheckTest, ProblemsOfSeveralRulesComeInRuleOrderWithTheirNumbers) {
  // [Rule2] is sound, and [Rule3] is a cleaning rule (isVeldra=1) with two problems. The mix shows
  // three things: sound rules still use up a number, the cleaning rule has a count of its own, and
  // its lines come after all verification rules although it stands before [Rule4] in the file.
  const std::string rules =
      "[Rule1]\ntable=cars\ncolumn=mgp\ncolCheck=3\n"
      "[Rule2]\ntable=cars\ncolumn=cyl\ncolCheck=3\n"
      "[Rule3]\nisVeldra=1\ntable=carz\ncolumn=cyl\ncolCheck=7\nAction=7\nActoin=5\n"
      "[Rule4]\ntable=cars\ncolumn=cyl\ncolCheck=5\nfrom=1\nto=x\n";
  const std::string path = dir_.File("p.vdp");
  ASSERT_TRUE(WriteFile(path, Project("Database=cars.db", rules, 4)));
  // The numbers in the output are not those of the sections. [Rule4] is the third verification
  // rule and so "rule 3", while the message about the key names the section [Rule3], where the
  // reader will look for it.
  const Outcome run = Veldra({"--check", path}, home_);
  EXPECT_EQ(run.status, 2);
  // Verification rules are numbered 1, 2, 3 and the cleaning rule 1, as the
  // rule lists show them.
  EXPECT_EQ(run.out,
            "rule 1 (cars.mgp): column 'mgp' not found in table 'cars' (did you mean 'mpg'?)\n"
            "rule 3 (cars.cyl): the upper bound 'x' is not a whole number, but column 'cyl' holds "
            "integers (it compares as 0)\n"
            "cleaning rule 1 (carz.cyl): unknown key 'Actoin' in section [Rule3] (did you mean "
            "'Action'?)\n"
            "cleaning rule 1 (carz.cyl): table 'carz' cannot be read: no such table: carz\n");
  // The log keeps them too.
  const std::string log = ReadFile(home_.File("state/veldra/veldra.log"));
  EXPECT_NE(log.find("rule 1 (cars.mgp): column 'mgp' not found in table 'cars'"), std::string::npos)
      << log;
}

TEST_F(ProjectCheckTest, AProjectThatCannotBeCheckedIsExitTwoWithItsCause) {
  const std::string garbage = dir_.File("notes.txt");
  ASSERT_TRUE(WriteFile(garbage, "shopping list\nmilk\n"));
  const std::string nodb = dir_.File("nodb.vdp");
  // The database file does not exist. SQLite creates missing files by default, so the check at the
  // end makes sure that opening it for --check did not.
  ASSERT_TRUE(WriteFile(nodb, Project("Database=missing.db", "", 0)));
  const std::string unknown_section = dir_.File("sect.vdp");
  // This project connects and has no rules, so the misspelt section is its only problem. It is
  // told on standard output, while the causes that prevent a check go to standard error.
  ASSERT_TRUE(WriteFile(unknown_section, Project("Database=cars.db", "[Genral]\nAuthor=me\n", 0)));
  struct Case {
    std::vector<std::string> args;
    int status;
    // An empty text means that nothing is expected of that stream: find("") returns 0, which never
    // equals npos.
    std::string out, err;  // expected within standard output / error
  } cases[] = {
      {{"--check", dir_.File("missing.vdp")}, 2, "", "project file not found: "},
      {{"--check"}, 2, "", "--check needs a project file"},
      {{"--check", garbage}, 2, "", "not a project file"},
      {{"--check", nodb}, 2, "", "cannot connect to the database"},
      {{"--check", unknown_section}, 2, "project: unknown section [Genral] (did you mean 'General'?)", ""},
  };
  for (const Case& c : cases) {
    // The last argument names the case. For the call without a file that is "--check" itself.
    SCOPED_TRACE(c.args.back());
    const Outcome run = Veldra(c.args, home_);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  // A missing database is never created by the check.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing.db")));
}

TEST_F(ProjectCheckTest, AConsoleRunNamesUnknownKeysOnceOnStandardErrorAndInTheLog) {
  const std::string path = dir_.File("p.vdp");
  // Two misspelt keys in one section: each needs its own line and its own suggestion.
  ASSERT_TRUE(WriteFile(path, Project("Database=cars.db",
                                      "[Rule1]\ntable=cars\ncolumn=cyl\ncolChek=3\nlevl=2\n", 1)));
  // The exit status is left unchecked, because the test is only about the messages.
  const Outcome run = Veldra({"-c", "-v", path}, home_);
  // Counting instead of searching is the point: a key named a second time during the same run
  // would fail here.
  EXPECT_EQ(Count(run.err, "unknown key 'colChek' in section [Rule1] (did you mean 'colCheck'?)"), 1u)
      << run.err;
  EXPECT_EQ(Count(run.err, "unknown key 'levl' in section [Rule1] (did you mean 'level'?)"), 1u)
      << run.err;
  const std::string log = ReadFile(home_.File("state/veldra/veldra.log"));
  EXPECT_NE(log.find("unknown key 'colChek'"), std::string::npos) << log;

  // A project of known keys only says nothing.
  ASSERT_TRUE(WriteFile(path, Project("Database=cars.db",
                                      "[Rule1]\ntable=cars\ncolumn=cyl\ncolCheck=3\nnKeys=1\nKey0=id\n", 1)));
  // The run's summary line also goes to standard error, so ErrorLines removes it first. What
  // remains must be empty.
  EXPECT_EQ(ErrorLines(Veldra({"-c", "-v", path}, home_).err), "");
}

TEST_F(ProjectCheckTest, TheConsoleWritesTheProjectReportWithTheRules) {
  const std::string path = dir_.File("p.vdp");
  // One verification rule and one cleaning rule, so each list of the report has one item. The note
  // holds angle brackets, which would be read as a tag if they went into the HTML unescaped.
  ASSERT_TRUE(WriteFile(path, Project("Database=cars.db",
                                      "[Rule1]\ntable=cars\ncolumn=cyl\ncolCheck=5\nfrom=2\nto=8\n"
                                      "note=cylinders <sane>\n"
                                      "[Rule2]\nisVeldra=1\ntable=cars\ncolumn=name\ncolCheck=7\nAction=7\n",
                                      2)));
  // The name contains a space, so it must reach the program as a single argument.
  const std::string report = dir_.File("project report.html");
  const Outcome run = Veldra({"-c", "--project-report", report, path}, home_);
  EXPECT_EQ(run.status, 0) << run.err;
  // Writing the report gives no summary line, so standard error must be completely empty, without
  // the help of ErrorLines.
  EXPECT_EQ(run.err, "");
  const std::string html = ReadFile(report);
  EXPECT_NE(html.find("Verification Rules, 1 item"), std::string::npos) << html;
  EXPECT_NE(html.find("Cleaning Rules, 1 item"), std::string::npos) << html;
  EXPECT_NE(html.find("cylinders &lt;sane&gt;"), std::string::npos) << html;
  EXPECT_NE(html.find("cars"), std::string::npos) << html;

  // A report into a folder that does not exist is an error of the job.
  const std::string nowhere = dir_.File("no such folder/report.html");
  // The same project is used again, so the missing folder is the only reason for the failure.
  const Outcome failed = Veldra({"-c", "--project-report", nowhere, path}, home_);
  EXPECT_EQ(failed.status, 2) << failed.out;
  EXPECT_NE(failed.out.find("Result code is 2"), std::string::npos) << failed.out;
  // The message must come exactly once and name the path as it was given.
  EXPECT_EQ(Count(failed.err, "the project report could not be created: " + nowhere), 1u) << failed.err;
}

}  // namespace
