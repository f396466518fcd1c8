// The row loop of the engine against the raw scan of the same table.
//
//   RawSqliteScan     every column of every row read as text through the
//                     SQLite API: the floor
//   RunnerScan        PrepareTable + Fetch + ReadRow: the engine's row source
//   RunnerVerify10    the same with ten rules of mixed check types decided
//                     on every row (three of them patterns)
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
#include "engine/runner.h"
#include "project/rule_collection.h"

namespace {

int64_t Rows() {
  const char* env = std::getenv("VELDRA_BENCH_ROWS");
  return env ? std::atoll(env) : 1000000;
}

double MaxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss);
}

const char* kCreate = R"(
  create table bench_rows (id integer primary key, name text, email text, zip text,
                           qty integer, price real, country text, note text);
)";

// Deterministic dirty data: mostly good values, some bad ones.
const char* kFill = R"(
  with recursive n(i) as (select 1 union all select i + 1 from n where i < %lld)
  insert into bench_rows
  select i,
         case i %% 7 when 0 then 'smith' else 'Smith ' || (i %% 1000) end,
         case i %% 11 when 0 then 'broken.address' else 'user' || i || '@example.com' end,
         case i %% 13 when 0 then '1234' else printf('%%05d', i %% 100000) end,
         i %% 500 - 10,
         (i %% 10000) / 100.0,
         case i %% 5 when 0 then 'Germany' when 1 then 'France' when 2 then 'Atlantis'
                     when 3 then 'Japan' else 'Canada' end,
         case i %% 17 when 0 then null else 'note ' || i end
  from n;
)";

const std::string& SqliteFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() /
                           ("veldra-engine-bench-" + std::to_string(::getpid()) + ".db"))
                              .string();
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    char fill[2048];
    std::snprintf(fill, sizeof fill, kFill, static_cast<long long>(Rows()));
    sqlite3_exec(db, fill, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::atexit([] { std::remove(SqliteFile().c_str()); });
    return p;
  }();
  return path;
}

Rule MakeRule(const char* column, int32_t check, const char* value = "", int32_t op = 0) {
  Rule r;
  r.table = "bench_rows";
  r.column = column;
  r.colCheck = check;
  r.value = value;
  r.opCode = op;
  return r;
}

void TenRules(RuleCollection& rules) {
  rules.Append(MakeRule("qty", kCheckCompareValue, "0", kOpGreaterEqual));
  Rule range = MakeRule("price", kCheckInRange);
  range.from = "0.5";
  range.to = "95";
  rules.Append(range);
  rules.Append(MakeRule("name", kCheckCompareValue, "Smith%", kOpLike));
  rules.Append(MakeRule("email", kCheckMatchRegex, "^[a-z0-9.]+@[a-z]+\\.com$"));
  Rule zip = MakeRule("zip", kCheckKnownData);
  zip.KnownData = kKnownZipUsa;
  rules.Append(zip);
  rules.Append(MakeRule("country", kCheckInValueList, "Germany,France,Japan,Canada"));
  rules.Append(MakeRule("note", kCheckIsNull));
  rules.Append(MakeRule("name", kCheckContains, "ith"));
  rules.Append(MakeRule("note", kCheckIsEmpty));
  rules.Append(MakeRule("qty", kCheckCompareValue, "@'id'", kOpLess));
}

void RawSqliteScan(benchmark::State& state) {
  int64_t rows = 0;
  std::string buffer;
  SqliteFile();  // made before the clock runs
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(SqliteFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select * from bench_rows", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < n; ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        if (t) buffer.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, c));
      }
      ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(rows);
  state.counters["maxrss_kB"] = MaxRssKb();
}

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
  _Settings settings;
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
BENCHMARK(RunnerScanOdbc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
