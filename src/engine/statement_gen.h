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
//     setting) is read lexically, and each value goes in by where its marker
//     stands: inside a literal as doubled text, in plain SQL as a literal or
//     number of its own, in a comment as a blank. A value that cannot be
//     placed safely (inside a dollar-quoted text or square brackets, after
//     a backslash of an escape string, or holding a NUL byte) makes the
//     template fail instead.
//
// Literals are taken to be standard SQL strings (an apostrophe is doubled, a
// backslash is an ordinary character), as in SQLite and PostgreSQL with its
// default standard_conforming_strings; a database that reads backslash
// escapes in plain literals is not covered.

#include <cstddef>
#include <string>
#include <string_view>

// Appends `text` between apostrophes, every apostrophe in it written twice.
void AppendQuotedLiteral(std::string& out, std::string_view text);

// Appends the literal of a value: bare when `bare_number` is true and the
// text is a plain number, else a quoted literal.
void AppendValueLiteral(std::string& out, std::string_view text, bool bare_number);

// One marker of a template and what it stands for.
struct TemplateSlot {
  std::string_view marker;  // e.g. "%VALUE%"; never empty
  std::string_view text;    // the value (or, with `isSql`, SQL of the caller's own)
  bool isNull = false;      // a NULL: the keyword in plain SQL, "NULL" inside a literal
  bool isSql = false;       // in plain SQL `text` is written as it is (it must be SQL
                            // that leaves no literal or comment open); elsewhere it
                            // is placed as a value
  bool bareNumber = true;   // in plain SQL a plain number is written bare
  bool firstOnly = false;   // only the first occurrence is filled; later ones stay
};

// Writes `templ` into `out` (replacing its contents) with every marker of
// `slots` replaced as described above. Markers are looked for in the
// template only, never in what was put in. Returns false when a value could
// not be placed safely (`out` is then incomplete and must not be run).
bool FillSqlTemplate(std::string_view templ, const TemplateSlot* slots, size_t count,
                     std::string& out);
