// The report writer with a run's worth of records: how fast records are
// added and written, and how much memory 100,000 of them hold.
//
// Counters: "heap_MB" is the heap in use with the records held (mallinfo2),
// "peak_rss_MB" the process's peak resident size so far.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace
