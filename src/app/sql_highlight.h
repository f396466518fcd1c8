#pragma once
// What each byte of the user's SQL text is, for colouring it in the SQL
// console's editor. Literals, quoted names and comments come from the
// dialect-aware lexer (common/sql_lexer.h), so they follow the session's
// dialect exactly as the database reads them; keywords and numbers are the
// words and digits of the code between them.
//
// Pure functions of their arguments; usable from any thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/sql_dialect.h"

enum class SqlTokenKind : uint8_t {
  kPlain,    // code: names, operators, blanks, parameters
  kKeyword,  // a word of the SQL language (SELECT, FROM, NULL, ...), any case
  kNumber,   // a numeric constant in code (12, 1.5, .5, 1e-3, 0x1F)
  kString,   // a string literal, quotes included ('...', E'...', $$...$$,
             // and "..." where the dialect reads it as a string)
  kName,     // a quoted name ("...", [...], `...`)
  kComment,  // -- ..., /* ... */, and # ... in MySQL
};

// One kind per byte of `sql` (the result has sql.size() entries).
std::vector<SqlTokenKind> ClassifySql(std::string_view sql, const SqlDialectInfo& dialect);

// True when `word` (ASCII letters, any case) is one of the keywords the
// console colours.
bool IsSqlKeyword(std::string_view word);
