// The summary files of a console run (--summary FILE.json, --junit
// FILE.xml) written by bin/veldra on real SQLite files and read back with
// real parsers: they hold what the report holds, stay valid for hostile
// database values, and are written when the run fails too.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "app/summary_files_support.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Runs a whole semicolon-separated script on the SQLite file, which sqlite3_open creates when it
// is not there yet. ASSERT_EQ returns from this helper only, so after a failed open the calling
// test goes on and fails at its own checks. A null error is fine for sqlite3_free, so success
// needs no branch.
void Sql(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(h);
}

// Values that break markup, XML 1.0's character set or UTF-8, and one that
// passes: every other row is wrong for "name = 'ok'".
const char kHostile[] =
    "create table names (id integer primary key, name text);"
    "insert into names values (1, 'a<b');"
    "insert into names values (2, 'x&y');"
    "insert into names values (3, ']]>');"
    "insert into names values (4, 'n' || char(0) || 'ul');"
    "insert into names values (5, cast(x'ff3c2f' as text));"
    "insert into names values (6, 'q\"''' || char(1));"
    "insert into names values (7, 'ok');";

// Against the rows of kHostile, rule 1 finds every name but 'ok' wrong, six of seven, and rule 2
// finds ids 3 to 7 wrong, five of seven. The tests state these counts as literals, so a change to
// the rows or the rules means changing them too.
const char kHostileRules[] =
    "[Rule1]\ntable=names\ncolumn=name\nlevel=2\ncolCheck=0\nopCode=0\nvalue=ok\nnote=name is ok\n"
    "[Rule2]\ntable=names\ncolumn=id\nlevel=2\ncolCheck=0\nopCode=5\nvalue=2\nnote=id at most 2\n";

// Builds the text of a project file around the given rule sections. The item count is written as
// passed and not derived from the sections. The database and report are given as relative paths,
// and the tests create and read those files in the folder that holds p.vdp.
std::string Project(const std::string& database, const std::string& rules, int items,
                    const std::string& report = "out/verify.txt") {
  return "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=" +
         database + "\nConnection.owner=\n[General]\nFormat1=2\nFormat2=0\nVerifyReport=" +
         report + "\nClearReport=out/clean.html\nItems=" + std::to_string(items) + "\n" + rules;
}

// Gives each run its own home and working folder, so no test can read a summary left by another.
// The out folder is made beforehand because a summary in a folder that does not exist cannot be
// written, as the last test shows.
struct Job {
  TempDir home, dir;
  Job() { std::filesystem::create_directories(dir.File("out")); }
  // Writes the project, then starts the program with the caller's switches first, the two summary
  // options next and the project path last. The arguments are taken by value because they are
  // extended here. The write is checked with EXPECT_TRUE since a gtest ASSERT cannot be used in a
  // function that returns a value.
  Outcome Run(const std::string& project, std::vector<std::string> args) {
    EXPECT_TRUE(WriteFile(dir.File("p.vdp"), project));
    args.insert(args.end(), {"--summary", dir.File("out/summary.json"), "--junit",
                             dir.File("out/junit.xml"), dir.File("p.vdp")});
    return Veldra(args, home);
  }
};

// The records of a tab-separated report per applied rule (its 4th field).
int Records(const std::string& report, const std::string& rule) {
  int n = 0;
  size_t line = report.find("\r\n");  // after the header
  // At the top of the loop line stands on the CRLF that ends the previous line, so a record begins
  // two characters later. The size test stops at the CRLF that ends the report, so no empty record
  // is looked at. If the last record has no CRLF, find gives npos, substr cuts at the end of the
  // text and the loop ends.
  while (line != std::string::npos && line + 2 < report.size()) {
    const size_t begin = line + 2;
    line = report.find("\r\n", begin);
    const std::string record = report.substr(begin, line - begin);
    // Compares the end of the record with the rule. The length test comes first because the
    // unsigned subtraction would wrap for a record shorter than the rule.
    if (record.size() >= rule.size() &&
        record.compare(record.size() - rule.size(), rule.size(), rule) == 0)
      ++n;
  }
  return n;
}

