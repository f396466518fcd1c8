// Cleaning runs end to end on SQLite files: the statements each action
// makes, the report's records, the database after execution (console mode
// and the review), refused statements, a stopped run, and values that try to
// change the statements.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/ui_services.h"
#include "engine_fixture.h"
#include "run_fixture.h"

namespace {

using enginetest::LogCapture;
using enginetest::SqliteExec;
using enginetest::SqliteValue;
using runtest::CleanRule;
using runtest::RunBench;

class PumpHook {
 public:
  explicit PumpHook(std::function<void()> f) { SetPumpMessageHook(std::move(f)); }
  ~PumpHook() { SetPumpMessageHook(nullptr); }
};

class RunCleanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("clean.db");
    SqliteExec(db_, R"(
      create table T (ID integer primary key, NAME text, NOTE text, OLD_NAME text);
      insert into T values (7, 'Bob', null, null), (8, 'abcab', ' pad ', null),
                           (9, 'O''Brien', 'x', null);
      create table N (ID integer, NAME text, NOTE text);
      insert into N values (7, 'Bob', null), (7, 'Bob', 'kept'), (8, 'Ann', null);
      create table K (CODE text primary key, D date, V text);
      insert into K values ('O''Brien', '2024-03-15', 'a'), ('plain', '2024-01-01', 'b');
    )");
    bench_ = std::make_unique<RunBench>(0, "Database=" + db_);
    bench_->console = 1;
  }

  // The statements of a cleaning run of `rules` (nothing executed).
  std::vector<std::string> Statements(const std::vector<Rule>& rules) {
    bench_->SetRules(rules);
    bench_->reviewer.script = [](StatementReview&) { return ReviewChoice::kCancel; };
    bench_->console = 0;
    bench_->Clean();
    bench_->reviewer.script = nullptr;
    bench_->console = 1;
    return runtest::Texts(bench_->runner->statements);
  }

  std::string Value(const std::string& sql) { return SqliteValue(db_, sql); }

  TempDir dir_;
  std::string db_;
  std::unique_ptr<RunBench> bench_;
};

// Replace all "zz" on row ID 7 only.
Rule NoMatch() {
  Rule r = CleanRule("T", "NAME", kCheckUnconditional, "zz", kActReplaceAll, "x");
  r.where = "ID=7";
  return r;
}

TEST_F(RunCleanTest, EachActionMakesItsStatements) {
  const Rule bob = CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActReplaceValue, "X");
  struct Case {
    Rule rule;
    std::vector<std::string> want;
  } cases[] = {
      {bob, {"update \"T\" set \"NAME\"='X' where \"ID\"=7"}},
      {CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActSetNull),
       {"update \"T\" set \"NAME\"=NULL where \"ID\"=7"}},
      // Set NULL on a NULL stays NULL (not its text between quotes).
      {CleanRule("T", "NOTE", kCheckIsNull, "", kActSetNull),
       {"update \"T\" set \"NOTE\"=NULL where \"ID\"=7"}},
      // A column read as NULL gets the value a rule gives it.
      {CleanRule("T", "NOTE", kCheckIsNull, "", kActReplaceValue, "none"),
       {"update \"T\" set \"NOTE\"='none' where \"ID\"=7"}},
      // The search text is the rule's value.
      {CleanRule("T", "NAME", kCheckContains, "ab", kActReplaceAll, "x"),
       {"update \"T\" set \"NAME\"='xcx' where \"ID\"=8"}},
      {CleanRule("T", "NAME", kCheckContains, "ab", kActReplaceFirst, "x"),
       {"update \"T\" set \"NAME\"='xcab' where \"ID\"=8"}},
      // No match: the text unchanged, and the update still made.
      {NoMatch(), {"update \"T\" set \"NAME\"='Bob' where \"ID\"=7"}},
      {CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActDeleteRow),
       {"delete from \"T\" where \"ID\"=7"}},
      {CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActCustomSql,
                 "update T set OLD_NAME='%VALUE%' %WHERE%"),
       {"update T set OLD_NAME='Bob'  where \"ID\"=7",
        "update \"T\" set \"NAME\"='Bob' where \"ID\"=7"}},
      {CleanRule("T", "NAME", kCheckCompareValue, "O'Brien", kActCustomSql,
                 "update T set OLD_NAME='%VALUE%' %WHERE%"),
       {"update T set OLD_NAME='O''Brien'  where \"ID\"=9",
        "update \"T\" set \"NAME\"='O''Brien' where \"ID\"=9"}},
      {CleanRule("T", "NOTE", kCheckCompareValue, " pad ", kActTrimRight),
       {"update \"T\" set \"NOTE\"=' pad' where \"ID\"=8"}},
      {CleanRule("T", "NOTE", kCheckCompareValue, " pad ", kActTrimLeft),
       {"update \"T\" set \"NOTE\"='pad ' where \"ID\"=8"}},
      {CleanRule("T", "NOTE", kCheckCompareValue, " pad ", kActTrimBoth),
       {"update \"T\" set \"NOTE\"='pad' where \"ID\"=8"}},
      {CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActDoNothing), {}},
      {CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActWriteLog, "saw %VALUE%"), {}},
      // An unknown action: no change, the update still made.
      {CleanRule("T", "NAME", kCheckCompareValue, "Bob", 42),
       {"update \"T\" set \"NAME\"='Bob' where \"ID\"=7"}},
      // Without a primary key: every column, a NULL as "is NULL".
      {CleanRule("N", "NAME", kCheckCompareValue, "Ann", kActReplaceValue, "Z"),
       {"update \"N\" set \"NAME\"='Z' where \"ID\"=8 and \"NAME\"='Ann' and \"NOTE\" is NULL"}},
      // A quote in a key value.
      {CleanRule("K", "V", kCheckCompareValue, "a", kActReplaceValue, "q"),
       {"update \"K\" set \"V\"='q' where \"CODE\"='O''Brien'"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Statements({c.rule}), c.want) << c.rule.Describe();

  // Two rules on one column of one row: two updates, the second with the
  // second rule's value; and a set NULL stays in force for the row.
  Rule y = bob;
  y.ActParams = "Y";
  EXPECT_EQ(Statements({bob, y}),
            (std::vector<std::string>{"update \"T\" set \"NAME\"='X' where \"ID\"=7",
                                      "update \"T\" set \"NAME\"='Y' where \"ID\"=7"}));
  EXPECT_EQ(Statements({CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActSetNull), y}),
            (std::vector<std::string>{"update \"T\" set \"NAME\"=NULL where \"ID\"=7",
                                      "update \"T\" set \"NAME\"=NULL where \"ID\"=7"}));
}

