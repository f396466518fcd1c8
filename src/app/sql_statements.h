#pragma once
// SplitSqlStatements: the statements of the user's SQL text, in order, as
// the session's dialect reads it. A statement ends at a semicolon in code
// (one inside a literal, a quoted name, a comment or a dollar quote does
// not count); the semicolon belongs to no statement. Blanks around a
// statement are left out, and a piece that holds only blanks and comments
// is no statement.
//
// Bodies that hold semicolons of their own stay one statement: a trigger's
// BEGIN ... END (CREATE ... TRIGGER, SQLite) and BEGIN ATOMIC ... END
// (PostgreSQL's SQL-standard function bodies), with CASE ... END inside
// them counted. A body that never ends runs to the end of the text, and the
// database then says what is wrong with it.
//
// Pure function; usable from any thread.

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/sql_dialect.h"

// A statement: the bytes [begin, end) of the text.
struct SqlStatementRange {
  size_t begin = 0;
  size_t end = 0;
};

std::vector<SqlStatementRange> SplitSqlStatements(std::string_view sql, const SqlDialectInfo& dialect);