// Runs two rules over the seven hostile rows and compares three outputs of the same run: the JSON
// summary, the text report and the JUnit file. Wrong rows alone leave the exit status at 0.
TEST(ConsoleSummaryTest, HostileValuesKeepBothFilesValidAndTheCountsAreTheReports) {
  Job job;
  Sql(job.dir.File("names.db"), kHostile);
  const Outcome run = job.Run(Project("names.db", kHostileRules, 2), {"-c", "-v"});
  ASSERT_EQ(run.status, 0) << run.err;

  const json s = ParseJsonFile(job.dir.File("out/summary.json"));
  ASSERT_TRUE(s.is_object()) << s;
  EXPECT_EQ(s["result"], 0);
  EXPECT_EQ(s["project"], job.dir.File("p.vdp"));
  // With position 0, rfind can match only at the start, so a result of 0 means "begins with". The
  // other prefix checks here use the same form.
  EXPECT_EQ(s["connection"].get<std::string>().rfind("SQLite: ", 0), 0u) << s["connection"];
  EXPECT_EQ(s["started"].get<std::string>().size(), 20u) << s["started"];  // 2026-12-18T20:15:59Z
  ASSERT_EQ(s["runs"].size(), 1u);
  const json& verification = s["runs"][0];
  EXPECT_EQ(verification["kind"], "verification");
  ASSERT_EQ(verification["rules"].size(), 2u);
  const json& names = verification["rules"][0];
  EXPECT_EQ(names["number"], 1);
  EXPECT_EQ(names["table"], "names");
  EXPECT_EQ(names["column"], "name");
  EXPECT_EQ(names["description"], "name is ok");
  EXPECT_EQ(names["status"], "ok");
  EXPECT_EQ(names["rowsChecked"], 7);
  EXPECT_EQ(names["wrongRows"], 6);
  // The first five as read; the bad byte became U+FFFD, the NUL stayed a
  // character of the JSON string.
  const std::vector<std::string> first = names["firstWrongValues"];
  // The sixth wrong value, the one with the quotes and char(1), counts in wrongRows but is not
  // listed, as the list ends at five. The explicit length 4 keeps the NUL, where a plain C string
  // would stop after "n". Bytes ff 3c 2f come back as U+FFFD followed by "</".
  EXPECT_EQ(first, (std::vector<std::string>{"a<b", "x&y", "]]>", std::string("n\0ul", 4),
                                            "\xEF\xBF\xBD</"}));
  EXPECT_EQ(verification["rules"][1]["wrongRows"], 5);
  // Wrong rows are added up per rule, 6 + 5 = 11, while the rows read count the table's rows once,
  // 7. The total can therefore exceed the rows read: ids 3 to 6 are wrong for both rules.
  EXPECT_EQ(verification["totals"]["wrongRows"], 11);
  EXPECT_EQ(verification["totals"]["rowsRead"], 7);
  EXPECT_EQ(verification["totals"]["rulesWithHits"], 2);
  EXPECT_EQ(verification["report"]["written"], true);

  // The report's records per rule are the summary's wrong rows.
  const std::string report = ReadFile(job.dir.File("out/verify.txt"));
  // The leading tab ties the match to the start of the last field, so a longer description that
  // merely ends in the same words is not counted.
  EXPECT_EQ(Records(report, "\tname is ok"), 6) << report;
  EXPECT_EQ(Records(report, "\tid at most 2"), 5) << report;

  const JUnitFile x = ParseJUnitFile(job.dir.File("out/junit.xml"));
  ASSERT_TRUE(x.wellFormed) << x.parseError << ReadFile(job.dir.File("out/junit.xml"));
  EXPECT_EQ(x.tests, 3);  // two rules and the job
  EXPECT_EQ(x.failures, 2);
  EXPECT_EQ(x.errors, 0);
  ASSERT_EQ(x.cases.size(), 3u);
  EXPECT_EQ(x.cases[0].suite, "verification.names");
  EXPECT_EQ(x.cases[0].name, "rule 1 (name): name is ok");
  // XML 1.0 has no way to write a NUL, not even as a character reference, so here it appears as
  // U+FFFD, while the JSON above keeps it.
  EXPECT_EQ(x.cases[0].failure,
            "6 wrong rows; first values: 'a<b', 'x&y', ']]>', 'n\xEF\xBF\xBDul', '\xEF\xBF\xBD</'");
  EXPECT_EQ(x.cases[1].failure.rfind("5 wrong rows; first values: '3', '4', '5', '6', '7'", 0), 0u)
      << x.cases[1].failure;
  EXPECT_EQ(x.cases[2].suite, "veldra");
  EXPECT_EQ(x.cases[2].error, "");
}

