#pragma once
// The benchmark table shared by the engine and run benchmarks: bench_rows,
// VELDRA_BENCH_ROWS rows (default 1,000,000) of deterministic dirty data in
// a temporary SQLite file made once per process, ten rules of mixed check
// types over it, and the raw scan through the SQLite API that the engine is
// measured against.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "project/rule_collection.h"

// The table's row count (VELDRA_BENCH_ROWS, default 1,000,000).
int64_t Rows();
// The process's peak resident size in kB.
double MaxRssKb();
// The SQL that creates bench_rows, and the one that fills it ("%lld": rows).
extern const char* kCreate;
extern const char* kFill;
// The temporary database file, made at the first call and removed at exit.
const std::string& SqliteFile();
// A rule on bench_rows.
Rule MakeRule(const char* column, int32_t check, const char* value = "", int32_t op = 0);
// Ten rules of mixed check types (three of them patterns).
void TenRules(RuleCollection& rules);
// Every column of every row read as text through the SQLite API: the floor.
void RawSqliteScan(benchmark::State& state);