// Two rules on one NULL value: each action starts from the value as read,
// so only a replace-to gives the NULL a value, a custom statement's update
// carries what the rules before it left, and a set NULL stays in force for
// the row. Checked in the database after a console run, with and without
// NullIsNull (which shows a NULL to the conditions as the text NULL).
TEST_F(RunCleanTest, ActionsOnANullStartFromTheNullAsRead) {
  SqliteExec(db_, "create table Z (ID integer primary key, V text, W text);"
                  "insert into Z values (1, null, null);");
  const Rule actions[] = {
      CleanRule("Z", "V", kCheckUnconditional, "", kActReplaceValue, "X"),
      CleanRule("Z", "V", kCheckUnconditional, "", kActSetNull),
      CleanRule("Z", "V", kCheckUnconditional, "U", kActReplaceFirst, "u"),
      CleanRule("Z", "V", kCheckUnconditional, "U", kActReplaceAll, "u"),
      CleanRule("Z", "V", kCheckUnconditional, "", kActTrimRight),
      CleanRule("Z", "V", kCheckUnconditional, "", kActTrimLeft),
      CleanRule("Z", "V", kCheckUnconditional, "", kActTrimBoth),
      CleanRule("Z", "V", kCheckUnconditional, "", kActCustomSql,
                "update Z set W='seen' %WHERE%"),
  };
  // want[first][second]: the value V ends with, X for 'X', N for NULL; the
  // columns in the order of `actions`.
  const char* want[] = {
      "XNNNNNNX",  // replace to X, then ...
      "NNNNNNNN",  // set NULL
      "XNNNNNNN",  // replace first
      "XNNNNNNN",  // replace all
      "XNNNNNNN",  // trim right
      "XNNNNNNN",  // trim left
      "XNNNNNNN",  // trim both
      "XNNNNNNN",  // custom statement
  };
  for (const int32_t null_is_null : {0, 1}) {
    bench_->settings.setInt("NullIsNull", null_is_null);
    for (size_t a = 0; a < std::size(actions); ++a) {
      for (size_t b = 0; b < std::size(actions); ++b) {
        SqliteExec(db_, "update Z set V=null, W=null");
        bench_->SetRules({actions[a], actions[b]});
        bench_->Clean();
        EXPECT_EQ(Value("select coalesce(typeof(V) || ':' || V, 'NULL') from Z"),
                  want[a][b] == 'X' ? "text:X" : "NULL")
            << "NullIsNull " << null_is_null << ": " << actions[a].Describe() << " / action "
            << actions[a].Action << ", then action " << actions[b].Action;
      }
    }
  }
}

