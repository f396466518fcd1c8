#pragma once
// The SQL dialect of a session: what the lexer (common/sql_lexer.h) needs to
// know to read the user's SQL as the database will read it.
//
//   kSqlite    '...' literals ('' doubles an apostrophe, a backslash is a
//              plain character); "...", [...] and `...` quote names; --
//              comments end at a line feed; /* */ comments do not nest.
//   kPostgres  '...' literals, also read with backslash escapes when the
//              server reports standard_conforming_strings off; E'...' escape
//              strings; $tag$...$tag$ dollar quotes; "..." names; -- comments
//              end at a line feed or carriage return; /* */ comments nest.
//   kMySql     MySQL and MariaDB: '...' and "..." literals with backslash
//              escapes (unless the sql_mode holds NO_BACKSLASH_ESCAPES), "..."
//              a name instead when the sql_mode holds ANSI_QUOTES; `...`
//              names; # comments, and -- comments only when a blank or
//              control character follows the dashes; /*!...*/ comments are
//              code to these servers and are not followed (a value after one
//              is refused).
//   kOther     Any other database: read by what the dialects above share;
//              wherever they would read a position differently the lexer
//              says so (SqlLexer::Uncertain) and no value is placed there.
//
// A session learns its dialect when it connects (CDB::Dialect): dsType 0 is
// SQLite; an ODBC session takes it from the driver's SQL_DBMS_NAME and asks
// the server for the settings above.

#include <string_view>

enum class SqlDialect { kSqlite, kPostgres, kMySql, kOther };

struct SqlDialectInfo {
  SqlDialect kind = SqlDialect::kSqlite;
  // '...' literals read a backslash as an escape (PostgreSQL with
  // standard_conforming_strings off; MySQL without NO_BACKSLASH_ESCAPES).
  bool backslashEscapes = false;
  // MySQL: "..." quotes a name instead of a string (sql_mode ANSI_QUOTES).
  bool ansiQuotes = false;

  static SqlDialectInfo Sqlite() { return {}; }
  static SqlDialectInfo Postgres(bool standard_conforming_strings) {
    return {SqlDialect::kPostgres, !standard_conforming_strings, false};
  }
  static SqlDialectInfo MySql(bool backslash_escapes, bool ansi_quotes) {
    return {SqlDialect::kMySql, backslash_escapes, ansi_quotes};
  }
  static SqlDialectInfo Other() { return {SqlDialect::kOther, false, false}; }

  // The dialect a driver's SQL_DBMS_NAME names, with that dialect's default
  // settings: "PostgreSQL"; "MySQL", "MariaDB"; anything else kOther.
  static SqlDialectInfo FromDbmsName(std::string_view dbms_name);

  // "SQLite", "PostgreSQL", "MySQL", "other": for logs and messages.
  const char* Name() const;
};
