// Verification runs end to end on SQLite files: the report's records, the
// page lines, the timing text, Run One Rule, a stopped run, the report name's
// macros and opening the report.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/ui_services.h"
#include "engine_fixture.h"
#include "run_fixture.h"

namespace {

using enginetest::LogCapture;
using enginetest::MakeRule;
using enginetest::SqliteExec;
using runtest::RunBench;

// Sets the PumpMessage hook for the life of the object.
class PumpHook {
 public:
  explicit PumpHook(std::function<void()> f) { SetPumpMessageHook(std::move(f)); }
  ~PumpHook() { SetPumpMessageHook(nullptr); }
};

// Lowers the largest file the process may write to `bytes` for the life of
// the object: a write past it fails (EFBIG; the signal it would raise is
// ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

class RunVerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("verify.db");
    SqliteExec(db_, R"(
      create table orders (id integer primary key, customer text, qty integer, maxqty integer);
      insert into orders values (1, 'Ann', 3, 10), (2, 'Bob', 12, 10), (3, null, 5, 4);
      create table items (code text primary key, price real);
      insert into items values ('A1', 2.5), ('B2', -1), ('<b>', 0);
    )");
    bench_ = std::make_unique<RunBench>(0, "Database=" + db_);
  }

  Rule QtyRule() {
    // qty <= @'maxqty', described because its note is empty.
    return MakeRule("orders", "qty", kCheckCompareValue, "@'maxqty'", kOpLessEqual);
  }

  TempDir dir_;
  std::string db_;
  std::unique_ptr<RunBench> bench_;
};

TEST_F(RunVerifyTest, ReportsEveryBrokenRuleWithItsRowAndKey) {
  Rule known = MakeRule("orders", "customer", kCheckInValueList, "Ann,Bob");
  known.note = "Known customers";
  Rule not_null = MakeRule("orders", "customer", kCheckIsNull);
  not_null.not_ = 1;
  not_null.note = "Customer given";
  Rule price = MakeRule("items", "price", kCheckInRange);
  price.from = "0";
  price.to = "100";
  price.note = "Price in range";
  bench_->SetRules({QtyRule(), known, not_null, price});
  LogCapture log;
  const std::string report = bench_->dir.File("verify.txt");
  EXPECT_EQ(bench_->Verify(report), 0);

  const std::string qty_rule = QtyRule().Describe();
  EXPECT_EQ(RunBench::ReportLines(report),
            (std::vector<std::string>{
                "Row\tKey: id\tWrong Value\tApplied Rule",
                "2\t2\t12\t" + qty_rule + " (10)",
                "3\t3\t5\t" + qty_rule + " (4)",
                // Two rules on one column: two records with the same row.
                "3\t3\tNULL\tKnown customers",
                "3\t3\tNULL\tCustomer given",
                "Row\tKey: code\tWrong Value\tApplied Rule",
                "2\tB2\t-1.0\tPrice in range",
            }))
      << "each table's header names its own key";
  EXPECT_EQ(bench_->runner->reportName, report);

  ASSERT_EQ(bench_->page.LineCount(), 2u);
  EXPECT_EQ(bench_->PageLine(0), "Table '\"orders\"', 3 rows|3|9|4")
      << "a table before the last gets its final figures, not those of its last progress update";
  EXPECT_EQ(bench_->PageLine(1), "Table '\"items\"', 3 rows|3|3|1");
  EXPECT_EQ(log.Count("Project executed: "), 1u);
  EXPECT_EQ(log.Count(" seconds, 3 rules"), 1u) << log.Text();
  EXPECT_TRUE(bench_->ui.opened.empty()) << "OpenReport is off";
}

