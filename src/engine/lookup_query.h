#pragma once
// A lookup query with column references, turned into SQL in which every
// referenced value is data.
//
// Reference syntax: an "@" with at least three more characters after it opens
// a reference; the character after the "@" is skipped (it is meant to be an
// apostrophe) and the characters up to the next apostrophe are the column
// name: select NAME from T where ID=@'ID'. An "@" nearer the end is plain
// text; a reference still open at the end of the query is dropped. A name
// that is not a column of the current row leaves the reference as written.
//
// How a value is placed, by where the reference stands in the user's SQL (the
// user's text is scanned for string literals, quoted identifiers and
// comments; the values never are):
//   - the whole of a string literal, '@'NAME'': the literal becomes a "?"
//     parameter bound to the value (with no binding available: a literal
//     with every apostrophe doubled);
//   - outside any literal (square brackets included): a NULL column is the
//     keyword NULL; a value that is a plain decimal number is written as that
//     number (in parentheses when it has a sign, so that "x-@'A'" cannot
//     become a comment); anything else is bound as a text parameter (without
//     binding: a quoted literal with apostrophes doubled), so 0 or 1=1 stays
//     one value;
//   - inside part of a literal ('@'NAME'%'): the value with every apostrophe
//     doubled (and every backslash where the literal reads escapes); inside a
//     "quoted" or `quoted` name: the value with that quote doubled;
//   - inside a comment: a blank.
// The user's text is read by the lexer of the session's dialect
// (common/sql_lexer.h): which quotes open literals and names, whether
// backslashes escape, whether comments nest. A "?" parameter is set apart by
// blanks from a name or number next to it.
//
// A value that cannot be placed so makes the query not runnable: one inside
// a dollar-quoted text, one right after a backslash of an escape string, one
// holding a NUL byte that would have to be written into the SQL text
// (binding passes such values as data), and one at a position that the
// dialect leaves in doubt (SqlLexer::Uncertain). A value inside brackets without
// binding is refused too, as brackets may quote a name.
//
// Every placement keeps the text around it from joining with the value (a
// number, NULL or "?" is set apart by blanks where it would touch a name or a
// quote; a literal of its own by blanks next to a quote), so the lexical
// outline of the query (LexicalOutline, common/sql_lexer.h) is the same
// whatever the value holds.
//
// Not thread-safe: one object per user.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/sql_dialect.h"
#include "common/sql_lexer.h"  // IsPlainNumber, LexicalOutline

class LookupQuery {
 public:
  // Supplies the current row's text of a column.
  class Columns {
   public:
    virtual ~Columns() = default;
    // True when `name` is a column; then `text` and `is_null` describe its
    // value (the text stays valid until the query is built).
    virtual bool Find(std::string_view name, std::string_view& text, bool& is_null) = 0;
  };

  // The outcome of Build.
  struct Built {
    std::string sql;                  // the SQL to run
    // Values for its "?" markers, in order (never NULL: a NULL is written as
    // the keyword).
    std::vector<std::optional<std::string>> params;
    std::vector<size_t> markers;      // where each parameter's "?" stands in sql
    int references = 0;               // references that were replaced by a value
    bool runnable = true;             // false: a value could not be written safely
  };

  // Takes the query apart (kept until the text changes, so a rule's query is
  // parsed once).
  void Parse(std::string_view query);

  // True when the parsed query holds at least one reference.
  bool HasReferences() const { return has_refs_; }

  // Builds the SQL of the parsed query with the row's values, the query read
  // as `dialect` reads it. With `can_bind` false no parameter is used and the
  // literal forms above apply. `out` is reused between calls.
  void Build(Columns& columns, bool can_bind, const SqlDialectInfo& dialect, Built& out) const;

  // The names of the references, in order (for tests and messages).
  std::vector<std::string> ReferenceNames() const;

 private:
  struct Piece {
    bool is_ref = false;
    std::string text;  // plain text, or the column name of a reference
    std::string raw;   // a reference as written, put back when it is not a column
  };
  bool parsed_ = false;
  bool has_refs_ = false;
  std::string query_;
  std::vector<Piece> pieces_;
  mutable std::string pending_;  // Build's user text between two values, reused
};

// `q.sql` with each parameter written in at its "?" as a quoted literal the
// way the log shows values (AppendLogLiteral, common/log.h: apostrophes
// doubled, control bytes visible, cut to kLogValueBytes). For the log only;
// never run.
std::string LoggedSql(const LookupQuery::Built& q);
