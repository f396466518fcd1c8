#include "engine/table_ranges.h"

#include <cstdlib>
#include <optional>

#include "common/db.h"
#include "common/db_object.h"
#include "common/sql_types.h"
#include "engine/scan_plan.h"
#include "engine/value_compare.h"

namespace {

// The first row's columns of `sql` on statement 0 as integers; false when
// the query fails, gives no row or a cell is no integer (NULL included).
bool QueryIntegers(CDB& db, const std::string& sql,
                   const std::vector<std::optional<std::string>>& params, int64_t* out, int n) {
  const DbStatus status = params.empty() ? db.ExecuteOne(sql, 0) : db.ExecuteParams(sql, params, 0);
  bool ok = CDB::isOK(status) && CDB::isOK(db.Fetch(0));
  for (int c = 0; ok && c < n; ++c) {
    std::string text;
    int32_t length = 0;
    ok = CDB::isOK(db.GetData(c + 1, text, length, 0, 0)) && length > 0;
    if (!ok) break;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    ok = end != text.c_str() && *end == '\0';
    out[c] = v;
  }
  db.CloseCursor(0);
  return ok;
}

// Bounds b[0] < ... < b[n] over [lo, hi]: n ranges of about equal width.
std::vector<int64_t> Bounds(int64_t lo, int64_t hi, int32_t n) {
  std::vector<int64_t> b;
  const long double width = static_cast<long double>(hi) - static_cast<long double>(lo) + 1;
  for (int32_t k = 0; k <= n; ++k)
    b.push_back(lo + static_cast<int64_t>(width * k / n));
  return b;
}

// The ranges of `name` between bounds, each written by `term`.
template <typename Term>
std::vector<TableRange> Ranges(const std::vector<int64_t>& b, int64_t rows, Term term) {
  std::vector<TableRange> out;
  const size_t n = b.size() - 1;
  for (size_t k = 0; k < n; ++k) {
    TableRange& r = out.emplace_back();
    if (k > 0) r.predicate = term(">=", b[k]);
    if (k + 1 < n) r.predicate += (r.predicate.empty() ? "" : " and ") + term("<", b[k + 1]);
    r.rows = rows / static_cast<int64_t>(n);
  }
  return out;
}

// The number of ranges: at most `parts`, none smaller than half the
// threshold (so a table just past it is read in two).
int32_t RangeCount(int64_t rows, int32_t parts, int64_t minRows) {
  const int64_t least = minRows / 2 > 0 ? minRows / 2 : 1;
  int64_t n = rows / least;
  if (n > parts) n = parts;
  return static_cast<int32_t>(n);
}

std::vector<TableRange> SplitSqlite(CDB& db, const std::string& quoted, int32_t parts, int64_t minRows) {
  // A column of one of these names would stand for it in the predicate.
  if (!CDB::isOK(db.ExecuteOne("select * from " + quoted + " where 1=0", 0))) {
    db.CloseCursor(0);
    return {};
  }
  int32_t count = 0;
  db.NumResultColumns(count, 0);
  for (int32_t c = 0; c < count; ++c) {
    FLD_DESC desc;
    if (!CDB::isOK(db.DescribeColumn(c, desc, 0))) {
      db.CloseCursor(0);
      return {};
    }
    std::string lower;
    for (char ch : desc.Name()) lower += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    if (lower == "rowid" || lower == "oid" || lower == "_rowid_") {
      db.CloseCursor(0);
      return {};
    }
  }
  db.CloseCursor(0);
  // The whole scan must be the table's own, in rowid order.
  std::string plan;
  if (!ScanPlanText(db, "select * from " + quoted, plan)) return {};
  if (plan.find("INDEX") != std::string::npos || plan.rfind("SCAN ", 0) != 0 ||
      plan.find('\n') + 1 != plan.size())
    return {};
  // Each bound a query of its own: SQLite reads one min() or max() from the
  // b-tree's end, but both in one query scan the table.
  int64_t v[2] = {0, 0};
  if (!QueryIntegers(db, "select min(rowid) from " + quoted, {}, &v[0], 1) ||
      !QueryIntegers(db, "select max(rowid) from " + quoted, {}, &v[1], 1))
    return {};
  const int64_t rows = v[1] - v[0] + 1;
  if (rows < minRows) return {};
  const int32_t n = RangeCount(rows, parts, minRows);
  if (n < 2) return {};
  return Ranges(Bounds(v[0], v[1], n), rows,
                [](const char* op, int64_t at) { return "rowid " + std::string(op) + " " + std::to_string(at); });
}

std::vector<TableRange> SplitPostgres(CDB& db, const std::string& quoted, int32_t parts, int64_t minRows) {
  std::string plan;
  if (!ScanPlanText(db, "select * from " + quoted, plan)) return {};
  if (plan.rfind("Seq Scan on ", 0) != 0 || plan.find('\n') + 1 != plan.size()) return {};
  const std::vector<std::optional<std::string>> params = {quoted, quoted};
  int64_t v[2] = {0, 0};
  if (!QueryIntegers(db,
                     "select pg_catalog.pg_relation_size(to_regclass(?)) / "
                     "cast(pg_catalog.current_setting('block_size') as bigint), "
                     "cast(reltuples as bigint) from pg_catalog.pg_class "
                     "where oid = to_regclass(?) and relkind = 'r'",
                     params, v, 2))
    return {};
  const int64_t pages = v[0];
  // A table never analyzed has no estimate (-1): its pages stand in, at a
  // guess of 50 rows a page.
  const int64_t rows = v[1] >= 0 ? v[1] : pages * 50;
  if (rows < minRows || pages < 2) return {};
  int32_t n = RangeCount(rows, parts, minRows);
  if (n > pages) n = static_cast<int32_t>(pages);
  if (n < 2) return {};
  return Ranges(Bounds(0, pages - 1, n), rows, [](const char* op, int64_t at) {
    return "ctid " + std::string(op) + " '(" + std::to_string(at) + ",0)'::tid";
  });
}

std::vector<TableRange> SplitByKey(CDB& db, const std::string& quoted, const std::string& key,
                                   int32_t parts, int64_t minRows) {
  FLD_DESC desc;
  const bool described = CDB::isOK(db.ExecuteOne("select " + key + " from " + quoted + " where 1=0", 0)) &&
                         CDB::isOK(db.DescribeColumn(0, desc, 0));
  db.CloseCursor(0);
  if (!described || TypeClassOf(desc.sqlType) != TypeClass::kInteger) return {};
  int64_t v[2] = {0, 0};
  if (!QueryIntegers(db, "select min(" + key + ") from " + quoted, {}, &v[0], 1) ||
      !QueryIntegers(db, "select max(" + key + ") from " + quoted, {}, &v[1], 1))
    return {};
  const int64_t rows = v[1] - v[0] + 1;
  if (rows < minRows) return {};
  const int32_t n = RangeCount(rows, parts, minRows);
  if (n < 2) return {};
  return Ranges(Bounds(v[0], v[1], n), rows,
                [&key](const char* op, int64_t at) { return key + " " + op + " " + std::to_string(at); });
}

}  // namespace

std::vector<TableRange> SplitTable(CDB& db, const std::string& table, const std::string& pagedKey,
                                   int32_t parts, int64_t minRows) {
  if (db.Connected == 0 || parts < 2 || minRows < 1) return {};
  std::string owner, name;
  db.PrepareOwner(owner, name, db.Owner(), table, 1);
  const std::string quoted = DBobj(&db, owner, name).NameFullQ(0, 0);
  if (!pagedKey.empty()) return SplitByKey(db, quoted, pagedKey, parts, minRows);
  switch (db.Dialect().kind) {
    case SqlDialect::kSqlite:
      return SplitSqlite(db, quoted, parts, minRows);
    case SqlDialect::kPostgres:
      return SplitPostgres(db, quoted, parts, minRows);
    case SqlDialect::kMySql:
    case SqlDialect::kOther:
      break;
  }
  return {};
}