TEST_F(RunCleanTest, DatesGoThroughDateConversion) {
  const Rule r = CleanRule("K", "D", kCheckCompareValue, "2024-03-15", kActReplaceValue,
                           "2024-03-16");
  Rule keyed = r;
  keyed.table = "K";
  // A key that is a date: its term goes through the setting.
  SqliteExec(db_, "create table DK (D date primary key, V text);"
                  "insert into DK values ('2024-03-15', 'a');");
  const Rule by_date = CleanRule("DK", "V", kCheckCompareValue, "a", kActReplaceValue, "b");
  bench_->settings.setStr("DateConversion", "to_date('%s','YYYY-MM-DD')");
  EXPECT_EQ(Statements({by_date}),
            (std::vector<std::string>{
                "update \"DK\" set \"V\"='b' where \"D\"=to_date('2024-03-15','YYYY-MM-DD')"}));
  bench_->settings.setStr("DateConversion", "");
  EXPECT_EQ(Statements({by_date}),
            (std::vector<std::string>{"update \"DK\" set \"V\"='b' where \"D\"='2024-03-15'"}));
  EXPECT_EQ(Statements({keyed}),
            (std::vector<std::string>{"update \"K\" set \"D\"='2024-03-16' where \"CODE\"='O''Brien'"}));
}

// "Delete the rows that do not match" must not delete a row whose search
// stopped at a limit: that row does match, the search just could not tell.
TEST_F(RunCleanTest, NoActionOnARowAPatternCannotDecide) {
  const std::string hostile = std::string(40, 'x') + "a";
  SqliteExec(db_, "create table P (id integer primary key, s text);"
                  "insert into P values (1, '" + hostile + "'), (2, 'a'), (3, 'b'), (4, '" +
                      hostile + "');");
  Rule no_a = CleanRule("P", "s", kCheckMatchRegex, "(x+x+)+y|a", kActDeleteRow);
  no_a.not_ = 1;
  no_a.note = "Drop rows without an a";
  Rule mark = CleanRule("P", "s", kCheckMatchRegex, "(x+x+)+y|a", kActReplaceValue, "marked");
  bench_->SetRules({no_a, mark});
  LogCapture log;
  const std::string report = bench_->dir.File("undecided.txt");
  bench_->Clean(report);
  EXPECT_EQ(Value("select group_concat(id || ':' || s, ',') from P"),
            "1:" + hostile + ",2:marked,4:" + hostile);
  const std::string none = "Undecided (pattern search stopped: step limit): no action.";
  EXPECT_EQ(RunBench::ReportLines(report),
            (std::vector<std::string>{
                "Row\tKey: id\tOld Value\tNew Value\tApplied Rule",
                "1\t1\t" + hostile + "\t" + none + "\tDrop rows without an a",
                "1\t1\t" + hostile + "\t" + none + "\t" + mark.Describe(),
                "2\t2\ta\tmarked\t" + mark.Describe(),
                "3\t3\tb\tThe row will be removed from the table.\tDrop rows without an a",
                "4\t4\t" + hostile + "\t" + none + "\tDrop rows without an a",
                "4\t4\t" + hostile + "\t" + none + "\t" + mark.Describe(),
            }));
  EXPECT_EQ(log.Count("Undecided rows: 2 "), 2u) << log.Text();
  EXPECT_EQ(log.Count("\tDrop rows without an a on P.s\t"), 1u);
}

TEST_F(RunCleanTest, ReportAndDatabaseAfterAConsoleRun) {
  Rule rename = CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActCustomSql,
                          "update T set OLD_NAME='%VALUE%' %WHERE%");
  Rule trim = CleanRule("T", "NOTE", kCheckCompareValue, " pad ", kActTrimBoth);
  trim.note = "Trim notes";
  Rule drop = CleanRule("N", "NOTE", kCheckCompareValue, "kept", kActDeleteRow);
  drop.note = "Drop kept";
  bench_->SetRules({rename, trim, drop});
  const std::string report = bench_->dir.File("clean.txt");
  LogCapture log;
  EXPECT_EQ(bench_->Clean(report), 0);
  EXPECT_EQ(bench_->reviewer.calls, 0) << "console mode runs every statement without review";
  EXPECT_EQ(RunBench::ReportLines(report),
            (std::vector<std::string>{
                "Row\tKey: ID\tOld Value\tNew Value\tApplied Rule",
                "1\t7\tBob\tThe value will be assigned to: update T set OLD_NAME='Bob'  where "
                "\"ID\"=7\t" + rename.Describe(),
                "2\t8\t pad \tpad\tTrim notes",
                "Row\tNo Primary Key\tOld Value\tNew Value\tApplied Rule",
                "2\t\tkept\tThe row will be removed from the table.\tDrop kept",
            }));
  EXPECT_EQ(Value("select OLD_NAME || '/' || NAME from T where ID=7"), "Bob/Bob");
  EXPECT_EQ(Value("select '[' || NOTE || ']' from T where ID=8"), "[pad]");
  EXPECT_EQ(Value("select count(*) from N"), "2");
  EXPECT_EQ(Value("select count(*) from N where NOTE='kept'"), "0");
  EXPECT_TRUE(bench_->ui.messages.empty());
  EXPECT_EQ(bench_->page.LineCount(), 0u);
  EXPECT_EQ(log.Count("Project executed: "), 1u);
}

