/*
 * Supplies the benchmarks with a SQLite test table, rules to check on it and a plain scan as the
 * baseline. SqliteFile creates and fills the database on its first call and afterwards returns the
 * same path. RawSqliteScan reads that file directly, while TenRules names the table's columns, so
 * a change to the schema or the fill data has to be carried into the rules.
 */
#include "bench_table.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int64_t Rows() {
  const char* env = std::getenv("VELDRA_BENCH_ROWS");
  // Text that is not a number gives 0.
  return env ? std::atoll(env) : 1000000;
}

double MaxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // A high-water mark of the whole process that never falls, so a benchmark's figure includes
  // whatever ran before it.
  return static_cast<double>(u.ru_maxrss);
}

// The insert in kFill names no columns, so its select must keep this column order.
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
                           ("veldra-bench-" + std::to_string(::getpid()) + ".db"))
                              .string();
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    char fill[2048];
    // kFill is a format string: %lld takes the row count and each %% becomes the single % that SQL
    // needs. The buffer must hold the expanded text, or snprintf cuts the statement short.
    std::snprintf(fill, sizeof fill, kFill, static_cast<long long>(Rows()));
    sqlite3_exec(db, fill, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::atexit([] { std::remove(SqliteFile().c_str()); });
    return p;
  }();
  return path;
}

Rule MakeRule(const char* column, int32_t check, const char* value, int32_t op) {
  Rule r;
  r.table = "bench_rows";
  r.column = column;
  r.colCheck = check;
  r.value = value;
  r.opCode = op;
  return r;
}

// The rules meet good and bad data. Row 77, for example, has the name "smith" (77 % 7 = 0), the
// e-mail "broken.address" (77 % 11 = 0) and the country "Atlantis" (77 % 5 = 2), but a sound zip,
// "00077".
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
        // Fetched before the byte count below, because the conversion to text can change the
        // length. NULL columns give a null pointer and are not copied.
        const unsigned char* t = sqlite3_column_text(st, c);
        if (t) buffer.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, c));
      }
      ++rows;
    }
    // Must come before the close: sqlite3_close refuses while a statement is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(rows);
  state.counters["maxrss_kB"] = MaxRssKb();
}

