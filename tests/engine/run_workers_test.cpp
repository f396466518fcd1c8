// Runs on several workers: whatever the number of workers, a run gives the
// same report, statements, log and outcome as one worker reading the scans
// one after the other; a stop reaches every worker; a worker without a
// session leaves its scans to the others, and without any worker session
// the run reads on its main session.

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/ui_services.h"

#include "engine_fixture.h"
#include "run_fixture.h"

namespace {

using enginetest::LogCapture;
using enginetest::MakeRule;
using enginetest::SqliteExec;
using runtest::CleanRule;
using runtest::RunBench;

// The tables of the tests: several of them, one large enough to need many
// progress intervals, wrong rows of every kind, NULLs, a table a pattern
// cannot decide and a table the lookups read.
void MakeShop(const std::string& path) {
  SqliteExec(path, R"(
    create table orders (id integer primary key, customer text, qty integer, maxqty integer,
                         email text);
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)
    insert into orders
      select i, case i % 7 when 0 then 'Eve' when 3 then null else 'Ann' end,
             i % 13, 10, case i % 11 when 0 then 'bad@' else 'a' || i || '@example.com' end
      from n;
    create table items (code text primary key, price real, country text);
    insert into items values ('A1', 2.5, 'Germany'), ('B2', -1, 'Atlantis'), ('<b>', 0, null),
                             ('C3', 250, 'France'), (' D4', 7, 'Spain');
    create table codes (code text);
    insert into codes values ('A1'), ('C3');
    create table notes (k integer, s text);
    insert into notes values (1, ')" + std::string(40, 'x') + R"(a'), (2, 'a'), (3, 'b'),
                             (4, ')" + std::string(40, 'x') + R"(a');
    create table big (id integer primary key, code text, n integer, mail text);
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000)
    insert into big
      select i, case when i % 997 = 0 then ')" + std::string(40, 'x') + R"(a' when i % 5 = 0 then 'b'
                     else 'a' end,
             i % 101, case when i % 13 = 0 then null when i % 17 = 0 then 'no' else 'x@y.org' end
      from n;
    create table stock (sku integer primary key, name text, amount integer);
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 1200)
    insert into stock select i, ' item ' || i || ' ', i % 50 - 5 from n;
  )");
}

// The verification rules: checks of most types, a reference, lookups, a
// key list, two row filters on one table, a rule on a missing column and
// one on a missing table, and an undecided pattern.
std::vector<Rule> VerificationRules() {
  std::vector<Rule> rules;
  Rule known = MakeRule("orders", "customer", kCheckInValueList, "Ann,Bob");
  known.note = "Known customers";
  rules.push_back(known);
  rules.push_back(MakeRule("orders", "qty", kCheckCompareValue, "@'maxqty'", kOpLessEqual));
  rules.push_back(MakeRule("items", "price", kCheckInRange));
  rules.back().from = "0";
  rules.back().to = "100";
  rules.push_back(MakeRule("items", "code", kCheckInQueryResult, "select code from codes"));
  rules.push_back(MakeRule("orders", "qty", kCheckCompareQuery, "select max(qty) - 3 from orders",
                           kOpLessEqual));
  Rule filtered = MakeRule("orders", "email", kCheckKnownData);
  filtered.KnownData = kKnownEmail;
  filtered.where = "qty > 2";
  filtered.Key = {"customer"};
  rules.push_back(filtered);
  rules.push_back(MakeRule("orders", "nothere", kCheckIsNull));
  rules.push_back(MakeRule("ghost", "x", kCheckIsNull));
  Rule has_a = MakeRule("notes", "s", kCheckMatchRegex, "(x+x+)+y|a");
  has_a.note = "Has an a";
  rules.push_back(has_a);
  Rule country = MakeRule("items", "country", kCheckInLibrary);
  country.KnownData = 0;
  rules.push_back(country);
  rules.push_back(MakeRule("stock", "amount", kCheckCompareValue, "0", kOpGreaterEqual));
  Rule late = MakeRule("orders", "qty", kCheckCompareValue, "11", kOpLess);
  late.where = "customer = 'Eve'";
  rules.push_back(late);
  return rules;
}