TEST_F(RunCleanTest, ReviewedStatementsRunAsChecked) {
  bench_->console = 0;
  const Rule a = CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActReplaceValue, "B1");
  const Rule b = CleanRule("T", "NAME", kCheckCompareValue, "abcab", kActReplaceValue, "B2");
  bench_->SetRules({a, b});
  bench_->reviewer.script = [&](StatementReview& review) {
    review.ReverseSelection();
    review.ReverseSelection();  // as it was
    review.SetChecked(0, false);
    return ReviewChoice::kExecute;
  };
  bench_->Clean();
  EXPECT_EQ(bench_->reviewer.calls, 1);
  EXPECT_EQ(bench_->reviewer.shown.size(), 2u);
  EXPECT_EQ(Value("select NAME from T where ID=7"), "Bob");
  EXPECT_EQ(Value("select NAME from T where ID=8"), "B2");
  EXPECT_EQ(bench_->PageLine(0), "Table '\"T\"', 3 rows|3|6|2");

  // Clear Selection then Execute: nothing runs, nothing is shown.
  bench_->reviewer.script = [&](StatementReview& review) {
    review.ClearSelection();
    return ReviewChoice::kExecute;
  };
  SqliteExec(db_, "update T set NAME='Bob' where ID=7");
  bench_->Clean();
  EXPECT_EQ(Value("select NAME from T where ID=7"), "Bob");
  EXPECT_TRUE(bench_->reviewer.ui.messages.empty());

  // A run that made no statement still opens the review, with an empty list.
  bench_->SetRules({CleanRule("T", "NAME", kCheckCompareValue, "nobody", kActSetNull)});
  bench_->reviewer.script = nullptr;
  bench_->Clean();
  EXPECT_EQ(bench_->reviewer.calls, 3);
  EXPECT_TRUE(bench_->reviewer.shown.empty());
}

TEST_F(RunCleanTest, ARefusedStatementLeavesTheOthersCommitted) {
  bench_->console = 0;
  bench_->SetRules({
      CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActReplaceValue, "first"),
      CleanRule("T", "NAME", kCheckCompareValue, "abcab", kActCustomSql,
                "update no_such_table set x=1"),
      CleanRule("T", "NAME", kCheckCompareValue, "O'Brien", kActReplaceValue, "third"),
  });
  LogCapture log;
  bench_->Clean();
  // The statements: ID 7's update, the custom one and ID 8's update, ID 9's update.
  ASSERT_EQ(bench_->reviewer.shown.size(), 4u);
  EXPECT_EQ(bench_->reviewer.counts.ok, 3);
  EXPECT_EQ(bench_->reviewer.counts.rejected, 1);
  ASSERT_EQ(bench_->reviewer.ui.messages.size(), 1u);
  EXPECT_EQ(bench_->reviewer.ui.messages[0].caption, "Error");
  EXPECT_NE(bench_->reviewer.ui.messages[0].text.find("\r\nupdate no_such_table set x=1"),
            std::string::npos);
  EXPECT_EQ(bench_->reviewer.statuses.back(), "ALL: 3, OK: 2, Rejected: 1");
  EXPECT_EQ(log.Count("ShowAndExec"), 1u);
  EXPECT_EQ(Value("select group_concat(NAME, ',') from T"), "first,abcab,third");

  // In console mode the refusal is logged under "Runner" and kept in the
  // run's outcome, which the console run tells once; no message box.
  bench_->console = 1;
  SqliteExec(db_, "update T set NAME='Bob' where ID=7");
  bench_->Clean();
  EXPECT_TRUE(bench_->ui.messages.empty());
  EXPECT_EQ(bench_->runner->outcome.refused, 1);
  EXPECT_NE(bench_->runner->outcome.firstRefusal.find("no_such_table"), std::string::npos)
      << bench_->runner->outcome.firstRefusal;
  EXPECT_EQ(log.Count("Runner"), 1u);
  EXPECT_EQ(Value("select NAME from T where ID=7"), "first");
}

