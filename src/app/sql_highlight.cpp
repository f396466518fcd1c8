/*
 * Gives every byte of an SQL text a token kind. ClassifySql starts with all bytes plain and walks
 * the spans of the lexer: literals, quoted names and comments are filled whole, while a code span
 * goes to ClassifyCode, which marks numbers and keywords in place. Words inside strings or
 * comments are therefore never taken for keywords. The vector of kinds is sized once and shared,
 * so positions in it and in the text are the same.
 */
#include "app/sql_highlight.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "common/sql_lexer.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The cast matters where char is signed, since such bytes would compare as negative. Counting them
// as word characters keeps a name with accented letters in one piece, so its ASCII tail is not
// mistaken for a keyword.
bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// A character that continues a word or a number ($ continues PostgreSQL
// names and MySQL's; a word never starts with one).
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || IsHigh(c) || c == '_' || c == '$'; }

// Sorted, upper case: looked up by binary search.
constexpr std::string_view kKeywords[] = {
    "ABORT",     "ACTION",    "ADD",        "ALL",        "ALTER",      "ANALYZE",    "AND",
    "ANY",       "AS",        "ASC",        "ATOMIC",     "AUTOINCREMENT", "BEGIN",  "BETWEEN",
    "BY",        "CASCADE",   "CASE",       "CAST",       "CHECK",      "COLLATE",    "COLUMN",
    "COMMIT",    "CONFLICT",  "CONSTRAINT", "CREATE",     "CROSS",      "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATABASE", "DECLARE", "DEFAULT", "DEFERRABLE",
    "DELETE",    "DESC",      "DISTINCT",   "DO",         "DROP",       "EACH",       "ELSE",
    "END",       "ESCAPE",    "EXCEPT",     "EXCLUSIVE",  "EXECUTE",    "EXISTS",     "EXPLAIN",
    "FALSE",     "FETCH",     "FILTER",     "FIRST",      "FOR",        "FOREIGN",    "FROM",
    "FULL",      "FUNCTION",  "GLOB",       "GRANT",      "GROUP",      "HAVING",     "IF",
    "ILIKE",     "IMMEDIATE", "IN",         "INDEX",      "INNER",      "INSERT",     "INSTEAD",
    "INTERSECT", "INTO",      "IS",         "ISNULL",     "JOIN",       "KEY",        "LAST",
    "LEFT",      "LIKE",      "LIMIT",      "MATCH",      "MERGE",      "NATURAL",    "NO",
    "NOT",       "NOTNULL",   "NULL",       "NULLS",      "OF",         "OFFSET",     "ON",
    "OR",        "ORDER",     "OUTER",      "OVER",       "PARTITION",  "PRAGMA",     "PRIMARY",
    "PROCEDURE", "RECURSIVE", "REFERENCES", "REGEXP",     "RELEASE",    "RENAME",     "REPLACE",
    "RESTRICT",  "RETURNING", "RETURNS",    "REVOKE",     "RIGHT",      "ROLLBACK",   "ROW",
    "ROWS",      "SAVEPOINT", "SCHEMA",     "SELECT",     "SET",        "TABLE",      "TEMP",
    "TEMPORARY", "THEN",      "TO",         "TRANSACTION", "TRIGGER",   "TRUE",       "TRUNCATE",
    "UNION",     "UNIQUE",    "UPDATE",     "USING",      "VACUUM",     "VALUES",     "VIEW",
    "WHEN",      "WHERE",     "WINDOW",     "WITH",       "WITHOUT",
};
// The binary search in IsSqlKeyword misses entries that are out of order, so a misplaced word
// stops the build here.
static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)), "kKeywords must stay sorted");

