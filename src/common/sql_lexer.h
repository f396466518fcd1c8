#pragma once
// SqlLexer: follows the user's SQL text through its lexical contexts (code,
// string literals, quoted names, comments, dollar quotes) as the session's
// dialect reads it (common/sql_dialect.h), so that a value read from the
// database can be placed into that text where it stands and stay data.
//
// The user's text is appended piece by piece (Append); between pieces the
// caller places values with the helpers below, which never change the
// context the lexer is in. Everything that looks at the text around a
// position (an E before an apostrophe, a name character before a dollar
// sign) looks at what was written so far, values included, so the lexer
// reads what the database will read.
//
// Placement rules the helpers implement:
//   - inside a literal or a quoted string: the value with its quote doubled,
//     and with every backslash doubled where the dialect reads backslash
//     escapes there;
//   - inside a quoted or backticked name: the value with that quote doubled;
//   - inside a comment: a blank, so the text on both sides cannot join into
//     the end of the comment (or, in PostgreSQL, a nested start);
//   - a literal of its own in code: between apostrophes, escaped as above;
//   - refused: inside a dollar quote or [...] (nothing is escaped there),
//     right after a backslash that would hide the value's first character, a
//     value holding a NUL byte (no SQL text carries one), and anything once
//     the lexer is Uncertain. In the kOther dialect a backslash inside a
//     placed value is refused too (some databases read it as an escape).
//
// Not thread-safe: one object per user; cheap to make and to Reset.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/sql_dialect.h"

// Where a position of SQL text stands.
enum class SqlContext {
  kCode,
  kLiteral,       // '...' (a string literal)
  kQuoted,        // "..." (a name; a string literal in MySQL without ANSI_QUOTES)
  kBracketed,     // [...] (a name in SQLite)
  kBackticked,    // `...` (a name in SQLite and MySQL)
  kDollarQuoted,  // $tag$...$tag$ (PostgreSQL)
  kLineComment,   // -- ... (and # ... in MySQL)
  kBlockComment,  // /* ... */
};

// A run of text in one lexical context: the bytes [begin, end) of what was
// appended. The marks that open or close a literal, quoted name, comment or
// dollar quote belong to the run they open or close.
struct SqlSpan {
  size_t begin = 0;
  size_t end = 0;
  SqlContext context = SqlContext::kCode;
};

class SqlLexer {
 public:
  explicit SqlLexer(const SqlDialectInfo& dialect = SqlDialectInfo());

  // Back to the start of a text, in code.
  void Reset();
  const SqlDialectInfo& Dialect() const { return dialect_; }

  // Appends the user's `text` to `out`, following its contexts. `out` must
  // hold exactly what was appended and placed since Reset.
  void Append(std::string_view text, std::string& out);

  SqlContext Context() const { return ctx_; }
  // True once the text holds something the lexer cannot follow for the
  // dialect (kOther: anything the known dialects read differently; MySQL: an
  // executable /*!...*/ comment). Nothing may be placed after that point.
  bool Uncertain() const { return uncertain_; }
  // True when the last thing appended was the opening quote of the current
  // literal (nothing inside it yet).
  bool LiteralJustOpened() const { return fresh_; }
  // True when the current literal has a prefix letter that belongs to it (E
  // of a PostgreSQL escape string): it sits right before the opening quote.
  bool LiteralPrefixed() const { return prefixed_; }
  // The caller replaced the whole current literal (its opening quote already
  // taken back out of `out`) by something of its own: continue in code, and
  // let the next Append skip the literal's closing quote.
  void ReplaceLiteral();

  // Appends `value` at the current position, which must be inside a literal,
  // quoted string or name, or a comment (see the rules above); the literal
  // is then no longer just opened. False when it cannot be placed there;
  // `out` must then not be run.
  bool AppendInside(std::string_view value, std::string& out);
  // Appends `value` as a string literal of its own (the position is code).
  // False when it cannot be written safely.
  bool AppendLiteral(std::string_view value, std::string& out) const;
  // False when nothing may be placed at the current position at all
  // (Uncertain, or a backslash waiting to hide the next character).
  bool CanPlace() const { return !uncertain_ && !escaped_; }

  // True when a token written right next to `c` could run into it (a name
  // character, a quote, a parameter or variable sign, a dot).
  static bool JoinsToken(char c);

  // Tracing for tests and checks: with `outline` set, every change of context
  // appends one letter (c code, l literal, q quoted, b bracketed, t
  // backticked, d dollar-quoted, m line comment, e block comment).
  void TraceOutline(std::string* outline) { outline_ = outline; }
  // With `spans` set, every Append adds the runs of the text it appended to
  // `spans` (offsets into `out`), joining a run to the last one when both
  // have the same context.
  void TraceSpans(std::vector<SqlSpan>* spans) { spans_ = spans; }
  // True when a ';' stood in code (or anywhere once Uncertain) in what was
  // appended since Reset.
  bool SawSeparator() const { return separator_; }

 private:
  size_t Step(std::string_view text, size_t i, std::string& out);
  size_t StepCode(std::string_view text, size_t i, std::string& out);
  bool PlainLiteralEscapes() const;

  SqlDialectInfo dialect_;
  SqlContext ctx_ = SqlContext::kCode;
  SqlContext traced_ = SqlContext::kCode;
  std::string dollar_tag_;  // "$tag$" of the open dollar quote
  int depth_ = 0;           // nesting of the open block comment
  bool escapes_ = false;    // the open literal or string reads backslash escapes
  bool escaped_ = false;    // a backslash there waits to hide the next character
  bool fresh_ = false;
  bool prefixed_ = false;
  bool skip_quote_ = false;
  bool uncertain_ = false;
  bool separator_ = false;
  std::string* outline_ = nullptr;
  std::vector<SqlSpan>* spans_ = nullptr;
};

// The lexical contexts `sql` passes through in `dialect`, one letter per
// change as TraceOutline writes them. A value placed as data never changes
// the outline of the text it is placed in.
std::string LexicalOutline(std::string_view sql, const SqlDialectInfo& dialect = SqlDialectInfo());

// `sql` cut into runs of one context as `dialect` reads it (TraceSpans);
// the runs cover the whole text, in order.
std::vector<SqlSpan> LexicalSpans(std::string_view sql, const SqlDialectInfo& dialect = SqlDialectInfo());

// True when `sql` holds a statement separator (;) outside literals, quoted
// names and comments as `dialect` reads it; in kOther also a ';' anywhere
// after a point the dialects read differently.
bool HasStatementSeparator(std::string_view sql, const SqlDialectInfo& dialect);

// The first word of `sql` past blanks and comments, as `dialect` reads them:
// its letters up to the first other character, in lower case; "" when the
// text starts with something else (a literal, a parenthesis) or is empty.
std::string LeadingWord(std::string_view sql, const SqlDialectInfo& dialect);

// True when `text` is a plain decimal number: an optional sign, digits with at
// most one full stop (at least one digit), and an optional exponent (e or E,
// an optional sign, digits). Such a text cannot change the shape of SQL.
bool IsPlainNumber(std::string_view text);
