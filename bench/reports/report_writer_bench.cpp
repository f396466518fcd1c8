// The report writer with a run's worth of records: how fast records are
// added and written, and how much memory 100,000 of them hold; and the HTML
// report of a run of 1,000,000 records over twenty rules under the
// per-rule limit of 1,000 records (the project's default), against the same
// report unlimited and the tab-separated one.
//
// Counters: "heap_MB" is the heap in use with the records held (mallinfo2),
// "peak_rss_MB" the process's peak resident size so far, "file_MB" the size
// of the report written. With VELDRA_BENCH_REPORT_COPY=PATH the last report
// of BM_WriteLargeRun is copied there (to time how fast a browser opens it).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/report_writer.h"

namespace {

constexpr uint32_t kRecords = 100000;

// Records as a verification run of three rules makes them: two rules with a
// fixed text, one with a compared value that differs on every row.
void Fill(ReportWriter& w) {
  char value[64], key[16], rule[96];
  for (uint32_t i = 1; i <= kRecords; ++i) {
    std::snprintf(key, sizeof key, "%u", 100000 + i);
    switch (i % 3) {
      case 0:
        std::snprintf(value, sizeof value, "john.smith%u@example", i);
        w.AddRecord(i, "customers", "email", value, "", "customers.email value is e-mail address",
                    "", key);
        break;
      case 1:
        std::snprintf(value, sizeof value, "%05u-12", i % 100000);
        w.AddRecord(i, "customers", "zip", value, "", "customers.zip value is ZIP code (USA)",
                    "country = 'US'", key);
        break;
      default:
        std::snprintf(value, sizeof value, "%u.50", i);
        std::snprintf(rule, sizeof rule, "orders.amount <= '$$@''credit_limit''' (%u.00)", i / 2);
        w.AddRecord(i, "orders", "amount", value, "", rule, "", key);
    }
  }
}

double HeapMB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_AddRecords(benchmark::State& state) {
  double held = 0;
  for (auto _ : state) {
    ReportWriter w;
    const double before = HeapMB();
    w.Reset(FormatHtml);
    Fill(w);
    held = HeapMB() - before;
    benchmark::DoNotOptimize(w.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["heap_MB"] = held;
  state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_AddRecords)->Unit(benchmark::kMillisecond);

void BM_WriteReport(benchmark::State& state) {
  const int32_t format = static_cast<int32_t>(state.range(0));
  const std::string path =
      (std::filesystem::temp_directory_path() / ("veldra_bench_report_" + std::to_string(getpid())))
          .string();
  ReportWriter w;
  w.Reset(format);
  Fill(w);
  for (auto _ : state) w.WriteExecutionReport(path, "id", 0);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1048576.0;
  state.counters["peak_rss_MB"] = PeakRssMB();
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteReport)->Arg(FormatHtml)->Arg(FormatText)->Unit(benchmark::kMillisecond);

constexpr uint32_t kLargeRun = 1000000;
constexpr uint32_t kLargeRules = 20;

// A run of kLargeRun records over kLargeRules rules on two tables, the
// records interleaved as a scan adds them (row by row, each rule in turn),
// with the summary a run gives.
void FillLargeRun(ReportWriter& w) {
  std::vector<ReportRule> rules;
  for (uint32_t k = 0; k < kLargeRules; ++k) {
    ReportRule& r = rules.emplace_back();
    r.number = static_cast<int32_t>(k + 1);
    r.table = k < kLargeRules / 2 ? "customers" : "orders";
    r.column = "column_" + std::to_string(k);
    r.description = r.table + "." + r.column + " value is e-mail address";
    r.rowsChecked = 2 * kLargeRun / kLargeRules;
    r.wrongRows = kLargeRun / kLargeRules;
  }
  char value[64], key[16];
  w.SetKeyColumns("id");
  for (uint32_t i = 0; i < kLargeRun; ++i) {
    const uint32_t k = i % kLargeRules;
    const uint32_t row = i / kLargeRules + 1;
    std::snprintf(key, sizeof key, "%u", row);
    std::snprintf(value, sizeof value, i % 7 == 0 ? "john.smith%u@example " : "john%u@@example",
                  row);
    w.SetRecordRule(k);
    w.AddRecord(row, rules[k].table, rules[k].column, value, "", rules[k].description, "", key,
                i % 11 == 0);
  }
  w.SetRules(std::move(rules));
}

// Arguments: the format and the per-rule limit (0 = none).
void BM_WriteLargeRun(benchmark::State& state) {
  const int32_t format = static_cast<int32_t>(state.range(0));
  const std::string path =
      (std::filesystem::temp_directory_path() / ("veldra_bench_large_" + std::to_string(getpid())))
          .string();
  ReportWriter w;
  w.Reset(format);
  w.SetRecordLimit(static_cast<int32_t>(state.range(1)));
  FillLargeRun(w);
  for (auto _ : state) w.WriteExecutionReport(path, "id", 0);
  state.SetItemsProcessed(state.iterations() * kLargeRun);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1048576.0;
  state.counters["peak_rss_MB"] = PeakRssMB();
  if (const char* copy = std::getenv("VELDRA_BENCH_REPORT_COPY"); copy != nullptr && *copy != 0) {
    std::error_code ec;
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteLargeRun)
    ->Args({FormatHtml, 1000})
    ->Args({FormatHtml, 0})
    ->Args({FormatText, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
