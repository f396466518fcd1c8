// The row loop of the engine against the raw scan of the same table.
//
//   RawSqliteScan     every column of every row read as text through the
//                     SQLite API: the floor
//   RunnerScan        PrepareTable + Fetch + ReadRow: the engine's row source
//   RunnerVerify10    the same with ten rules of mixed check types decided
//                     on every row (three of them patterns)
//   Checks/SET/planned  a set of rules decided on every row through the plan
//                     (CheckPlanned: pattern compiled and written operands
//                     read once per rule)
//   Checks/SET/direct   the same rules decided through CheckCondition, which
//                     reads the operands anew and looks the pattern up in
//                     the cache on every row. Both decide on up to 200,000
//                     rows read before the clock runs (checks per second,
//                     no scan). Sets: numbers (a comparison and a range),
//                     known (three built-in forms), patterns (three patterns
//                     taking turns), like.
//   RunnerScanOdbc    the row source over ODBC, when VELDRA_BENCH_ODBC holds
//                     a connection string whose database has the table
//                     bench_rows (made here when missing)
//
// The table has VELDRA_BENCH_ROWS rows (default 1,000,000), made once in a
// temporary file. Each benchmark reports rows per second and the peak
// resident size of the process (maxrss_kB): run it with 1M and with 10M rows
// to see that a scan's memory does not grow with the table.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/db.h"
#include "common/settings.h"
#include "bench_table.h"
#include "engine/runner.h"
#include "project/rule_collection.h"

