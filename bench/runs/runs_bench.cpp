// Whole runs against the raw scan of the same table, side by side:
//
//   RawSqliteScan          every column of every row read as text through
//                          the SQLite API: the floor
//   VerificationRun        Runner::RunVerification with ten rules of mixed
//                          check types (three of them patterns), console
//                          mode, no report
//   VerificationRunReport  the same, every broken rule reported and the
//                          tab-separated report written
//   ExecuteStatements      one-row UPDATEs of a cleaning run (values bound)
//                          executed in one transaction behind savepoints
//                          (items = statements)
//
// The table has VELDRA_BENCH_ROWS rows (default 1,000,000), made once in a
// temporary file.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/db.h"
#include "common/settings.h"
#include "common/silent_ui.h"
#include "bench_table.h"
#include "engine/runner.h"
#include "engine/statement_exec.h"
#include "project/rule_collection.h"

namespace {


void Verification(benchmark::State& state, bool with_report) {
  const std::string conn = "Database=" + SqliteFile();
  std::unique_ptr<CDB> main = CDB::newDB(0);
  std::unique_ptr<CDB> lookup = CDB::newDB(0);
  CONN_INFO info;
  info.dsType = 0;
  info.connectionString = conn;
  if (!CDB::isOK(main->Connect(info)) || !CDB::isOK(lookup->Connect(info))) {
    state.SkipWithError(main->LastError.c_str());
    return;
  }
  RuleCollection rules;
  TenRules(rules);
  Settings settings;
  settings.Add("NullIsNull", 1, 0, "0");
  settings.Add("DateConversion", 0, 0, "");
  settings.Add("OpenReport", 1, 0, "0");
  SilentUi ui;
  RunnerHost host;
  host.rules = &rules;
  host.mainSession = [&] { return main.get(); };
  host.lookupSession = [&] { return lookup.get(); };
  host.settings = &settings;
  host.ui = &ui;
  int32_t console = 1;
  host.consoleMode = &console;
  Runner runner(std::move(host));
  const std::string report =
      with_report ? SqliteFile() + ".report.txt" : std::string();
  int64_t rows = 0, hits = 0;
  for (auto _ : state) {
    runner.RunVerification(nullptr, -1, 2, report);
    rows += runner.rowsRead;
    hits += runner.hits;
  }
  if (!report.empty()) std::remove(report.c_str());
  state.SetItemsProcessed(rows);
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["records"] = static_cast<double>(runner.report.RecordCount());
  state.counters["maxrss_kB"] = MaxRssKb();
}

void VerificationRun(benchmark::State& state) { Verification(state, false); }
void VerificationRunReport(benchmark::State& state) { Verification(state, true); }

void ExecuteUpdates(benchmark::State& state) {
  const int64_t n = Rows() < 100000 ? Rows() : 100000;
  // As a cleaning run makes them: a review text, and the SQL with the new
  // text and the integer key bound.
  std::vector<BoundStatement> sql(static_cast<size_t>(n));
  for (int64_t i = 1; i <= n; ++i) {
    BoundStatement& st = sql[static_cast<size_t>(i - 1)];
    st.text = "update \"bench_rows\" set \"note\"='checked' where \"id\"=" + std::to_string(i);
    st.sql = "update \"bench_rows\" set \"note\"=? where \"id\"=?";
    st.params.resize(2);
    st.params[0].text = "checked";
    st.params[1].cls = DbValueClass::kInteger;
    st.params[1].integer = i;
    st.params[1].text = std::to_string(i);
  }
  std::unique_ptr<CDB> db = CDB::newDB(0);
  CONN_INFO info;
  info.dsType = 0;
  info.connectionString = "Database=" + SqliteFile();
  if (!CDB::isOK(db->Connect(info))) {
    state.SkipWithError(db->LastError.c_str());
    return;
  }
  SilentUi ui;
  int64_t done = 0;
  for (auto _ : state) {
    const ExecCounts c = ExecuteStatements(*db, sql, nullptr, ui, "Runner");
    done += c.ok;
  }
  state.SetItemsProcessed(done);
}

BENCHMARK(RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(VerificationRun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(VerificationRunReport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExecuteUpdates)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