// Rules on the big table (read in ranges when it is split) and on a small
// one: an undecided pattern, a key list that names no column, a failing
// lookup query, an unresolved reference.
std::vector<Rule> RangeRules() {
  std::vector<Rule> rules;
  Rule has_a = MakeRule("big", "code", kCheckMatchRegex, "(x+x+)+y|a");
  has_a.note = "Has an a";
  has_a.Key = {"nothing"};
  rules.push_back(has_a);
  rules.push_back(MakeRule("big", "n", kCheckCompareValue, "90", kOpLess));
  // Records of another key in the same scan, between the others.
  Rule keyed = MakeRule("big", "n", kCheckCompareValue, "3", kOpGreater);
  keyed.Key = {"code"};
  rules.push_back(keyed);
  Rule mail = MakeRule("big", "mail", kCheckKnownData);
  mail.KnownData = kKnownEmail;
  rules.push_back(mail);
  rules.push_back(MakeRule("big", "n", kCheckCompareQuery, "select no_such from big", kOpEqual));
  rules.push_back(MakeRule("big", "code", kCheckCompareValue, "@'nothere'", kOpEqual));
  rules.push_back(MakeRule("items", "price", kCheckIsNull));
  return rules;
}

// Cleaning rules of several tables and actions, with a rule with
// `terminate` that ends its table's later scan.
std::vector<Rule> CleaningRules() {
  std::vector<Rule> rules;
  rules.push_back(CleanRule("stock", "name", kCheckContains, "item", kActTrimBoth));
  rules.push_back(CleanRule("stock", "amount", kCheckCompareValue, "0", kActReplaceValue, "0"));
  rules.back().opCode = kOpLess;
  rules.push_back(CleanRule("orders", "customer", kCheckIsNull, "", kActReplaceValue, "Nobody"));
  Rule stop = CleanRule("orders", "qty", kCheckCompareValue, "12", kActWriteLog, "twelve %VALUE%");
  stop.terminate = 1;
  rules.push_back(stop);
  Rule later = CleanRule("orders", "customer", kCheckCompareValue, "Eve", kActSetNull);
  later.where = "id > 100";
  rules.push_back(later);
  rules.push_back(CleanRule("items", "code", kCheckCompareValue, "B2", kActDeleteRow));
  rules.push_back(CleanRule("notes", "s", kCheckMatchRegex, "(x+x+)+y|a", kActReplaceAll, "A"));
  rules.back().value = "a";
  return rules;
}

// The report's creation time is the only text that changes from run to run.
std::string WithoutTimes(const std::string& text) {
  static const std::regex kTime("[0-9]{2}-[A-Z][a-z]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_replace(text, kTime, "TIME");
}

// The log's entries without their times, and without the timing line,
// whose seconds change from run to run.
std::string LogEntries(const std::string& log) {
  std::istringstream in(log);
  std::string line, out;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    std::string entry = tab == std::string::npos ? line : line.substr(tab + 1);
    if (entry.compare(0, 17, "Project executed:") == 0) {
      // Keep the count, which is the last scan's rows.
      const size_t rules = entry.find(" seconds, ");
      entry = "Project executed: " + (rules == std::string::npos ? "" : entry.substr(rules));
      // " or N rules per second." comes with a run of more than 0.1 s.
      const size_t per = entry.find(" or ");
      if (per != std::string::npos) entry.erase(per, entry.find('\t', per) - per);
    }
    out += entry + "\n";
  }
  return out;
}

std::string OutcomeText(const RunOutcome& o) {
  std::ostringstream out;
  out << "rules " << o.rules << " read " << o.rowsRead << " wrong " << o.wrongRows << " hits "
      << o.rulesWithHits << " stopped " << o.stopped << " made " << o.statementsMade
      << " executed " << o.executed << " refused " << o.refused << "\n";
  for (const RuleResult& r : o.ruleResults) {
    out << r.number << " " << r.table << "." << r.column << " " << r.rowsChecked << " "
        << r.wrongRows << ":";
    for (const std::string& v : r.firstWrongValues) out << " [" << v << "]";
    out << "\n";
  }
  for (const RuleFailure& f : o.failures)
    out << "failed " << f.number << " " << static_cast<int>(f.cause) << " " << f.reason << "\n";
  return out.str();
}

std::string StatementsText(const std::vector<BoundStatement>& statements) {
  std::string out;
  for (const BoundStatement& st : statements) {
    out += st.text + " | " + st.sql + " |";
    for (const DbParam& p : st.params)
      out += " " + std::to_string(static_cast<int>(p.cls)) + ":" + p.text + ":" +
             std::to_string(p.integer) + ":" + std::to_string(p.real);
    out += " | " + std::to_string(st.record) + "\n";
  }
  return out;
}