// A row whose pattern search stopped at a limit is neither right nor wrong:
// it is reported as undecided, not counted as wrong, and the rule's count of
// such rows is logged once per run.
TEST_F(RunVerifyTest, RowsAPatternCannotDecideAreReportedAsUndecided) {
  const std::string hostile = std::string(40, 'x') + "a";
  SqliteExec(db_, "create table P (id integer primary key, s text);"
                  "insert into P values (1, '" + hostile + "'), (2, 'a'), (3, 'b'), (4, '" +
                      hostile + "');");
  Rule has_a = MakeRule("P", "s", kCheckMatchRegex, "(x+x+)+y|a");
  has_a.note = "Has an a";
  Rule given = MakeRule("P", "s", kCheckIsNull);
  given.not_ = 1;
  bench_->SetRules({has_a, given});
  LogCapture log;
  const std::string undecided = "Undecided (pattern search stopped: step limit): Has an a";
  const std::string tsv = bench_->dir.File("undecided.txt");
  bench_->Verify(tsv);
  EXPECT_EQ(RunBench::ReportLines(tsv),
            (std::vector<std::string>{
                "Row\tKey: id\tWrong Value\tApplied Rule",
                "1\t1\t" + hostile + "\t" + undecided,
                "3\t3\tb\tHas an a",
                "4\t4\t" + hostile + "\t" + undecided,
            }));
  // Two rules, eight checks, one wrong row.
  EXPECT_EQ(bench_->PageLine(0), "Table '\"P\"', 4 rows|4|8|1");
  EXPECT_EQ(log.Count("Undecided rows: 2 (a pattern search stopped at a limit, first: step limit)"
                      "\tHas an a on P.s\t"),
            1u)
      << log.Text();
  EXPECT_EQ(log.Count("Undecided rows"), 1u) << "only the rule that had any";

  const std::string html = bench_->dir.File("undecided.html");
  bench_->Verify(html, 0);
  EXPECT_NE(ReadFile(html).find("<td>" + undecided + "</td>"), std::string::npos) << ReadFile(html);
  EXPECT_EQ(log.Count("Undecided rows"), 2u) << "once per run";
}

// Every header names the key of the values under it: a rule whose key list
// names no column of its table shows the primary key (and the log says so
// once per rule and run), and the records of one scan that carry another key
// form a group of their own.
TEST_F(RunVerifyTest, ReportHeadersNameTheKeyOfTheirRecords) {
  Rule a = MakeRule("orders", "id", kCheckIsNull);
  a.Key = {"no_such_column"};
  a.note = "A";
  Rule b = MakeRule("orders", "qty", kCheckIsNull);
  b.Key = {"qty"};
  b.note = "B";
  Rule c = MakeRule("orders", "maxqty", kCheckIsNull);
  c.note = "C";
  bench_->SetRules({a, b, c});
  LogCapture log;
  const std::string tsv = bench_->dir.File("keys.txt");
  bench_->Verify(tsv);
  EXPECT_EQ(RunBench::ReportLines(tsv), (std::vector<std::string>{
                                            "Row\tKey: id\tWrong Value\tApplied Rule",
                                            "1\t1\t1\tA",
                                            "1\t1\t10\tC",
                                            "2\t2\t2\tA",
                                            "2\t2\t10\tC",
                                            "3\t3\t3\tA",
                                            "3\t3\t4\tC",
                                            "Row\tKey: qty\tWrong Value\tApplied Rule",
                                            "1\t3\t3\tB",
                                            "2\t12\t12\tB",
                                            "3\t5\t5\tB",
                                        }));
  const std::string fallback =
      "Rule 1 (table orders, column id): its key list names no column of the table; its "
      "report records show the primary key";
  EXPECT_EQ(log.Count(fallback), 1u) << log.Text();
  EXPECT_EQ(log.Count("its key list names no column"), 1u);

  const std::string html_file = bench_->dir.File("keys.html");
  bench_->Verify(html_file, 0);
  const std::string html = ReadFile(html_file);
  const auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  // An HTML report gives every rule a group of its own (A, B, C), each
  // headed by its table and the key of its records.
  EXPECT_EQ(count("<td><b>Key: id</b></td>"), 2u) << html;
  EXPECT_EQ(count("<td><b>Key: qty</b></td>"), 1u);
  EXPECT_EQ(count("No Primary Key"), 0u);
  EXPECT_EQ(count("<b>Table 'orders'</b>"), 3u);
  EXPECT_LT(html.find("<td>1</td><td>1</td><td>id</td>"), html.find("<td><b>Key: qty</b></td>"))
      << "rule A's records come first";
  EXPECT_EQ(log.Count(fallback), 2u) << "once per run";
}