namespace {

void RunnerLoop(benchmark::State& state, int32_t dsType, const std::string& conn, bool rules_on) {
  std::unique_ptr<CDB> main = CDB::newDB(dsType);
  std::unique_ptr<CDB> lookup = CDB::newDB(dsType);
  CONN_INFO info;
  info.dsType = dsType;
  info.connectionString = conn;
  if (!CDB::isOK(main->Connect(info)) || !CDB::isOK(lookup->Connect(info))) {
    state.SkipWithError(main->LastError.c_str());
    return;
  }
  RuleCollection rules;
  if (rules_on)
    TenRules(rules);
  else
    rules.Append(MakeRule("id", kCheckUnconditional));
  Settings settings;
  settings.Add("NullIsNull", 1, 0, "0");
  settings.Add("DateConversion", 0, 0, "");
  RunnerHost host;
  host.rules = &rules;
  host.mainSession = [&] { return main.get(); };
  host.lookupSession = [&] { return lookup.get(); };
  host.settings = &settings;
  int32_t console = 1;
  host.consoleMode = &console;
  Runner runner(std::move(host));
  int64_t rows = 0, hits = 0;
  for (auto _ : state) {
    runner.StartRun(nullptr, 0);
    if (!runner.PrepareTable(0)) {
      state.SkipWithError("the table cannot be read");
      return;
    }
    while (CDB::isOK(main->Fetch(0))) {
      runner.ReadRow(1);
      if (rules_on)
        for (Runner::PlannedRule& p : runner.plan) hits += runner.CheckPlanned(p) ? 0 : 1;
      ++rows;
    }
    main->CloseCursor(0);
  }
  state.SetItemsProcessed(rows);
  state.counters["maxrss_kB"] = MaxRssKb();
  state.counters["hits"] = static_cast<double>(hits);
}

// The rules of check set `set` (see the top).
void CheckSet(int64_t set, RuleCollection& rules) {
  switch (set) {
    case 0: {
      rules.Append(MakeRule("qty", kCheckCompareValue, "0", kOpGreaterEqual));
      Rule range = MakeRule("price", kCheckInRange);
      range.from = "0.5";
      range.to = "95";
      rules.Append(range);
      break;
    }
    case 1: {
      const std::pair<const char*, int32_t> forms[] = {{"email", kKnownEmail}, {"email", 7}, {"zip", kKnownZipUsa}};
      for (const auto& [column, kind] : forms) {
        Rule r = MakeRule(column, kCheckKnownData);
        r.KnownData = kind;
        rules.Append(r);
      }
      break;
    }
    case 2:
      rules.Append(MakeRule("email", kCheckMatchRegex, "^[a-z0-9.]+@[a-z]+\\.com$"));
      rules.Append(MakeRule("name", kCheckMatchRegex, "^Smith [0-9]+$"));
      rules.Append(MakeRule("zip", kCheckMatchRegex, "^[0-9]{5}$"));
      break;
    default:
      rules.Append(MakeRule("name", kCheckCompareValue, "Smith%", kOpLike));
      break;
  }
}

const char* const kCheckSets[] = {"numbers", "known", "patterns", "like"};

void Checks(benchmark::State& state, bool planned) {
  const int64_t set = state.range(0);
  state.SetLabel(kCheckSets[set]);
  std::unique_ptr<CDB> main = CDB::newDB(0);
  CONN_INFO info;
  info.dsType = 0;
  info.connectionString = "Database=" + SqliteFile();
  if (!CDB::isOK(main->Connect(info))) {
    state.SkipWithError(main->LastError.c_str());
    return;
  }
  RuleCollection rules;
  CheckSet(set, rules);
  Settings settings;
  settings.Add("NullIsNull", 1, 0, "0");
  settings.Add("DateConversion", 0, 0, "");
  RunnerHost host;
  host.rules = &rules;
  host.mainSession = [&] { return main.get(); };
  host.lookupSession = [&] { return main.get(); };
  host.settings = &settings;
  int32_t console = 1;
  host.consoleMode = &console;
  Runner runner(std::move(host));
  // The rows are read before the clock runs and swapped into the runner's
  // row buffers one by one, so that only the checks are timed.
  struct HeldRow {
    std::vector<std::string> texts;        // the row's own copies
    std::vector<std::string_view> values;  // views into `texts`
    std::vector<int32_t> nulls;
    std::vector<DbValueClass> classes;
    std::vector<double> reals;
  };
  std::vector<HeldRow> rows;
  runner.StartRun(nullptr, 0);
  if (!runner.PrepareTable(0)) {
    state.SkipWithError("the table cannot be read");
    return;
  }
  while (CDB::isOK(main->Fetch(0)) && static_cast<int64_t>(rows.size()) < 200000) {
    runner.ReadRow(1);
    HeldRow& held_row = rows.emplace_back();
    held_row.texts.assign(runner.rowValues.begin(), runner.rowValues.end());
    held_row.values.assign(held_row.texts.begin(), held_row.texts.end());
    held_row.nulls = runner.rowNull;
    held_row.classes = runner.rowClasses;
    held_row.reals = runner.rowReals;
  }
  main->CloseCursor(0);
  int64_t checks = 0, held = 0;
  std::string value;
  const auto swap_in = [&](HeldRow& r) {
    runner.rowValues.swap(r.values);
    runner.rowNull.swap(r.nulls);
    runner.rowClasses.swap(r.classes);
    runner.rowReals.swap(r.reals);
  };
  for (auto _ : state) {
    for (HeldRow& r : rows) {
      swap_in(r);
      for (Runner::PlannedRule& p : runner.plan) {
        if (planned) {
          held += runner.CheckPlanned(p) == 1;
        } else {
          value = runner.rowValues[p.column];
          ConditionEvaluator& conditions = runner.Conditions();
          held += conditions.CheckCondition(value, runner.rowNull[p.column], *p.rule,
                                            conditions.ValueTypeCode(p.column)) == 1;
        }
        ++checks;
      }
      swap_in(r);
    }
  }
  state.SetItemsProcessed(checks);
  state.counters["held"] = static_cast<double>(held);
}

void ChecksPlanned(benchmark::State& state) { Checks(state, true); }
void ChecksDirect(benchmark::State& state) { Checks(state, false); }

void RunnerScan(benchmark::State& state) {
  RunnerLoop(state, 0, "Database=" + SqliteFile(), false);
}
void RunnerVerify10(benchmark::State& state) {
  RunnerLoop(state, 0, "Database=" + SqliteFile(), true);
}

void RunnerScanOdbc(benchmark::State& state) {
  const char* conn = std::getenv("VELDRA_BENCH_ODBC");
  if (!conn) {
    state.SkipWithError("VELDRA_BENCH_ODBC is not set");
    return;
  }
  std::unique_ptr<CDB> db = CDB::newDB(1);
  CONN_INFO info;
  info.dsType = 1;
  info.connectionString = conn;
  if (CDB::isOK(db->Connect(info)) &&
      !CDB::isOK(db->ExecuteDirect("select count(*) from bench_rows"))) {
    db->ExecuteDirect(
        "create table bench_rows (id integer primary key, name text, email text, zip text, "
        "qty integer, price real, country text, note text)");
    db->ExecuteDirect("insert into bench_rows select i, 'Smith ' || (i % 1000), 'user' || i || "
                      "'@example.com', lpad((i % 100000)::text, 5, '0'), i % 500 - 10, "
                      "(i % 10000) / 100.0, 'Germany', 'note ' || i from generate_series(1, " +
                      std::to_string(Rows()) + ") i");
  }
  db->Disconnect();
  RunnerLoop(state, 1, conn, state.range(0) != 0);
}

BENCHMARK(RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RunnerScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RunnerVerify10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ChecksPlanned)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(ChecksDirect)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(RunnerScanOdbc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