// What one run gave.
struct RunResult {
  std::string report, html, log, outcome, statements, messages, data;
  std::string page;  // a window run's execution page, a line per line
  int workersOpened = 0;
};

class RunWorkersTest : public ::testing::Test {
 protected:
  // A run of `rules` (kind 0 verification, 1 cleaning) with `jobs` workers
  // on a fresh copy of the shop; `failing` workers get no session. A
  // console run unless `window`: then a run of the window, with its page.
  RunResult Run(int32_t kind, const std::vector<Rule>& rules, int32_t jobs,
                std::vector<size_t> failing = {}, int32_t split_rows = 0, int32_t listed = 0,
                bool window = false, size_t held = 0) {
    const std::string db = dir_.File("shop" + std::to_string(++runs_) + ".db");
    MakeShop(db);
    RunBench bench(0, "Database=" + db);
    bench.console = window ? 0 : 1;
    RunResult result;
    std::atomic<int> opened{0};
    bench.workerSession = [&](size_t worker, std::string& error) -> std::unique_ptr<CDB> {
      for (size_t f : failing)
        if (f == worker) {
          error = "refused by the test";
          return nullptr;
        }
      ++opened;
      return enginetest::Connect(0, "Database=" + db);
    };
    // Progress is shown, so the scans count their rows and report progress
    // through the funnel.
    std::vector<std::string> progress;
    if (window)
      bench.Rebuild(nullptr);
    else
      bench.Rebuild([&progress](const TableProgress& p) {
        if (p.done) progress.push_back(std::string(p.table) + " " + std::to_string(p.rowsRead));
      });
    bench.runner->jobs = jobs;
    bench.runner->splitRows = split_rows;
    bench.runner->report.SetRecordLimit(listed);
    if (held > 0) bench.runner->workerHeldBytes = held;
    bench.SetRules(rules);
    LogCapture log;
    const std::string tsv = bench.dir.File("report.txt");
    const std::string html = bench.dir.File("report.html");
    if (kind == 0) {
      bench.Verify(tsv, 2);
      result.report = ReadFile(tsv);
      result.outcome = OutcomeText(bench.runner->outcome);
      bench.Verify(html, 0);
      result.html = WithoutTimes(ReadFile(html));
    } else {
      bench.Clean(tsv, 2);
      result.report = ReadFile(tsv);
      result.outcome = OutcomeText(bench.runner->outcome);
      result.data = enginetest::SqliteValue(
          db, "select group_concat(coalesce(sku, '') || ':' || coalesce(name, 'NULL') || ':' || "
              "coalesce(amount, 'NULL'), ',') from stock") +
                    enginetest::SqliteValue(
                        db, "select group_concat(id || ':' || coalesce(customer, 'NULL'), ',') "
                            "from orders");
    }
    result.statements = StatementsText(bench.runner->statements);
    result.log = LogEntries(log.Text());
    for (const ScriptedUi::Shown& m : bench.ui.messages) result.messages += m.caption + ": " + m.text + "\n";
    for (const std::string& p : progress) result.messages += "progress " + p + "\n";
    result.workersOpened = opened;
    for (size_t k = 0; k < bench.page.LineCount(); ++k)
      result.page += bench.PageLine(static_cast<int32_t>(k)) + "\n";
    // The runs read copies of one database in files of their own names.
    for (std::string* text : {&result.report, &result.html, &result.log, &result.messages}) {
      for (size_t at = text->find(db); at != std::string::npos; at = text->find(db, at))
        text->replace(at, db.size(), "DB");
    }
    return result;
  }

  static void ExpectSame(const RunResult& one, const RunResult& many, const std::string& what) {
    EXPECT_EQ(one.report, many.report) << what;
    EXPECT_EQ(one.html, many.html) << what;
    EXPECT_EQ(one.log, many.log) << what;
    EXPECT_EQ(one.outcome, many.outcome) << what;
    EXPECT_EQ(one.statements, many.statements) << what;
    EXPECT_EQ(one.messages, many.messages) << what;
    EXPECT_EQ(one.data, many.data) << what;
    EXPECT_EQ(one.page, many.page) << what;
  }

  TempDir dir_;
  int runs_ = 0;
};