TEST_F(RunVerifyTest, HtmlReportShowsDatabaseValuesAsText) {
  Rule r = MakeRule("items", "code", kCheckInValueList, "A1,B2");
  r.note = "Code <known>";
  bench_->SetRules({r});
  const std::string report = bench_->dir.File("verify.html");
  bench_->Verify(report, 0);
  const std::string html = ReadFile(report);
  EXPECT_NE(html.find("&lt;b&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<b></td>"), std::string::npos);
  EXPECT_NE(html.find("Code &lt;known&gt;"), std::string::npos);
}

TEST_F(RunVerifyTest, RunOneRuleRunsExactlyThatRule) {
  Rule first = MakeRule("orders", "customer", kCheckIsNull);
  first.enabled = 0;
  Rule second = MakeRule("items", "price", kCheckIsNull);
  Rule third = QtyRule();
  bench_->SetRules({first, second, third});
  const std::string report = bench_->dir.File("one.txt");
  bench_->Verify(report, 2, 2);
  const std::vector<std::string> lines = RunBench::ReportLines(report);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 5), "2\t2\t1");
  ASSERT_EQ(bench_->page.LineCount(), 1u);
  EXPECT_EQ(bench_->PageLine(0), "Table '\"orders\"', 3 rows|3|3|2");

  // A selected rule that is disabled checks nothing.
  bench_->Verify(report, 2, 0);
  EXPECT_EQ(bench_->page.LineCount(), 0u);
}

TEST_F(RunVerifyTest, StopDuringTheSecondTableWritesNoReport) {
  bench_->SetRules({QtyRule(), MakeRule("items", "price", kCheckIsNull)});
  bench_->settings.setInt("OpenReport", 1);
  const std::string report = bench_->dir.File("stopped.txt");
  PumpHook hook([&] {
    if (bench_->page.LineCount() == 2) bench_->stop = 1;
  });
  LogCapture log;
  EXPECT_EQ(bench_->Verify(report), 0);
  EXPECT_FALSE(std::filesystem::exists(report));
  ASSERT_EQ(bench_->page.LineCount(), 2u);
  EXPECT_EQ(bench_->page.Text(0, 4), "2") << "the first table was read to its end";
  EXPECT_EQ(bench_->page.Text(1, 4), "Cancelled");
  EXPECT_EQ(log.Count("Project executed: "), 1u);
  EXPECT_TRUE(bench_->ui.opened.empty());
  bench_->stop = 0;
}

