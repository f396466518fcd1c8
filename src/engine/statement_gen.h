#pragma once
// SQL text built from values read from the database, in the safe form: a
// value never changes the shape of the statement it is put into.
//
//   - A value between apostrophes has every apostrophe written twice.
//   - A value for a column whose type takes no quotes is written bare only
//     when it is a plain decimal number (IsPlainNumber); anything else is a
//     quoted literal. (SQLite lets any text sit in an INTEGER column: a key
//     holding "1 or 1=1" must not turn one DELETE into the deletion of the
//     whole table.)
//   - A template of the user's (a custom SQL statement, the DateConversion
//     setting) is read by the session dialect's lexer (common/sql_lexer.h),
//     and each value goes in by where its marker stands: inside a literal
//     as escaped text, in plain SQL as a literal or number of its own, in a
//     comment as a blank. A value that cannot be placed safely (inside a
//     dollar-quoted text or square brackets, after a backslash that would
//     hide its first character, holding a NUL byte, or anywhere the dialect
//     leaves the reading in doubt) makes the template fail instead.
//
// A literal doubles its apostrophes, and its backslashes too where the
// dialect's plain literals read backslash escapes (MySQL by default,
// PostgreSQL with standard_conforming_strings off).

#include <cstddef>
#include <string>
#include <string_view>

#include "common/sql_dialect.h"

// Appends `text` between apostrophes, every apostrophe in it written twice
// (and every backslash where `dialect` needs it, see above).
void AppendQuotedLiteral(std::string& out, std::string_view text,
                         const SqlDialectInfo& dialect = SqlDialectInfo());

// Appends the literal of a value: bare when `bare_number` is true and the
// text is a plain number, else a quoted literal.
void AppendValueLiteral(std::string& out, std::string_view text, bool bare_number,
                        const SqlDialectInfo& dialect = SqlDialectInfo());

// One marker of a template and what it stands for.
struct TemplateSlot {
  std::string_view marker;  // e.g. "%VALUE%"; never empty
  std::string_view text;    // the value (or, with `isSql`, SQL of the caller's own)
  bool isNull = false;      // a NULL: the keyword in plain SQL, "NULL" inside a literal
  bool isSql = false;       // in plain SQL `text` is written as it is (SQL that must
                            // leave no literal or comment open, else the template
                            // fails); elsewhere it is placed as a value
  bool bareNumber = true;   // in plain SQL a plain number is written bare
  bool firstOnly = false;   // only the first occurrence is filled; later ones stay
};

// Writes `templ` into `out` (replacing its contents) with every marker of
// `slots` replaced as described above, `templ` read as `dialect` reads it.
// Markers are looked for in the template only, never in what was put in. Returns false when a value could
// not be placed safely (`out` is then incomplete and must not be run).
bool FillSqlTemplate(std::string_view templ, const TemplateSlot* slots, size_t count,
                     const SqlDialectInfo& dialect, std::string& out);
