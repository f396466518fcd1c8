// Few workers on many small tables: most scans end while an earlier one is
// still being read, so what they found waits in their buffers and is merged
// later, many scans at a time, by whichever worker ends the scan they wait
// for. The report, statements, log and outcome are still those of one
// worker. (The ThreadSanitizer round of scripts/test runs this too: the
// buffered merges are where the workers hand each other the most.)

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "run_fixture.h"
#include "support/temp_dir.h"

namespace {

using enginetest::LogCapture;
using enginetest::MakeRule;
using enginetest::SqliteExec;
using runtest::CleanRule;
using runtest::RunBench;

constexpr int kTables = 40;

// Table tK has 300 + 40 K rows: every ninth s NULL (the others are the wrong
// rows of "s is NULL"), v from 0 to 16.
void MakeTables(const std::string& path) {
  std::string sql;
  for (int k = 1; k <= kTables; ++k) {
    const std::string t = "t" + std::to_string(k);
    sql += "create table " + t + " (id integer primary key, v integer, s text);" +
           "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
           std::to_string(300 + 40 * k) + ") insert into " + t +
           " select i, i % 17, case when i % 9 = 0 then null else 'x' || i end from n;";
  }
  SqliteExec(path, sql);
}

// The log's entries without their times and without the timing line.
std::string LogEntries(const std::string& log) {
  std::istringstream in(log);
  std::string line, out;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    const std::string entry = tab == std::string::npos ? line : line.substr(tab + 1);
    if (entry.compare(0, 17, "Project executed:") != 0) out += entry + "\n";
  }
  return out;
}

struct Result {
  std::string report, log, outcome, statements, data;
  int workersOpened = 0;
};

// A run of kind `kind` (0 verification, 1 cleaning) with `jobs` workers on
// a fresh copy of the tables.
Result RunTables(TempDir& dir, int32_t kind, int32_t jobs) {
  const std::string db = dir.File("tables" + std::to_string(kind) + "_" + std::to_string(jobs) + ".db");
  MakeTables(db);
  RunBench bench(0, "Database=" + db);
  bench.console = 1;
  int opened = 0;  // counted on the run's own thread, before the workers start
  bench.workerSession = [db, &opened](size_t, std::string&) {
    ++opened;
    return enginetest::Connect(0, "Database=" + db);
  };
  bench.Rebuild([](const TableProgress&) {});
  bench.runner->jobs = jobs;
  std::vector<Rule> rules;
  for (int k = 1; k <= kTables; ++k) {
    const std::string t = "t" + std::to_string(k);
    if (kind == 0) {
      rules.push_back(MakeRule(t, "s", kCheckIsNull));
      rules.push_back(MakeRule(t, "v", kCheckCompareValue, "15", kOpLess));
    } else {
      rules.push_back(CleanRule(t, "s", kCheckIsNull, "", kActReplaceValue, "none"));
      rules.push_back(CleanRule(t, "v", kCheckCompareValue, "15", kActSetNull));
      rules.back().opCode = kOpGreaterEqual;
    }
  }
  bench.SetRules(rules);
  LogCapture log;
  const std::string tsv = bench.dir.File("report.txt");
  Result r;
  if (kind == 0)
    bench.Verify(tsv, 2);
  else
    bench.Clean(tsv, 2);
  r.report = ReadFile(tsv);
  const RunOutcome& o = bench.runner->outcome;
  std::ostringstream out;
  out << o.rowsRead << " " << o.wrongRows << " " << o.rulesWithHits << " " << o.stopped << " "
      << o.executed << " " << o.refused << "\n";
  for (const RuleResult& rr : o.ruleResults)
    out << rr.number << " " << rr.table << "." << rr.column << " " << rr.rowsChecked << " "
        << rr.wrongRows << "\n";
  r.outcome = out.str();
  for (const BoundStatement& st : bench.runner->statements)
    r.statements += st.sql + " " + std::to_string(st.record) + "\n";
  for (const char* t : {"t1", "t17", "t40"})
    r.data += enginetest::SqliteValue(
        db, std::string("select group_concat(id || ':' || coalesce(v, 'NULL') || ':' || ") +
                "coalesce(s, 'NULL'), ',') from " + t);
  r.log = LogEntries(log.Text());
  r.workersOpened = opened;
  // Each run reads a copy of its own name.
  for (std::string* text : {&r.report, &r.log}) {
    for (size_t at = text->find(db); at != std::string::npos; at = text->find(db, at))
      text->replace(at, db.size(), "DB");
  }
  return r;
}

TEST(RunWorkersTablesTest, FewWorkersOnManyTablesGiveTheResultsOfOne) {
  TempDir dir;
  for (int32_t kind : {0, 1}) {
    const Result one = RunTables(dir, kind, 1);
    ASSERT_FALSE(one.report.empty());
    if (kind == 0) {
      EXPECT_NE(one.outcome.find(" t40.s 1900 1689\n"), std::string::npos) << one.outcome;
    } else {
      EXPECT_NE(one.statements.find("update "), std::string::npos) << one.statements;
    }
    for (int32_t jobs : {2, 3}) {
      const Result many = RunTables(dir, kind, jobs);
      const std::string what = "kind " + std::to_string(kind) + ", jobs " + std::to_string(jobs);
      EXPECT_EQ(many.workersOpened, jobs) << what;
      EXPECT_EQ(one.report, many.report) << what;
      EXPECT_EQ(one.log, many.log) << what;
      EXPECT_EQ(one.outcome, many.outcome) << what;
      EXPECT_EQ(one.statements, many.statements) << what;
      EXPECT_EQ(one.data, many.data) << what;
    }
  }
}

}  // namespace
