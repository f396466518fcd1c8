/*
 * Asks the database to explain a query, joins the explanation's rows into one text, and evens out
 * index-only wording so that ScanQuery can compare two plans as plain strings.
 */
#include "engine/scan_plan.h"

#include <string_view>

#include "common/db.h"

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never matched again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

bool ScanPlanText(CDB& db, const std::string& query, std::string& plan) {
  plan.clear();
  if (db.Connected == 0) return false;
  int32_t column = 0;
  std::string explain;
  switch (db.Dialect().kind) {
    case SqlDialect::kSqlite:
      explain = "explain query plan " + query;
      column = 4;  // id, parent, notused, detail
      break;
    case SqlDialect::kPostgres:
      explain = "explain (costs off) " + query;
      column = 1;
      break;
    default:
      return false;
  }
  if (!CDB::isOK(db.ExecuteOne(explain, 0))) {
    db.CloseCursor(0);
    return false;
  }
  std::string line;
  int32_t length = 0;
  bool any = false;
  while (CDB::isOK(db.Fetch(0))) {
    if (!CDB::isOK(db.GetData(column, line, length, 0, 0))) {
      // The plan may hold earlier lines here; only the return value tells whether it is complete.
      db.CloseCursor(0);
      return false;
    }
    plan += line;
    plan += '\n';
    any = true;
  }
  db.CloseCursor(0);
  ReplaceAll(plan, "COVERING INDEX", "INDEX");
  ReplaceAll(plan, "Index Only Scan", "Index Scan");
  // An explanation without rows counts as no plan, so two empty texts cannot pass as equal plans.
  return any;
}