// Stops the run at three depths: before a project is read, at the connection, and at a rule's
// table. Each must end with status 2 and still leave both files readable and telling the reason.
TEST(ConsoleSummaryTest, AFailingRunStillWritesBothFiles) {
  struct Case {
    const char* name;
    std::string database;  // "" for a project file that does not exist
    std::string rules;
    const char* jsonMessage;  // among the JSON's messages
    int runs;                 // runs in the JSON
    const char* ruleError;    // the first rule's <error>, "" when no rule ran
  };
  const Case cases[] = {
      {"missing project file", "", "", "veldra: project file not found: ", 0, ""},
      {"missing database file", "nothing.db", kHostileRules,
       "veldra: verification: cannot connect to the database: ", 1,
       "cannot connect to the database: "},
      {"misspelt table", "names.db",
       "[Rule1]\ntable=namez\ncolumn=name\nlevel=2\ncolCheck=3\n",
       "veldra: verification: table 'namez' not found (rule 1)", 1, "table 'namez' not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job;
    Sql(job.dir.File("names.db"), kHostile);
    Outcome run;
    // Job::Run would write p.vdp and pass it, so the missing project needs a direct call with
    // none.vdp, a file that is never created.
    if (c.database.empty()) {
      run = Veldra({"-c", "-v", "--summary", job.dir.File("out/summary.json"), "--junit",
                    job.dir.File("out/junit.xml"), job.dir.File("none.vdp")},
                   job.home);
    } else {
      run = job.Run(Project(c.database, c.rules, 2), {"-c", "-v"});
    }
    EXPECT_EQ(run.status, 2) << run.err;

    const json s = ParseJsonFile(job.dir.File("out/summary.json"));
    ASSERT_TRUE(s.is_object()) << s;
    EXPECT_EQ(s["result"], 2);
    EXPECT_EQ(s["project"], job.dir.File(c.database.empty() ? "none.vdp" : "p.vdp"));
    EXPECT_EQ(s["runs"].size(), static_cast<size_t>(c.runs));
    bool told = false;
    // One message with the expected beginning is enough. The messages may hold others, and their
    // order does not matter.
    for (const json& m : s["messages"]) told = told || m.get<std::string>().rfind(c.jsonMessage, 0) == 0;
    EXPECT_TRUE(told) << s["messages"];

    const JUnitFile x = ParseJUnitFile(job.dir.File("out/junit.xml"));
    ASSERT_TRUE(x.wellFormed) << x.parseError;
    ASSERT_FALSE(x.cases.empty());
    // The job's own case comes last, after those of the rules, and is there even when no rule ran.
    EXPECT_NE(x.cases.back().error.find("result code 2"), std::string::npos) << x.cases.back().error;
    // Without this guard the missing-project case would index the empty runs array of a const
    // json, which nlohmann leaves undefined.
    if (*c.ruleError != '\0') {
      EXPECT_EQ(x.cases[0].error.rfind(c.ruleError, 0), 0u) << x.cases[0].error;
      EXPECT_EQ(s["runs"][0]["rules"][0]["status"], "failed");
    }
  }
}

// The action appends XY to each name and the table allows seven characters. CivicXY has 7 and
// MiniXY 6, so both pass, while BeetleXY has 8 and is refused. That gives three statements made,
// two executed and one refused, with no rollback reported.
TEST(ConsoleSummaryTest, CleaningTellsItsStatementsAndTheFirstRefusal) {
  Job job;
  Sql(job.dir.File("cars.db"),
      "create table cars (id integer primary key, name varchar(20) check (length(name) <= 7));"
      "insert into cars values (1, 'Civic'), (2, 'Beetle'), (3, 'Mini');");
  // Lengthens every name; the table refuses "BeetleXY" only.
  const Outcome run = job.Run(
      Project("cars.db",
              "[Rule1]\nisVeldra=1\ntable=cars\ncolumn=name\nlevel=2\ncolCheck=7\nAction=0\n"
              "ActParams=%VALUE%XY\n",
              1),
      {"-c", "-r"});
  EXPECT_EQ(run.status, 2) << run.err;
  const json s = ParseJsonFile(job.dir.File("out/summary.json"));
  ASSERT_TRUE(s.is_object()) << s;
  ASSERT_EQ(s["runs"].size(), 1u);
  const json& cleaning = s["runs"][0];
  EXPECT_EQ(cleaning["kind"], "cleaning");
  EXPECT_EQ(cleaning["result"], 2);
  EXPECT_EQ(cleaning["rules"][0]["wrongRows"], 3);
  EXPECT_EQ(cleaning["rules"][0]["firstWrongValues"],
            json::array({"Civic", "Beetle", "Mini"}));
  const json& st = cleaning["statements"];
  EXPECT_EQ(st["made"], 3);
  EXPECT_EQ(st["executed"], 2);
  EXPECT_EQ(st["refused"], 1);
  EXPECT_NE(st["firstRefusal"].get<std::string>().find("CHECK constraint failed"), std::string::npos)
      << st;
  EXPECT_EQ(st["rolledBack"], false);
  const JUnitFile x = ParseJUnitFile(job.dir.File("out/junit.xml"));
  ASSERT_TRUE(x.wellFormed) << x.parseError;
  // Acting on rows is what a cleaning rule is for: no failure; the job's
  // error names the refusal.
  ASSERT_EQ(x.cases.size(), 2u);
  EXPECT_EQ(x.cases[0].failure, "");
  EXPECT_NE(x.cases[1].error.find("refused"), std::string::npos) << x.cases[1].error;
}

// The same project ends with status 0 in the first test, so the status 2 here comes from the
// unwritable summary alone. The folder no-folder is never created, which is what makes the write
// fail.
TEST(ConsoleSummaryTest, ASummaryThatCannotBeWrittenFailsTheJob) {
  Job job;
  Sql(job.dir.File("names.db"), kHostile);
  ASSERT_TRUE(WriteFile(job.dir.File("p.vdp"), Project("names.db", kHostileRules, 2)));
  const std::string missing = job.dir.File("no-folder/summary.json");
  const Outcome run =
      Veldra({"-c", "-v", "--summary", missing, "--junit", job.dir.File("out/junit.xml"),
              job.dir.File("p.vdp")},
             job.home);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("Result code is 2"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("veldra: the summary could not be written: " + missing), std::string::npos)
      << run.err;
  // The other file is written all the same.
  EXPECT_TRUE(ParseJUnitFile(job.dir.File("out/junit.xml")).wellFormed);
}

}  // namespace