// A reviewed execution is recorded as a console one: its counts and refusal
// in the run's outcome, the refused record marked in the report and the
// outcome added to it; the reviewer is told the progress before each
// statement and the final counts once.
TEST_F(RunCleanTest, AReviewedExecutionReachesTheOutcomeAndTheReport) {
  const std::vector<Rule> rules = {
      CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActReplaceValue, "first"),
      CleanRule("T", "NAME", kCheckCompareValue, "abcab", kActCustomSql,
                "update no_such_table set x=1"),
      CleanRule("T", "NAME", kCheckCompareValue, "O'Brien", kActReplaceValue, "third"),
  };
  const std::string fresh = dir_.File("fresh.db");
  std::filesystem::copy_file(db_, fresh);
  struct Mode {
    int32_t console;
    const char* report;
  };
  std::vector<std::string> reports;
  std::vector<RunOutcome> outcomes;
  // The statements: ID 7's update, the custom one (refused), ID 8's and ID
  // 9's updates.
  for (const Mode& m : {Mode{0, "reviewed.html"}, Mode{1, "console.html"}}) {
    SCOPED_TRACE(m.report);
    std::filesystem::copy_file(fresh, db_, std::filesystem::copy_options::overwrite_existing);
    bench_ = std::make_unique<RunBench>(0, "Database=" + db_);
    bench_->console = m.console;
    bench_->SetRules(rules);
    const std::string report = bench_->dir.File(m.report);
    bench_->Clean(report, 0);
    EXPECT_EQ(Value("select group_concat(NAME, ',') from T"), "first,abcab,third");
    outcomes.push_back(bench_->runner->outcome);
    reports.push_back(ReadFile(report));
    if (m.console == 0) {
      EXPECT_EQ(bench_->reviewer.calls, 1);
      EXPECT_EQ(bench_->reviewer.doneCalls, 1);
      EXPECT_EQ(bench_->reviewer.counts.ok, 3);
      EXPECT_EQ(bench_->reviewer.counts.rejected, 1);
      EXPECT_EQ(bench_->reviewer.positions, (std::vector<int32_t>{1, 2, 3, 4}));
      EXPECT_EQ(bench_->reviewer.statuses,
                (std::vector<std::string>{"ALL: 0, OK: 0, Rejected: 0", "ALL: 1, OK: 1, Rejected: 0",
                                          "ALL: 2, OK: 1, Rejected: 1",
                                          "ALL: 3, OK: 2, Rejected: 1"}));
      // The refusal is shown once, through the reviewer's own messages.
      ASSERT_EQ(bench_->reviewer.ui.messages.size(), 1u);
      EXPECT_TRUE(bench_->ui.messages.empty());
    } else {
      EXPECT_EQ(bench_->reviewer.calls, 0);
    }
  }
  for (size_t k = 0; k < outcomes.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(outcomes[k].executed, 3);
    EXPECT_EQ(outcomes[k].refused, 1);
    EXPECT_NE(outcomes[k].firstRefusal.find("no_such_table"), std::string::npos);
    EXPECT_TRUE(outcomes[k].reportWritten);
    EXPECT_NE(reports[k].find("Statements: 3 executed, 1 refused"), std::string::npos) << reports[k];
    EXPECT_NE(reports[k].find("Not changed, the statement was refused ("), std::string::npos)
        << reports[k];
  }
}

// Each run's report names the connection of the session it read: two
// runners on two files, each report with its own file and not the other's.
TEST_F(RunCleanTest, TheReportNamesTheConnectionOfItsRun) {
  const std::string other = dir_.File("other.db");
  std::filesystem::copy_file(db_, other);
  RunBench second(0, "Database=" + other);
  second.console = 1;
  bench_->SetRules({CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActReplaceValue, "B1")});
  second.SetRules({CleanRule("T", "NAME", kCheckCompareValue, "Bob", kActReplaceValue, "B1")});
  const std::string first_report = bench_->dir.File("first.html");
  const std::string second_report = second.dir.File("second.html");
  bench_->Clean(first_report, 0);
  second.Clean(second_report, 0);
  const std::string first_html = ReadFile(first_report);
  const std::string second_html = ReadFile(second_report);
  const std::string first_conn = bench_->main->ConInfo();
  const std::string second_conn = second.main->ConInfo();
  ASSERT_NE(first_conn, second_conn);
  EXPECT_NE(first_html.find("<td width=40%>Connection</td><td>" + first_conn + "</td>"),
            std::string::npos)
      << first_html;
  EXPECT_NE(second_html.find("<td width=40%>Connection</td><td>" + second_conn + "</td>"),
            std::string::npos)
      << second_html;
  EXPECT_EQ(first_html.find("other.db"), std::string::npos);
  EXPECT_EQ(second_html.find("clean.db"), std::string::npos);
}