TEST_F(RunWorkersTest, VerificationGivesTheSameResultsOnAnyNumberOfWorkers) {
  const std::vector<Rule> rules = VerificationRules();
  const RunResult one = Run(0, rules, 1);
  EXPECT_EQ(one.workersOpened, 0) << "one job reads on the main session";
  // The fixture shows what it should: wrong rows, undecided rows, failed
  // rules, lookups, a key list and two scans of one table.
  EXPECT_NE(one.report.find("Undecided (pattern search stopped"), std::string::npos);
  EXPECT_NE(one.report.find("Key: customer"), std::string::npos);
  EXPECT_NE(one.outcome.find("failed 7"), std::string::npos) << one.outcome;
  EXPECT_NE(one.outcome.find("failed 8"), std::string::npos) << one.outcome;
  EXPECT_NE(one.log.find("Undecided rows: 2"), std::string::npos) << one.log;
  for (int32_t jobs : {2, 8}) {
    const RunResult many = Run(0, rules, jobs);
    EXPECT_GE(many.workersOpened, 2);
    ExpectSame(one, many, "jobs " + std::to_string(jobs));
    ExpectSame(one, Run(0, rules, jobs, {}, 0, 0, false, 1), "held 1 byte, jobs " + std::to_string(jobs));
  }
}

// A large table read in ranges by several workers: the row numbers go on
// from range to range, and what one worker says once per scan (undecided
// rows, a key list that names nothing, a failed lookup, an unresolved
// reference) is said once.
TEST_F(RunWorkersTest, ATableReadInRangesGivesTheSameResultsAsOneScan) {
  const std::vector<Rule> rules = RangeRules();
  const RunResult one = Run(0, rules, 1, {}, 1000);
  EXPECT_NE(one.log.find("Undecided rows: 6 "), std::string::npos) << one.log;
  EXPECT_NE(one.log.find("its key list names no column"), std::string::npos) << one.log;
  EXPECT_NE(one.log.find("Lookup query failed"), std::string::npos) << one.log;
  EXPECT_NE(one.messages.find("Could not resolve"), std::string::npos) << one.messages;
  for (int32_t jobs : {4, 8}) {
    const RunResult many = Run(0, rules, jobs, {}, 1000);
    EXPECT_GT(many.workersOpened, 2 * 2) << "two scans in more pieces than that, in two runs";
    ExpectSame(one, many, "jobs " + std::to_string(jobs));
  }
  // Pieces that may hold hardly any records wait for their turn and go on
  // straight into the report.
  for (int32_t jobs : {4, 8}) ExpectSame(one, Run(0, rules, jobs, {}, 1000, 0, false, 1), "held 1 byte");
  // An HTML report that lists a few records of each rule.
  const RunResult capped = Run(0, rules, 1, {}, 1000, 7);
  EXPECT_NE(capped.html.find("not listed"), std::string::npos) << capped.html;
  for (int32_t jobs : {4, 8}) {
    ExpectSame(capped, Run(0, rules, jobs, {}, 1000, 7), "listed 7");
    ExpectSame(capped, Run(0, rules, jobs, {}, 1000, 7, false, 1), "listed 7, held 1 byte");
    // Held until records past the listed limit are only counted.
    ExpectSame(capped, Run(0, rules, jobs, {}, 1000, 7, false, 6000), "listed 7, held 6000 bytes");
  }
  // Below the threshold the table is one scan.
  const RunResult whole = Run(0, rules, 8, {}, 100000);
  EXPECT_EQ(whole.workersOpened, 2 * 2);
  ExpectSame(one, whole, "not split");
}

// Cleaning: statements of several tables and actions, a rule with
// `terminate` that ends its table's later scan, all executed on the main
// session at the end.
TEST_F(RunWorkersTest, CleaningGivesTheSameStatementsReportAndDataOnAnyNumberOfWorkers) {
  const std::vector<Rule> rules = CleaningRules();
  const RunResult one = Run(1, rules, 1);
  EXPECT_NE(one.statements.find("delete from"), std::string::npos) << one.statements;
  EXPECT_NE(one.log.find("twelve 12"), std::string::npos) << one.log;
  EXPECT_EQ(one.statements.find("set \"customer\"=NULL"), std::string::npos)
      << "the terminate rule ends the table's later scan";
  for (int32_t jobs : {2, 8}) {
    const RunResult many = Run(1, rules, jobs);
    EXPECT_GE(many.workersOpened, 2);
    ExpectSame(one, many, "jobs " + std::to_string(jobs));
  }
}