TEST_F(RunVerifyTest, ReportNameMacrosAndOpeningTheReport) {
  bench_->SetRules({QtyRule()});
  bench_->settings.setInt("OpenReport", 1);
  const std::string named = bench_->dir.File("r-$DATE$.txt");
  bench_->Verify(named);
  const std::string expanded = bench_->runner->reportName;
  EXPECT_EQ(expanded.find("$DATE$"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(expanded));
  EXPECT_EQ(bench_->ui.opened, (std::vector<std::string>{expanded}));

  // An empty name: nothing collected, written or opened; page and log as usual.
  bench_->ui.opened.clear();
  LogCapture log;
  bench_->Verify("");
  EXPECT_EQ(bench_->runner->report.RecordCount(), 0u);
  EXPECT_TRUE(bench_->ui.opened.empty());
  EXPECT_EQ(bench_->PageLine(0), "Table '\"orders\"', 3 rows|3|3|2");
  EXPECT_EQ(log.Count("Project executed: "), 1u);

  // Console mode: the page is not touched and nothing is opened.
  bench_->console = 1;
  bench_->page.Clear();
  bench_->Verify(named);
  EXPECT_EQ(bench_->page.LineCount(), 0u);
  EXPECT_TRUE(bench_->ui.opened.empty());
  EXPECT_TRUE(std::filesystem::exists(bench_->runner->reportName));
}

TEST_F(RunVerifyTest, TablesThatCannotBeReadAreSkipped) {
  bench_->SetRules({MakeRule("gone", "x", kCheckIsNull), QtyRule()});
  const std::string report = bench_->dir.File("skip.txt");
  bench_->Verify(report);
  ASSERT_EQ(bench_->page.LineCount(), 2u);
  EXPECT_EQ(bench_->PageLine(0), "Table '\"gone\"', prepare...|||");
  EXPECT_EQ(RunBench::ReportLines(report).size(), 3u);

  // The table disappears before the next run: that run skips it too.
  SqliteExec(db_, "drop table orders;");
  bench_->Verify(report);
  EXPECT_EQ(bench_->PageLine(1), "Table '\"orders\"', prepare...|||");

  // A project without an enabled rule: no line, and the timing still logged.
  LogCapture log;
  bench_->SetRules({});
  bench_->Verify(report);
  EXPECT_EQ(bench_->page.LineCount(), 0u);
  EXPECT_EQ(log.Count("Project executed: "), 1u);

  // No session at all.
  bench_->SetRules({QtyRule()});
  bench_->main->Disconnect();
  EXPECT_EQ(bench_->Verify(report), 0);
}

// The table's row count serves the progress display only: a console run
// that shows no progress reads each table once, and its report is the same.
TEST_F(RunVerifyTest, RowsAreCountedOnlyWhereProgressIsShown) {
  bench_->SetRules({QtyRule(), MakeRule("gone", "x", kCheckIsNull)});
  std::vector<std::string> seen;
  DbFaultPlan watch;
  watch.refuse = [&seen](const std::string& sql) {
    seen.push_back(sql);
    return false;
  };
  bench_->main->InjectFaults(watch);
  auto counts = [&seen] {
    size_t n = 0;
    for (const std::string& sql : seen) n += sql.rfind("select count(*)", 0) == 0 ? 1 : 0;
    return n;
  };

  bench_->console = 1;
  const std::string quiet = bench_->dir.File("quiet.txt");
  bench_->Verify(quiet);
  EXPECT_EQ(counts(), 0u);
  // The table that cannot be read is still skipped (its select fails).
  EXPECT_EQ(RunBench::ReportLines(quiet).size(), 3u);

  std::vector<TableProgress> told;
  bench_->Rebuild([&told](const TableProgress& p) { told.push_back(p); });
  seen.clear();
  const std::string shown = bench_->dir.File("shown.txt");
  bench_->Verify(shown);
  EXPECT_EQ(counts(), 2u);  // one per table; SQLite keeps no estimate
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().rowsTotal, 3);
  EXPECT_EQ(told.back().rowsRead, 3);
  EXPECT_EQ(RunBench::ReportLines(shown), RunBench::ReportLines(quiet));

  // The window shows progress on its page: counted there too.
  bench_->Rebuild(nullptr);
  bench_->console = 0;
  seen.clear();
  bench_->Verify(shown);
  EXPECT_EQ(counts(), 2u);
  EXPECT_EQ(bench_->PageLine(0), "Table '\"orders\"', 3 rows|3|3|2");
}