// A review cancelled executes nothing and tells the reviewer no more.
TEST_F(RunCleanTest, ACancelledReviewExecutesNothing) {
  bench_->console = 0;
  bench_->SetRules({CleanRule("T", "NAME", kCheckUnconditional, "", kActSetNull)});
  bench_->reviewer.script = [](StatementReview& review) {
    EXPECT_EQ(review.Count(), 3);
    return ReviewChoice::kCancel;
  };
  bench_->Clean();
  EXPECT_EQ(bench_->reviewer.calls, 1);
  EXPECT_EQ(bench_->reviewer.doneCalls, 0);
  EXPECT_TRUE(bench_->reviewer.statuses.empty());
  EXPECT_EQ(Value("select count(*) from T where NAME is null"), "0");
  EXPECT_EQ(bench_->runner->outcome.executed, 0);
}

TEST_F(RunCleanTest, AStoppedRunWritesNothingAndRunsNothing) {
  bench_->console = 0;
  bench_->settings.setInt("OpenReport", 1);
  bench_->SetRules({CleanRule("T", "NAME", kCheckUnconditional, "", kActSetNull),
                    CleanRule("N", "NAME", kCheckUnconditional, "", kActSetNull)});
  PumpHook hook([&] {
    if (bench_->page.LineCount() == 2) bench_->stop = 1;
  });
  const std::string report = bench_->dir.File("stopped.txt");
  bench_->Clean(report);
  bench_->stop = 0;
  EXPECT_EQ(bench_->reviewer.calls, 0);
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_EQ(bench_->PageLine(0), "Table '\"T\"', 3 rows|3|3|3")
      << "the first table, read to its end, shows its final figures";
  EXPECT_EQ(bench_->page.Text(1, 4), "Cancelled");
  EXPECT_EQ(Value("select count(*) from T where NAME is null"), "0");
  EXPECT_TRUE(bench_->ui.opened.empty());

  // In console mode too.
  bench_->console = 1;
  bench_->stop = 1;
  bench_->Clean(report);
  bench_->stop = 0;
  EXPECT_EQ(Value("select count(*) from T where NAME is null"), "0");
}

TEST_F(RunCleanTest, TerminateEndsTheTableScan) {
  Rule first = CleanRule("T", "NAME", kCheckUnconditional, "", kActReplaceValue, "Z");
  first.terminate = 1;
  const Rule other = CleanRule("N", "NAME", kCheckUnconditional, "", kActReplaceValue, "Q");
  EXPECT_EQ(Statements({first, other}),
            (std::vector<std::string>{
                "update \"T\" set \"NAME\"='Z' where \"ID\"=7",
                "update \"N\" set \"NAME\"='Q' where \"ID\"=7 and \"NAME\"='Bob' and \"NOTE\" is NULL",
                "update \"N\" set \"NAME\"='Q' where \"ID\"=7 and \"NAME\"='Bob' and \"NOTE\"='kept'",
                "update \"N\" set \"NAME\"='Q' where \"ID\"=8 and \"NAME\"='Ann' and \"NOTE\" is NULL",
            }));
  EXPECT_EQ(bench_->page.Text(0, 2), "1");

  // Rules with different row filters scan the table apart; a terminate in
  // one scan skips every later scan of the table, and only those.
  Rule filtered = first;
  filtered.where = "ID > 0";
  const Rule plain = CleanRule("T", "NOTE", kCheckUnconditional, "", kActReplaceValue, "B");
  Rule other_filter = plain;
  other_filter.where = "ID = 9";
  struct Case {
    std::vector<Rule> rules;
    std::vector<std::string> want;
  } cases[] = {
      {{filtered, plain}, {"update \"T\" set \"NAME\"='Z' where \"ID\"=7"}},
      {{filtered, other_filter, plain}, {"update \"T\" set \"NAME\"='Z' where \"ID\"=7"}},
      // A scan before the terminating one has run already.
      {{other_filter, filtered},
       {"update \"T\" set \"NOTE\"='B' where \"ID\"=9",
        "update \"T\" set \"NAME\"='Z' where \"ID\"=7"}},
      // Another table is scanned as usual.
      {{filtered, CleanRule("K", "V", kCheckUnconditional, "", kActReplaceValue, "Q"), plain},
       {"update \"T\" set \"NAME\"='Z' where \"ID\"=7",
        "update \"K\" set \"V\"='Q' where \"CODE\"='O''Brien'",
        "update \"K\" set \"V\"='Q' where \"CODE\"='plain'"}},
  };
  for (const Case& c : cases) {
    std::string names;
    for (const Rule& r : c.rules) names += r.table + "/" + r.where + " ";
    EXPECT_EQ(Statements(c.rules), c.want) << names;
  }
}

