#pragma once
// What the ODBC session (common/db_odbc.cpp) knows of particular drivers and
// of the servers behind them: which driver a connection reaches, the options
// it gives psqlODBC, which driver holds every result in memory, how the
// server's dialect is learnt, and what the session does differently for the
// servers of a dialect (OdbcServerFacts).
//
// Drivers, known by the file name of their library (a path's last part, any
// case), as odbcinst.ini's Driver entry or SQL_DRIVER_NAME gives it:
//   - psqlODBC ("psqlodbc..."): reads a whole result into memory before the
//     first fetch unless told to use a server-side cursor (UseDeclareFetch=1,
//     Fetch=N rows a round trip), and by default rolls a whole transaction
//     back when a statement in it is refused. The session gives it the
//     cursor (unless the user chose) and the rollback level 0 (see
//     WithPsqlOdbcOptions).
//   - MariaDB Connector/ODBC ("...maodbc..."): reads every result whole
//     whatever its options (NO_CACHE, forward-only cursors, its streaming
//     option), so the session says it buffers whole results
//     (CDB::BuffersWholeResults) and the run's scans page through such
//     tables by key.
//   - any other driver: taken as it is.
//
// Dialects: the DBMS name (SQL_DBMS_NAME) names the dialect
// (SqlDialectInfo::FromDbmsName); the setting that decides how its literals
// read comes from the server (DialectSettingQuery, DialectFromSetting).
//
// Errors: none; what cannot be found out is kOther or false. Functions of
// their arguments, except InspectConnectionString, which reads the driver
// manager's lists; safe from any thread as far as unixODBC's list reading is.

#include <string>
#include <string_view>

#include "common/sql_dialect.h"

enum class OdbcDriverKind { kOther, kPsqlOdbc, kMariaDb };

// The driver whose library is `library` (a path or a file name).
OdbcDriverKind DriverKindOfLibrary(std::string_view library);

// True for a driver that holds each result whole in memory.
inline bool DriverBuffersWholeResults(OdbcDriverKind kind) { return kind == OdbcDriverKind::kMariaDb; }

// What a connection string and the DSN it names say before connecting.
struct OdbcConnectionChoice {
  // The driver, from the string's DRIVER (a library path, or a name looked
  // up in odbcinst.ini) or else its DSN's Driver entry in odbc.ini; kOther
  // when neither tells.
  OdbcDriverKind driver = OdbcDriverKind::kOther;
  bool cursor_chosen = false;  // UseDeclareFetch (B6) is set in the string or the DSN
  bool fetch_given = false;    // Fetch (A7) is set in the string or the DSN
};

// Reads the choice of `conn`, looking the DSN and the driver up in the
// driver manager's lists (odbc.ini, odbcinst.ini as unixODBC finds them).
OdbcConnectionChoice InspectConnectionString(const std::string& conn);

// Rows a round trip of psqlODBC's server-side cursor when the user gives no
// Fetch.
constexpr const char* kPsqlOdbcFetchRows = "2000";
// psqlODBC's Protocol value for rollback level 0: the driver leaves errors
// to the application.
constexpr const char* kPsqlOdbcNoRollback = "7.4-0";

// `conn` with the options the session gives psqlODBC: the rollback level
// always (appended last, so it wins over one given earlier in the string and
// over the DSN's), UseDeclareFetch=1 and (unless `choice` has one) Fetch when
// `cursor`.
std::string WithPsqlOdbcOptions(const std::string& conn, const OdbcConnectionChoice& choice, bool cursor);

// The statement whose single value is the server setting that decides how
// literals read in dialect `kind` (PostgreSQL: standard_conforming_strings,
// by SHOW, since psqlODBC's server-side cursor wraps queries only; MySQL and
// MariaDB: the session's sql_mode); nullptr when the dialect has none.
const char* DialectSettingQuery(SqlDialect kind);

// The dialect of a server of `kind` whose setting (from DialectSettingQuery)
// reads `value`. For a kind without a setting, that kind's defaults.
SqlDialectInfo DialectFromSetting(SqlDialect kind, std::string_view value);

// What the session does differently for the servers of a dialect, because of
// how their driver behaves (MySQL and MariaDB: MariaDB Connector/ODBC):
//   - its SQLPrimaryKeys gives each key column's position in the table as
//     KEY_SEQ, and the columns in table order, so a key (c, a) would read as
//     (a, c): the key comes from the server's own catalog instead;
//   - its SQLEndTran reports success for a COMMIT the server refused (in a
//     Galera cluster, a transaction that lost to a conflicting write on
//     another node: nothing was written): COMMIT goes as a statement, which
//     brings the server's answer.
struct OdbcServerFacts {
  // A query with two parameters, the owner (NULL: the session's current
  // database) and the table, whose rows are the primary key's columns in key
  // order as (column name, position in the key, key name); names compare
  // byte for byte. nullptr: SQLPrimaryKeys serves.
  const char* primary_key_query = nullptr;
  bool commit_as_statement = false;
};

OdbcServerFacts ServerFactsOf(SqlDialect kind);
