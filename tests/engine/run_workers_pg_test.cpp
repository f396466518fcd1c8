// Runs on several workers against the database servers: a table read in
// ranges (ctid pages on PostgreSQL through ODBC and libpq, key ranges on
// MariaDB, whose driver reads key pages) and tables read side by side give
// the report, the outcome and the log of one worker.

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "run_fixture.h"
#include "server_fixture.h"

namespace {

using enginetest::LogCapture;
using enginetest::MakeRule;
using runtest::RunBench;
using testdb::Server;

// Runs one rule set twice against each database server and compares what the runs leave behind.
// Make prepares the tables, then Run builds a fresh bench for a given number of jobs and flattens
// its report, outcome and log into strings. The run with one job is the baseline that the run with
// several must equal.
class RunWorkersServerTest : public ::testing::TestWithParam<Server> {
 protected:
  // ASSERT_EQ needs a void function, and a failure returns from Make only: the calling test body
  // goes on.
  void Make(const std::string& sql) { ASSERT_EQ(GetParam().setup(sql), 0) << sql; }

  struct Result {
    std::string report, outcome, log;
    int opened = 0;
  };

  Result Run(const std::vector<Rule>& rules, int32_t jobs) {
    RunBench bench(GetParam().dsType, GetParam().connection());
    bench.console = 1;
    std::atomic<int> opened{0};
    bench.workerSession = [&](size_t, std::string& error) -> std::unique_ptr<CDB> {
      std::unique_ptr<CDB> db = enginetest::Connect(GetParam().dsType, GetParam().connection());
      if (!db || db->Connected == 0) {
        error = db ? db->LastError : "no session";
        return nullptr;
      }
      // Counted only once the session is connected, so a refused worker does not raise the number.
      ++opened;
      return db;
    };
    bench.Rebuild(nullptr);
    bench.runner->jobs = jobs;
    // Of the test's tables, wk_big with 4286 rows is above this threshold and wk_small with 3 is
    // below it.
    bench.runner->splitRows = 1000;
    // Small key pages, so that a range spans several of them.
    bench.runner->scanPageRows = 300;
    bench.SetRules(rules);
    LogCapture log;
    const std::string tsv = bench.dir.File("report.txt");
    bench.Verify(tsv, 2);
    Result r;
    r.report = ReadFile(tsv);
    const RunOutcome& o = bench.runner->outcome;
    std::ostringstream out;
    out << o.rowsRead << " " << o.wrongRows << " " << o.rulesWithHits << " " << o.failures.size();
    // Each rule adds " | checked wrong" and its first wrong values, so a test can search for one
    // rule's count between the separators.
    for (const RuleResult& rr : o.ruleResults) {
      out << " | " << rr.rowsChecked << " " << rr.wrongRows;
      for (const std::string& v : rr.firstWrongValues) out << " " << v;
    }
    r.outcome = out.str();
    std::istringstream in(log.Text());
    std::string line;
    while (std::getline(in, line)) {
      // Cuts the time before the first tab. Without a tab, find gives npos, and npos + 1 wraps to
      // 0, which keeps the whole line.
      const std::string entry = line.substr(line.find('\t') + 1);
      // The timing line differs from run to run, so it is left out of the comparison.
      if (entry.rfind("Project executed:", 0) != 0) r.log += entry + "\n";
    }
    r.opened = opened;
    return r;
  }
};

// The last argument names each instance after its server; gtest needs these names unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, RunWorkersServerTest,
                         ::testing::Values(testdb::Postgres(), testdb::PostgresNative(), testdb::MariaDb()),
                         [](const ::testing::TestParamInfo<Server>& p) { return std::string(p.param.name); });

TEST_P(RunWorkersServerTest, ATableReadInRangesGivesTheReportOfOneScan) {
  // The four digits give 1 to 10000, cut at 5000. Deleting the 714 multiples of 7 leaves gaps in
  // the keys, and on PostgreSQL the update writes new row versions, so ctid order no longer
  // follows id.
  Make(R"(
    drop table if exists wk_big;
    drop table if exists wk_small;
    drop table if exists wk_digits;
    create table wk_digits (d integer);
    insert into wk_digits values (0), (1), (2), (3), (4), (5), (6), (7), (8), (9);
    create table wk_big (id integer primary key, code varchar(40), n integer);
    insert into wk_big
      select i, case when i % 9 = 0 then 'bad' else 'good' end, i % 101
      from (select a.d * 1000 + b.d * 100 + c.d * 10 + e.d + 1 as i
            from wk_digits a, wk_digits b, wk_digits c, wk_digits e) s
      where i <= 5000;
    delete from wk_big where id % 7 = 0;
    update wk_big set n = n + 1000 where id % 50 = 0;
    create table wk_small (id integer primary key, v integer);
    insert into wk_small values (1, 1), (2, -2), (3, 3);
    drop table if exists wk_nokey;
    create table wk_nokey (v integer);
    insert into wk_nokey select i % 5 from
      (select a.d * 1000 + b.d * 100 + c.d * 10 + e.d + 1 as i
       from wk_digits a, wk_digits b, wk_digits c, wk_digits e) s where i <= 3000;
  )");
  std::vector<Rule> rules;
  rules.push_back(MakeRule("wk_big", "code", kCheckCompareValue, "good", kOpEqual));
  rules.push_back(MakeRule("wk_big", "n", kCheckCompareValue, "100", kOpLess));
  rules.push_back(MakeRule("wk_small", "v", kCheckCompareValue, "0", kOpGreater));
  // Large, without a key: read whole (its order is the server's).
  rules.push_back(MakeRule("wk_nokey", "v", kCheckCompareValue, "3", kOpLess));
  const Result one = Run(rules, 1);
  EXPECT_EQ(one.opened, 0);
  // Shows that the baseline found wrong rows, so the comparisons below are not between empty
  // results.
  EXPECT_NE(one.report.find("bad"), std::string::npos);
  // 3000 is the rows checked by the wk_nokey rule, the whole table.
  EXPECT_NE(one.outcome.find(" | 3000 "), std::string::npos) << one.outcome;
  const Result many = Run(rules, 4);
  EXPECT_GT(many.opened, 2) << "the large table is read in ranges";
  EXPECT_EQ(one.report, many.report);
  EXPECT_EQ(one.outcome, many.outcome);
  EXPECT_EQ(one.log, many.log);
}

}  // namespace