// SQLite keeps any text in an INTEGER column, and a column without a type
// keeps each value's own kind. The statements still reach exactly the row
// they were made for.
TEST_F(RunCleanTest, ValuesNeverWidenAStatement) {
  SqliteExec(db_, R"(
    create table I (ID integer primary key not null, V text);
    create table J (K integer not null, V text);
    insert into J values (1, 'a'), (2, 'b'), ('1 or 1=1', 'c'), ('0) or (1=1', 'd');
    create table U (K primary key, V text);
    insert into U values (5, 'int'), ('5x', 'text'), (2.5, 'real'), ('6', 'digits as text');
    create table W (K, V text);
    insert into W values (1, 'same'), (2, 'same');
  )");
  // "integer primary key" rejects text, so the hostile keys live in J (no key).
  bench_->SetRules({CleanRule("J", "V", kCheckCompareValue, "c", kActDeleteRow),
                    CleanRule("J", "V", kCheckCompareValue, "d", kActDeleteRow)});
  bench_->Clean();
  EXPECT_EQ(Value("select group_concat(V, '') from J"), "ab");

  std::vector<std::string> made =
      Statements({CleanRule("U", "V", kCheckUnconditional, "", kActReplaceValue, "new")});
  EXPECT_EQ(made, (std::vector<std::string>{
                      "update \"U\" set \"V\"='new' where \"K\"=5",
                      "update \"U\" set \"V\"='new' where \"K\"='5x'",
                      "update \"U\" set \"V\"='new' where \"K\"=2.5",
                      "update \"U\" set \"V\"='new' where \"K\"='6'",
                  }));
  bench_->SetRules({CleanRule("U", "V", kCheckUnconditional, "", kActReplaceValue, "new")});
  bench_->Clean();
  // Each key is bound in the class it was read with, so the digits stored
  // as text are reached as well.
  EXPECT_EQ(Value("select group_concat(V, ',') from U"), "new,new,new,new");

  // Without a key, a column without a type still tells rows apart.
  Rule second = CleanRule("W", "K", kCheckUnconditional, "", kActDeleteRow);
  second.where = "K=2";
  bench_->SetRules({second});
  bench_->Clean();
  EXPECT_EQ(Value("select group_concat(K, ',') from W"), "1");
}

