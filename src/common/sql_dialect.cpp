/*
 * Maps a database name reported by a driver to a dialect with preset settings, and a dialect back
 * to its display name.
 */
#include "common/sql_dialect.h"

#include <strings.h>

#include <string>

SqlDialectInfo SqlDialectInfo::FromDbmsName(std::string_view dbms_name) {
  const std::string name(dbms_name);
  // The length arguments make these case-insensitive prefix tests, so "mariadb 10" matches too and
  // an empty name falls through to Other().
  if (strncasecmp(name.c_str(), "PostgreSQL", 10) == 0) return Postgres(true);
  if (strncasecmp(name.c_str(), "MySQL", 5) == 0 || strncasecmp(name.c_str(), "MariaDB", 7) == 0)
    return MySql(true, false);
  if (strncasecmp(name.c_str(), "SQLite", 6) == 0) return Sqlite();
  return Other();
}

const char* SqlDialectInfo::Name() const {
  switch (kind) {
    case SqlDialect::kSqlite:
      return "SQLite";
    case SqlDialect::kPostgres:
      return "PostgreSQL";
    case SqlDialect::kMySql:
      return "MySQL";
    case SqlDialect::kOther:
      break;
  }
  return "other";
}