SqlTokenKind KindOfContext(SqlContext ctx, const SqlDialectInfo& dialect) {
  switch (ctx) {
    case SqlContext::kCode: return SqlTokenKind::kPlain;
    case SqlContext::kLiteral:
    case SqlContext::kDollarQuoted: return SqlTokenKind::kString;
    case SqlContext::kQuoted:
      // MySQL without ANSI_QUOTES reads "..." as a string.
      return dialect.kind == SqlDialect::kMySql && !dialect.ansiQuotes ? SqlTokenKind::kString
                                                                      : SqlTokenKind::kName;
    case SqlContext::kBracketed:
    case SqlContext::kBackticked: return SqlTokenKind::kName;
    case SqlContext::kLineComment:
    case SqlContext::kBlockComment: return SqlTokenKind::kComment;
  }
  // The switch has no default; a context without a case ends up here and is treated as code.
  return SqlTokenKind::kPlain;
}

// Marks the keywords and numbers of the code run [begin, end) of `sql`.
void ClassifyCode(std::string_view sql, size_t begin, size_t end, std::vector<SqlTokenKind>& kinds) {
  size_t i = begin;
  while (i < end) {
    const char c = sql[i];
    // A dot starts a number only with a digit behind it: .5 is one, the dot in t.id is not. The
    // digit in t1 never gets here, because the word branch takes the whole name.
    if (IsDigit(c) || (c == '.' && i + 1 < end && IsDigit(sql[i + 1]))) {
      size_t j = i;
      while (j < end && (IsDigit(sql[j]) || sql[j] == '.')) ++j;
      // The exponent counts only if a digit follows the e and its optional sign. In 1e-3, j moves
      // to the 3 and the word loop below finishes the token. In 1e-x, j stays on the e, so the
      // number is 1e and the minus remains plain.
      if (j < end && (sql[j] == 'e' || sql[j] == 'E')) {
        size_t k = j + 1;
        if (k < end && (sql[k] == '+' || sql[k] == '-')) ++k;
        if (k < end && IsDigit(sql[k])) j = k;
      }
      while (j < end && IsWordChar(sql[j])) ++j;  // 0x1F, 10L: one token
      std::fill(kinds.begin() + static_cast<std::ptrdiff_t>(i), kinds.begin() + static_cast<std::ptrdiff_t>(j),
                SqlTokenKind::kNumber);
      i = j;
      continue;
    }
    if (IsLetter(c) || c == '_' || IsHigh(c)) {
      size_t j = i;
      while (j < end && IsWordChar(sql[j])) ++j;
      // The word is looked up whole, so "selected" stays plain although it begins with a keyword.
      // What stands before it is not considered: the key in t.key is marked too.
      if (IsSqlKeyword(sql.substr(i, j - i)))
        std::fill(kinds.begin() + static_cast<std::ptrdiff_t>(i), kinds.begin() + static_cast<std::ptrdiff_t>(j),
                  SqlTokenKind::kKeyword);
      i = j;
      continue;
    }
    ++i;
  }
}

}  // namespace

bool IsSqlKeyword(std::string_view word) {
  // The longest entry, CURRENT_TIMESTAMP, has 17 characters, so the limit only spares long names
  // the copy. A keyword of more than 32 characters added to the table would never be found.
  if (word.empty() || word.size() > 32) return false;
  std::string upper(word);
  for (char& c : upper) {
    // No entry holds a digit, a $ or a high byte, so one such character settles the answer without
    // a search.
    if (!IsLetter(c) && c != '_') return false;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return std::binary_search(std::begin(kKeywords), std::end(kKeywords), std::string_view(upper));
}

std::vector<SqlTokenKind> ClassifySql(std::string_view sql, const SqlDialectInfo& dialect) {
  std::vector<SqlTokenKind> kinds(sql.size(), SqlTokenKind::kPlain);
  for (const SqlSpan& span : LexicalSpans(sql, dialect)) {
    const SqlTokenKind kind = KindOfContext(span.context, dialect);
    // Plain stands for code that still has to be searched; the other kinds are final for the whole
    // span, quotes and comment marks included.
    if (kind == SqlTokenKind::kPlain) {
      ClassifyCode(sql, span.begin, span.end, kinds);
    } else {
      std::fill(kinds.begin() + static_cast<std::ptrdiff_t>(span.begin),
                kinds.begin() + static_cast<std::ptrdiff_t>(span.end), kind);
    }
  }
  return kinds;
}