TEST_F(RunVerifyTest, ReportInAMissingFolderIsSkippedQuietly) {
  bench_->SetRules({QtyRule()});
  LogCapture log;
  EXPECT_EQ(bench_->Verify(bench_->dir.File("no/such/folder/r.txt")), 0);
  EXPECT_TRUE(bench_->ui.messages.empty());
  EXPECT_EQ(bench_->PageLine(0), "Table '\"orders\"', 3 rows|3|3|2");
  EXPECT_EQ(log.Count("Project executed: "), 1u);
}

// A row filter is one expression: a filter that holds a second statement is
// refused (its rules do not run, the log names them, the user is told once),
// in verification and cleaning runs alike; a semicolon inside a literal or a
// comment is part of the expression.
TEST_F(RunVerifyTest, ARowFilterIsOneExpression) {
  struct Case {
    const char* where;
    bool runs;
  } cases[] = {
      {"1; drop table victim", false},
      {"1; insert into victim values (9)", false},
      {"1; create table intruder (w)", false},
      {"qty > 0;", false},
      {"customer <> 'a;b' or customer is null", true},
      {"qty > 0 /* ; drop table victim */", true},
      {"qty > 0 -- ; drop table victim", true},
  };
  SqliteExec(db_, "create table victim (v integer); insert into victim values (1);");
  for (const Case& c : cases) {
    for (const int32_t kind : {0, 1}) {
      Rule rule = MakeRule("orders", "qty", kCheckCompareValue, "100", kOpGreater);
      rule.isVeldra = kind;
      rule.where = c.where;
      if (kind == 1) rule.Action = kActSetNull;
      bench_->SetRules({rule});
      bench_->ui.messages.clear();
      bench_->console = 1;
      LogCapture log;
      if (kind == 0)
        bench_->Verify();
      else
        bench_->Clean();
      const std::string label = std::string(c.where) + (kind ? " (cleaning)" : " (verification)");
      EXPECT_EQ(enginetest::SqliteValue(db_, "select group_concat(v) from victim"), "1") << label;
      EXPECT_EQ(enginetest::SqliteValue(db_, "select count(*) from sqlite_master where name = 'intruder'"),
                "0")
          << label;
      if (c.runs) {
        EXPECT_TRUE(bench_->ui.messages.empty()) << label;
        EXPECT_EQ(log.Count("does not run"), 0u) << label;
        continue;
      }
      // A console run tells it once, from the run's outcome: no message box.
      EXPECT_TRUE(bench_->ui.messages.empty()) << label;
      const RunOutcome& outcome = bench_->runner->outcome;
      ASSERT_EQ(outcome.failures.size(), 1u) << label;
      EXPECT_EQ(outcome.failures[0].number, 1) << label;
      EXPECT_EQ(outcome.failures[0].cause, RuleFailureCause::kFilterRefused) << label;
      EXPECT_EQ(log.Count("Rule 1 (table orders, column qty) does not run"), 1u) << label;
      EXPECT_NE(log.Count(c.where), 0u) << label;
      EXPECT_EQ(bench_->runner->rowsRead, 0) << label;
    }
  }
  // The value was no row's: nothing was set to NULL.
  EXPECT_EQ(enginetest::SqliteValue(db_, "select count(*) from orders where qty is null"), "0");
}

}  // namespace