// Every value of a generated statement is bound in the storage class it was
// read with, and the value an action made as its text: each case's rules
// reach exactly their rows, and the values stored keep their classes.
TEST_F(RunCleanTest, BoundValuesReachExactlyTheirRowsAndKeepTheirClasses) {
  auto where = [](Rule r, const char* filter) {
    r.where = filter;
    return r;
  };
  struct Case {
    const char* name;
    const char* setup;
    std::vector<Rule> rules;
    const char* query;
    const char* want;
  } cases[] = {
      {"text keys that read as numbers, in a column without a type",
       "create table u2 (k primary key, v text);"
       "insert into u2 values ('1e5', 'del'), ('007', 'del'), ('1.0', 'del'),"
       " (100000, 'keep'), (7, 'keep'), (1, 'keep');",
       {CleanRule("u2", "v", kCheckCompareValue, "del", kActDeleteRow)},
       "select group_concat(typeof(k) || ':' || k || ':' || v, ',') from (select * from u2 order by k)",
       "integer:1:keep,integer:7:keep,integer:100000:keep"},
      {"the same keys updated",
       "create table u3 (k primary key, v text);"
       "insert into u3 values ('1e5', 'del'), ('007', 'del'), ('1.0', 'del'),"
       " (100000, 'keep'), (7, 'keep'), (1, 'keep');",
       {CleanRule("u3", "v", kCheckCompareValue, "del", kActReplaceValue, "gone")},
       "select group_concat(typeof(k) || ':' || k || ':' || v, ',') from (select * from u3 order by k)",
       "integer:1:keep,integer:7:keep,integer:100000:keep,text:007:gone,text:1.0:gone,text:1e5:gone"},
      {"new values in a column without a type stay text; an unchanged one keeps its class",
       "create table s (id integer primary key, u);"
       "insert into s values (1, 'a'), (2, 'b'), (3, 5), (4, 2.5);",
       {CleanRule("s", "u", kCheckCompareValue, "a", kActReplaceValue, "007"),
        CleanRule("s", "u", kCheckCompareValue, "b", kActReplaceValue, "1e3"),
        where(CleanRule("s", "u", kCheckUnconditional, "zz", kActReplaceAll, "x"), "id > 2")},
       "select group_concat(typeof(u) || ':' || u, ',') from (select * from s order by id)",
       "text:007,text:1e3,integer:5,real:2.5"},
      {"a NUL byte in a key and in a value",
       "create table z (k text primary key, v text);"
       "insert into z values ('a' || char(0) || 'b', 'x' || char(0) || 'y'), ('a', 'plain');",
       {CleanRule("z", "v", kCheckContains, "x", kActReplaceFirst, "w")},
       "select group_concat(hex(k) || ':' || hex(v), ',') from (select * from z order by k)",
       "61:706C61696E,610062:770079"},
      {"a real key matches its exact value, not the one its text shows",
       "create table r (k real primary key, v text);"
       "insert into r values (0.1 + 0.2, 'x'), (0.3, 'other');",
       {CleanRule("r", "v", kCheckCompareValue, "x", kActReplaceValue, "y")},
       "select group_concat(v, ',') from (select * from r order by k)", "other,y"},
      {"a blob key",
       "create table b (k blob primary key, v text);"
       "insert into b values (x'00ff', 'x'), (x'01', 'y'), ('00FF', 'z');",
       {CleanRule("b", "v", kCheckCompareValue, "x", kActReplaceValue, "new")},
       "select group_concat(typeof(k) || ':' || hex(k) || ':' || v, ',') from (select * from b order by k)",
       "text:30304646:z,blob:00FF:new,blob:01:y"},
      {"hostile keys",
       "create table h (k text primary key, v text);"
       "insert into h values (char(92) || ''' or 1=1 -- ', 'del'), ('x'' or ''1''=''1', 'del'),"
       " ('''); delete from h; --', 'del'), ('victim', 'keep');",
       {CleanRule("h", "v", kCheckCompareValue, "del", kActDeleteRow)},
       "select group_concat(k, ',') from h", "victim"},
      {"hostile new values and keys in an update",
       "create table h2 (k text primary key, v text);"
       "insert into h2 values (char(92) || ''' or 1=1 -- ', ' pad '), ('victim', 'keep');",
       {CleanRule("h2", "v", kCheckCompareValue, " pad ", kActTrimBoth),
        CleanRule("h2", "v", kCheckCompareValue, "keep", kActReplaceValue, "it's \\' or 1=1 --")},
       "select group_concat(k || '=' || v, ',') from (select * from h2 order by k)",
       "\\' or 1=1 -- =pad,victim=it's \\' or 1=1 --"},
  };
  for (const Case& c : cases) {
    SqliteExec(db_, c.setup);
    bench_->SetRules(c.rules);
    bench_->Clean();
    EXPECT_TRUE(bench_->ui.messages.empty()) << c.name << ": " << bench_->ui.messages[0].text;
    bench_->ui.messages.clear();
    EXPECT_EQ(Value(c.query), c.want) << c.name;
  }

  // The review text keeps every value readable, in its class; the SQL that
  // runs holds markers only.
  SqliteExec(db_, "create table u4 (k primary key, v text);"
                  "insert into u4 values ('007', 'a'), (7, 'b'), (0.1 + 0.2, 'c'), (x'00ff', 'd');");
  Statements({CleanRule("u4", "v", kCheckUnconditional, "", kActReplaceValue, "1e3")});
  const std::vector<BoundStatement>& made = bench_->runner->statements;
  EXPECT_EQ(runtest::Texts(made), (std::vector<std::string>{
                                      "update \"u4\" set \"v\"='1e3' where \"k\"='007'",
                                      "update \"u4\" set \"v\"='1e3' where \"k\"=7",
                                      "update \"u4\" set \"v\"='1e3' where \"k\"=0.3",
                                      "update \"u4\" set \"v\"='1e3' where \"k\"=X'00FF'",
                                  }));
  ASSERT_EQ(made.size(), 4u);
  for (const BoundStatement& st : made) {
    EXPECT_EQ(st.sql, "update \"u4\" set \"v\"=? where \"k\"=?");
    ASSERT_EQ(st.params.size(), 2u);
    EXPECT_EQ(st.params[0].cls, DbValueClass::kText);
    EXPECT_EQ(st.params[0].text, "1e3");
  }
  EXPECT_EQ(made[0].params[1].cls, DbValueClass::kText);
  EXPECT_EQ(made[1].params[1].cls, DbValueClass::kInteger);
  EXPECT_EQ(made[1].params[1].integer, 7);
  EXPECT_EQ(made[2].params[1].cls, DbValueClass::kReal);
  EXPECT_EQ(made[2].params[1].real, 0.1 + 0.2);
  EXPECT_EQ(made[3].params[1].cls, DbValueClass::kBlob);
  EXPECT_EQ(made[3].params[1].text, std::string("\x00\xff", 2));
}

}  // namespace
