/*
 * Works out which ODBC driver a connection string leads to and what to do differently for it and
 * for the server behind it. InspectConnectionString resolves the driver through the string,
 * odbc.ini and odbcinst.ini, and its result feeds WithPsqlOdbcOptions, which extends the string
 * before connecting. The remaining functions map a dialect to its setting query, read the answer
 * and list the server's special needs.
 */
#include "common/odbc_driver.h"

#include <odbcinst.h>
#include <strings.h>

#include <cctype>
#include <cstring>

#include "common/conn_string.h"

namespace {

// A missing entry and an empty one both come back as an empty string, so callers cannot tell them
// apart.
std::string Profile(const std::string& section, const char* entry, const char* file) {
  char buf[1024] = {0};
  const int n = SQLGetPrivateProfileString(section.c_str(), entry, "", buf, sizeof buf, file);
  return n > 0 ? std::string(buf, strnlen(buf, sizeof buf)) : std::string();
}

// Just hay is lowered, so needle must already be in lower case.
bool ContainsNoCase(std::string_view hay, const char* needle) {
  std::string h(hay);
  for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return h.find(needle) != std::string::npos;
}

}  // namespace

OdbcDriverKind DriverKindOfLibrary(std::string_view library) {
  // Dropping the directories keeps a folder name from deciding: "/opt/maodbc/libfoo.so" is judged
  // as "libfoo.so" and gives kOther.
  const size_t slash = library.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? library : library.substr(slash + 1);
  if (ContainsNoCase(file, "psqlodbc")) return OdbcDriverKind::kPsqlOdbc;
  if (ContainsNoCase(file, "maodbc")) return OdbcDriverKind::kMariaDb;
  return OdbcDriverKind::kOther;
}

OdbcConnectionChoice InspectConnectionString(const std::string& conn) {
  OdbcConnectionChoice c;
  std::string v, dsn, driver;
  c.cursor_chosen = connstr::Find(conn, {"UseDeclareFetch", "B6"}, v);
  c.fetch_given = connstr::Find(conn, {"Fetch", "A7"}, v);
  // A DRIVER in the string takes precedence, and the DSN is then not looked up. Otherwise the
  // DSN's entries can turn the two flags on but not off.
  if (!connstr::Find(conn, {"DRIVER"}, driver) && connstr::Find(conn, {"DSN"}, dsn) && !dsn.empty()) {
    driver = Profile(dsn, "Driver", "odbc.ini");
    if (!Profile(dsn, "UseDeclareFetch", "odbc.ini").empty()) c.cursor_chosen = true;
    if (!Profile(dsn, "Fetch", "odbc.ini").empty()) c.fetch_given = true;
  }
  if (!driver.empty()) {
    // A slash marks a library path; anything else is a driver name to look up. An unknown name
    // gives an empty library and so kOther.
    const std::string lib = driver.find('/') != std::string::npos ? driver : Profile(driver, "Driver", "odbcinst.ini");
    c.driver = DriverKindOfLibrary(lib);
  }
  return c;
}

std::string WithPsqlOdbcOptions(const std::string& conn, const OdbcConnectionChoice& choice, bool cursor) {
  std::string out = conn;
  // cursor alone decides here; choice.cursor_chosen is left to the caller. With cursor set and no
  // Fetch given, the string gains UseDeclareFetch=1, Fetch=2000 and Protocol=7.4-0, in that order.
  if (cursor) {
    out = connstr::Append(out, "UseDeclareFetch", "1");
    if (!choice.fetch_given) out = connstr::Append(out, "Fetch", kPsqlOdbcFetchRows);
  }
  return connstr::Append(out, "Protocol", kPsqlOdbcNoRollback);
}

const char* DialectSettingQuery(SqlDialect kind) {
  switch (kind) {
    case SqlDialect::kPostgres:
      return "show standard_conforming_strings";
    case SqlDialect::kMySql:
      return "select @@SESSION.sql_mode";
    case SqlDialect::kSqlite:
    case SqlDialect::kOther:
      break;
  }
  return nullptr;
}

SqlDialectInfo DialectFromSetting(SqlDialect kind, std::string_view value) {
  switch (kind) {
    case SqlDialect::kPostgres:
      // Anything but "off", in any case, counts as on, an empty value included. The length is
      // tested first because a string_view need not end in NUL.
      return SqlDialectInfo::Postgres(!(value.size() == 3 && strncasecmp(value.data(), "off", 3) == 0));
    case SqlDialect::kMySql:
      // sql_mode is a comma-separated list, so each name is searched for inside it.
      // "ANSI_QUOTES,STRICT_TRANS_TABLES" passes true for both arguments.
      return SqlDialectInfo::MySql(value.find("NO_BACKSLASH_ESCAPES") == std::string_view::npos,
                                   value.find("ANSI_QUOTES") != std::string_view::npos);
    case SqlDialect::kSqlite:
      return SqlDialectInfo::Sqlite();
    case SqlDialect::kOther:
      break;
  }
  return SqlDialectInfo::Other();
}

OdbcServerFacts ServerFactsOf(SqlDialect kind) {
  OdbcServerFacts facts;
  if (kind == SqlDialect::kMySql) {
    // ordinal_position here counts within the key, so a key (c, a) returns c with 1, then a with
    // 2.
    facts.primary_key_query =
        "select column_name, ordinal_position, constraint_name from information_schema.key_column_usage"
        " where binary table_schema = coalesce(?, database()) and binary table_name = ?"
        " and constraint_name = 'PRIMARY'"
        " order by ordinal_position";
    facts.commit_as_statement = true;
  }
  return facts;
}