namespace {

TEST(RunDebugLogTest, LookupQueriesShowTheirBoundValuesAsQuotedLiterals) {
  TempDir dir;
  const std::string db = dir.File("people.db");
  // Values that the log must show whole, harmlessly, or cut: an apostrophe,
  // a NUL byte, a line break and a control byte, 300 bytes, and a two-byte
  // character that a cut at 200 bytes would split.
  SqliteExec(db, R"(
    create table people (id integer primary key, name text);
    insert into people values (1, 'O''Brien');
    insert into people values (2, cast(x'610062' as text));
    insert into people values (3, 'line' || char(10) || 'next' || char(1));
    insert into people values (4, replace(hex(zeroblob(150)), '0', 'x'));
    insert into people values (5, replace(hex(zeroblob(99)), '0', 'y') || 'y' || char(233));
  )");
  RunBench bench(0, "Database=" + db);
  bench.settings.setInt("LogLevel", 1);
  Rule count = MakeRule("people", "name", kCheckCompareQuery,
                        "select count(*) from people where name='@'name''", kOpEqual);
  Rule bad = MakeRule("people", "name", kCheckCompareQuery,
                      "select nope from people where name=@'name'", kOpEqual);
  bench.SetRules({count, bad});
  LogCapture log;
  bench.Verify();

  const std::string x200(200, 'x'), y199(199, 'y');
  const std::string sql = "select count(*) from people where name=";
  struct Case {
    std::string value, literal;  // as the log shows them
  } cases[] = {
      {"O'Brien", "'O''Brien'"},
      {"a\\x00b", "'a\\x00b'"},
      {"line\\x0Anext\\x01", "'line\\x0Anext\\x01'"},
      {x200 + "...", "'" + x200 + "'..."},
      {y199 + "...", "'" + y199 + "'..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(log.Count("Compare '" + c.value + "' with SQL '" + sql + c.literal + "' (1)"), 1u)
        << c.literal << "\n" << log.Text();
  EXPECT_EQ(log.Count("name=?"), 0u) << log.Text();
  // A failing query is logged once, with the first row's value written in.
  EXPECT_EQ(log.Count("Lookup query failed: select nope from people where name='O''Brien':"), 1u)
      << log.Text();

  // At the default level the values stay out of the log.
  LogCapture quiet;
  bench.settings.setInt("LogLevel", 0);
  bench.Verify();
  EXPECT_EQ(quiet.Count("Compare '"), 0u);
  EXPECT_EQ(quiet.Count("Lookup query failed: select nope from people where name=?:"), 1u)
      << quiet.Text();
}

}  // namespace

namespace {

class RunOutcomeTest : public RunVerifyTest {};

TEST_F(RunOutcomeTest, TheOutcomeCountsTheRunAndRecordsEachRuleThatCouldNotRunOnce) {
  // Rule 1 finds two wrong rows (Bob's qty 12 > 10, row 3's 5 > 4); rule 2
  // finds none; rule 3's column is missing; rule 4's lookup session is gone.
  Rule none = MakeRule("orders", "id", kCheckIsNull);
  none.not_ = 1;
  Rule missing = MakeRule("orders", "qtty", kCheckIsNull);
  Rule lookup = MakeRule("items", "price", kCheckCompareQuery, "select 1", kOpEqual);
  bench_->SetRules({QtyRule(), none, missing, lookup});
  bench_->lookup->Disconnect();
  bench_->Verify();
  const RunOutcome& o = bench_->runner->outcome;
  EXPECT_EQ(o.kind, 0);
  EXPECT_EQ(o.rules, 4);
  EXPECT_EQ(o.rowsRead, 6);
  EXPECT_EQ(o.wrongRows, 2 + 3);  // the lookup rule decides "wrong" on every row it cannot ask
  EXPECT_EQ(o.rulesWithHits, 2);
  // Per rule: rows checked and wrong rows; rule 3 checked nothing.
  std::vector<std::string> totals;
  for (const RuleResult& t : o.ruleResults)
    totals.push_back(std::to_string(t.number) + " " + t.table + "." + t.column + " " +
                     std::to_string(t.rowsChecked) + "/" + std::to_string(t.wrongRows));
  EXPECT_EQ(totals, (std::vector<std::string>{"1 orders.qty 3/2", "2 orders.id 3/0",
                                              "3 orders.qtty 0/0", "4 items.price 3/3"}));
  ASSERT_EQ(o.failures.size(), 2u);
  EXPECT_EQ(o.failures[0].number, 3);
  EXPECT_EQ(o.failures[0].cause, RuleFailureCause::kColumnNotFound);
  EXPECT_EQ(o.failures[1].number, 4);
  EXPECT_EQ(o.failures[1].cause, RuleFailureCause::kLookup);
  EXPECT_EQ(o.failures[1].reason, "the lookup session is not connected");
  EXPECT_TRUE(o.Failed());
  EXPECT_EQ(FailureMessages(o),
            (std::vector<std::string>{
                "column 'qtty' not found in table 'orders' (rule 3)",
                "rule 4: the lookup query failed: the lookup session is not connected"}));
}

}  // namespace

namespace {

// A report that could not be written is not opened, also when a file of
// that name is left from an earlier run.
TEST_F(RunVerifyTest, ReportNotWrittenIsNotOpenedOverAnOlderOne) {
  bench_->SetRules({QtyRule()});
  bench_->settings.setInt("OpenReport", 1);
  const std::string report = bench_->dir.File("again.txt");
  bench_->Verify(report);
  ASSERT_EQ(bench_->ui.opened, (std::vector<std::string>{report}));
  bench_->ui.opened.clear();
  {
    FileSizeLimit limit(8);
    bench_->Verify(report);
  }
  EXPECT_FALSE(bench_->runner->outcome.reportWritten);
  EXPECT_TRUE(std::filesystem::is_regular_file(report));
  EXPECT_TRUE(bench_->ui.opened.empty());
}

}  // namespace

namespace {

// A connection lost in the middle of a scan is no end of the table: the
// table's rules and those of the tables after it (which cannot be read any
// more) say so, naming the connection, and the run fails.
TEST_F(RunOutcomeTest, AConnectionLostDuringAScanFailsTheRulesOfThatTableAndTheRest) {
  Rule price = MakeRule("items", "price", kCheckIsNull);
  bench_->Rebuild(nullptr, true);  // every scan a plain "select *"
  bench_->console = 1;
  bench_->SetRules({QtyRule(), price});
  DbFaultPlan drop;
  drop.dropAtFetch = 3;  // the third row of orders
  bench_->main->InjectFaults(drop);
  bench_->Verify();
  const RunOutcome& o = bench_->runner->outcome;
  EXPECT_EQ(o.rowsRead, 2);
  EXPECT_TRUE(o.Failed());
  const std::string connection = "the connection (SQLite: " + db_ + ")";
  EXPECT_EQ(FailureMessages(o),
            (std::vector<std::string>{
                "table 'orders' was not read to its end (rule 1): " + connection +
                    " was lost after row 2: SQLSTATE 08S01: Communication link failure (injected)",
                "table 'items' was not read to its end (rule 2): " + connection +
                    " was lost before it"}));
}

}  // namespace

// A run that finds a wrong value on every row streams its records: they
// spill beside the report and leave nothing there but the report, whose
// lines are every record in the order found; the writer holds its buffers,
// not the records.
TEST_F(RunVerifyTest, ManyRecordsSpillBesideTheReportAndLeaveOnlyIt) {
  SqliteExec(db_,
             "create table big (id integer primary key, v text);\n"
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000)\n"
             "insert into big select i, 'wrong value ' || i from n;");
  Rule rule = MakeRule("big", "v", kCheckIsNull);
  rule.note = "v is NULL";
  bench_->SetRules({rule});
  const std::string folder = bench_->dir.File("out");
  std::filesystem::create_directory(folder);
  const std::string report = folder + "/verify.txt";
  EXPECT_EQ(bench_->Verify(report), 0);
  const std::vector<std::string> lines = RunBench::ReportLines(report);
  ASSERT_EQ(lines.size(), 200001u);
  EXPECT_EQ(lines[1], "1\t1\twrong value 1\tv is NULL");
  EXPECT_EQ(lines[200000], "200000\t200000\twrong value 200000\tv is NULL");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.exists();
  EXPECT_EQ(entries, 1u);
  EXPECT_EQ(bench_->runner->report.RecordCount(), 200000u);
  EXPECT_LT(bench_->runner->report.HeldBytes(), size_t{6} * 1024 * 1024);
}