// A run of the window (not console mode, with its page) on several workers
// leaves the page lines, the messages, the report, the statements, the log
// and the data of one worker: the verification, a table read in ranges and
// the cleaning (reviewed and executed after the scans). The window is let
// work, from the run's own thread only.
TEST_F(RunWorkersTest, AWindowRunOnSeveralWorkersGivesThePageOfOne) {
  const std::thread::id self = std::this_thread::get_id();
  std::atomic<int> pumps{0}, elsewhere{0};
  SetPumpMessageHook([&] {
    ++pumps;
    if (std::this_thread::get_id() != self) ++elsewhere;
  });
  struct Case {
    const char* what;
    int32_t kind;
    std::vector<Rule> rules;
    int32_t splitRows;
  };
  for (const Case& c : {Case{"verification", 0, VerificationRules(), 0},
                        Case{"ranges", 0, RangeRules(), 1000},
                        Case{"cleaning", 1, CleaningRules(), 0}}) {
    const RunResult one = Run(c.kind, c.rules, 1, {}, c.splitRows, 0, true);
    EXPECT_EQ(one.workersOpened, 0) << c.what;
    EXPECT_NE(one.page.find("rows|"), std::string::npos) << c.what << ": " << one.page;
    for (int32_t jobs : {4, 8}) {
      pumps = 0;
      const RunResult many = Run(c.kind, c.rules, jobs, {}, c.splitRows, 0, true);
      EXPECT_GE(many.workersOpened, 2) << c.what;
      EXPECT_GT(pumps.load(), 0) << c.what;
      ExpectSame(one, many, std::string(c.what) + " on " + std::to_string(jobs));
    }
  }
  SetPumpMessageHook(nullptr);
  EXPECT_EQ(elsewhere.load(), 0) << "a worker let the window work";
}

TEST_F(RunWorkersTest, AWorkerWithoutASessionLeavesItsScansToTheOthers) {
  const std::vector<Rule> rules = VerificationRules();
  RunResult one = Run(0, rules, 1);
  RunResult some = Run(0, rules, 4, {1, 2});
  EXPECT_EQ(some.workersOpened, 4) << "two workers in each of its two runs";
  EXPECT_NE(some.log.find("Worker 2 has no database session, its scans go to the other workers: "
                          "refused by the test"),
            std::string::npos)
      << some.log;
  // Apart from those lines the run is the same.
  std::string log = some.log;
  for (const char* w : {"Worker 2", "Worker 3"}) {
    ASSERT_NE(log.find(w), std::string::npos);
    for (size_t at = log.find(w); at != std::string::npos; at = log.find(w))
      log.erase(at, log.find('\n', at) - at + 1);
  }
  some.log = log;
  ExpectSame(one, some, "two of four workers");

  RunResult none = Run(0, rules, 4, {0, 1, 2, 3});
  EXPECT_EQ(none.workersOpened, 0);
  EXPECT_NE(none.log.find("No worker has a database session: the run reads on its own session"),
            std::string::npos);
  EXPECT_EQ(one.report, none.report);
  EXPECT_EQ(one.outcome, none.outcome);
}

// A stop request reaches the scans under way on every worker: none reads to
// its end, and the run says it was stopped.
TEST_F(RunWorkersTest, AStopReachesEveryWorker) {
  const std::string db = dir_.File("stop.db");
  SqliteExec(db, R"(
    create table a (id integer primary key, v integer);
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000)
    insert into a select i, i from n;
    create table b as select * from a;
    create table c as select * from a;
    create table d as select * from a;
  )");
  RunBench bench(0, "Database=" + db);
  bench.console = 1;
  bench.workerSession = [&](size_t, std::string&) { return enginetest::Connect(0, "Database=" + db); };
  std::atomic<int> reports{0};
  bench.Rebuild([&](const TableProgress& p) {
    // The funnel calls one at a time: the stop is set from inside a worker.
    if (!p.done && p.rowsRead > 0 && ++reports == 1) bench.stop = 1;
  });
  bench.runner->jobs = 4;
  std::vector<Rule> rules;
  for (const char* t : {"a", "b", "c", "d"}) rules.push_back(MakeRule(t, "v", kCheckIsNull));
  bench.SetRules(rules);
  bench.Verify(bench.dir.File("stopped.txt"));
  EXPECT_TRUE(bench.runner->outcome.stopped);
  EXPECT_LT(bench.runner->outcome.rowsRead, 4 * 200000);
  bench.stop = 0;
}

}  // namespace
