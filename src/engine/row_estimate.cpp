#include "engine/row_estimate.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/db.h"

bool EstimateTableRows(CDB& db, const std::string& quoted_name, int32_t& rows) {
  if (db.Connected == 0 || db.Dialect().kind != SqlDialect::kPostgres) return false;
  // to_regclass resolves the name as the scan's own statement would (search
  // path, quotes) and gives NULL instead of an error for an unknown name, so
  // asking never aborts a transaction the session may be in. Views and
  // foreign tables keep no estimate.
  const std::vector<std::optional<std::string>> params = {quoted_name};
  if (!CDB::isOK(db.ExecuteParams("select cast(reltuples as bigint) from pg_catalog.pg_class "
                                  "where oid = to_regclass(?) and relkind in ('r', 'm')",
                                  params, 0)))
    return false;
  bool found = false;
  if (CDB::isOK(db.Fetch(0))) {
    std::string text;
    int32_t length = 0;
    if (CDB::isOK(db.GetData(1, text, length, 0, 0)) && length > 0) {
      char* end = nullptr;
      const long long value = std::strtoll(text.c_str(), &end, 10);
      if (end != text.c_str() && *end == '\0' && value >= 0) {
        rows = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
        found = true;
      }
    }
  }
  db.CloseCursor(0);
  return found;
}
