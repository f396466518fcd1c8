// The lexer follows only what decides where a value would stand: quotes,
// comments, dollar quotes and the escapes inside them. It is no tokenizer:
// numbers, names and operators are passed over character by character.
//
// Piece boundaries. A piece of user text may end where a lookahead of one
// character would matter (a "-" before "-", an apostrophe that a second one
// could double). The callers only ever put a value between two pieces, and
// what they write in code never starts with a blank, a dash, a star or a
// quote that could complete such a pair (JoinsToken puts a blank before a
// token that could join the text before it), so a piece's end reads as the
// end of a token. The one exception is MySQL's "--", which is a comment or
// not by the character after it: at the end of a piece it makes the lexer
// Uncertain.

#include "common/sql_lexer.h"

#include <cctype>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// A character of a PostgreSQL name (names may hold $ after the first one).
bool IsPgNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || IsHigh(c); }
// The first and later characters of a dollar quote's tag.
bool IsTagStart(char c) { return IsLetter(c) || c == '_' || IsHigh(c); }
bool IsTagChar(char c) { return IsTagStart(c) || IsDigit(c); }

// MySQL: "--" starts a comment only before a blank or a control character.
bool MySqlCommentFollows(char c) {
  return c == ' ' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7f;
}

constexpr char kLetters[] = "clqbtdme";

bool HoldsNul(std::string_view v) { return v.find('\0') != std::string_view::npos; }

// Appends `value` with every `quote` (and, when `backslash`, every
// backslash) written twice.
void AppendDoubled(std::string& out, std::string_view value, char quote, bool backslash) {
  for (const char c : value) {
    out += c;
    if (c == quote || (backslash && c == '\\')) out += c;
  }
}

}  // namespace

SqlLexer::SqlLexer(const SqlDialectInfo& dialect) : dialect_(dialect) {}

void SqlLexer::Reset() {
  ctx_ = traced_ = SqlContext::kCode;
  dollar_tag_.clear();
  depth_ = 0;
  escapes_ = escaped_ = fresh_ = prefixed_ = skip_quote_ = false;
  uncertain_ = separator_ = false;
}

bool SqlLexer::JoinsToken(char c) {
  return IsLetter(c) || IsDigit(c) || IsHigh(c) || c == '_' || c == '$' || c == '.' ||
         c == '\'' || c == '"' || c == '`' || c == '@' || c == '?' || c == ':' || c == '#';
}

bool SqlLexer::PlainLiteralEscapes() const {
  return (dialect_.kind == SqlDialect::kPostgres || dialect_.kind == SqlDialect::kMySql) &&
         dialect_.backslashEscapes;
}

void SqlLexer::ReplaceLiteral() {
  ctx_ = SqlContext::kCode;
  fresh_ = prefixed_ = escapes_ = escaped_ = false;
  skip_quote_ = true;
}

void SqlLexer::Append(std::string_view text, std::string& out) {
  if (skip_quote_ && !text.empty()) {
    skip_quote_ = false;
    if (text[0] == '\'') text.remove_prefix(1);
  }
  if (!text.empty()) fresh_ = false;
  size_t i = 0;
  while (i < text.size()) {
    if (outline_ && ctx_ != traced_) {
      *outline_ += kLetters[static_cast<int>(ctx_)];
      traced_ = ctx_;
    }
    if (text[i] == ';' && (ctx_ == SqlContext::kCode || uncertain_)) separator_ = true;
    const size_t at = out.size();
    const SqlContext before = ctx_;
    i = Step(text, i, out);
    // A step that leaves code opened the context it entered; any other step
    // belongs to the context it started in (closing marks included).
    if (spans_ != nullptr && out.size() > at) {
      const SqlContext ctx = before == SqlContext::kCode ? ctx_ : before;
      if (!spans_->empty() && spans_->back().end == at && spans_->back().context == ctx) {
        spans_->back().end = out.size();
      } else {
        spans_->push_back(SqlSpan{at, out.size(), ctx});
      }
    }
  }
  if (outline_ && ctx_ != traced_) {
    *outline_ += kLetters[static_cast<int>(ctx_)];
    traced_ = ctx_;
  }
}

size_t SqlLexer::StepCode(std::string_view t, size_t i, std::string& out) {
  const SqlDialect d = dialect_.kind;
  const char c = t[i];
  const bool more = i + 1 < t.size();
  const char next = more ? t[i + 1] : '\0';
  switch (c) {
    case '\'': {
      // PostgreSQL's E'...' reads backslash escapes; the E must be a token of
      // its own (not the end of a name).
      const size_t k = out.size();
      prefixed_ = d == SqlDialect::kPostgres && k >= 1 && (out[k - 1] == 'E' || out[k - 1] == 'e') &&
                  (k == 1 || !IsPgNameChar(out[k - 2]));
      escapes_ = prefixed_ || PlainLiteralEscapes();
      escaped_ = false;
      fresh_ = !more;
      ctx_ = SqlContext::kLiteral;
      break;
    }
    case '"':
      escapes_ = d == SqlDialect::kMySql && !dialect_.ansiQuotes && dialect_.backslashEscapes;
      escaped_ = false;
      ctx_ = SqlContext::kQuoted;
      break;
    case '[':
      if (d == SqlDialect::kSqlite || d == SqlDialect::kOther) ctx_ = SqlContext::kBracketed;
      if (d == SqlDialect::kOther) uncertain_ = true;  // PostgreSQL: a subscript
      break;
    case '`':
      if (d != SqlDialect::kPostgres) ctx_ = SqlContext::kBackticked;
      if (d == SqlDialect::kOther) uncertain_ = true;  // PostgreSQL: code
      break;
    case '#':
      if (d == SqlDialect::kMySql) ctx_ = SqlContext::kLineComment;
      if (d == SqlDialect::kOther) uncertain_ = true;  // MySQL: a comment
      break;
    case '-':
      if (next != '-') break;
      if (d == SqlDialect::kMySql || d == SqlDialect::kOther) {
        // MySQL reads "--" as a comment only before a blank or control
        // character. At the end of a piece the next character is not known
        // yet (a value, or the caller's own SQL that may start with a
        // blank): nothing is placed after such dashes.
        if (i + 2 >= t.size()) uncertain_ = true;
        const bool comment = i + 2 < t.size() && MySqlCommentFollows(t[i + 2]);
        if (d == SqlDialect::kMySql && !comment) break;
        if (!comment) uncertain_ = true;  // a comment, except in MySQL
      }
      ctx_ = SqlContext::kLineComment;
      out.append(t.substr(i, 2));
      return i + 2;
    case '/':
      if (next != '*') break;
      ctx_ = SqlContext::kBlockComment;
      depth_ = 1;
      if ((d == SqlDialect::kMySql || d == SqlDialect::kOther) &&
          (t.substr(i, 3) == "/*!" || t.substr(i, 4) == "/*M!"))
        uncertain_ = true;  // code to MySQL and MariaDB
      out.append(t.substr(i, 2));
      return i + 2;
    case '$': {
      if (d != SqlDialect::kPostgres && d != SqlDialect::kOther) break;
      if (!out.empty() && IsPgNameChar(out.back())) break;  // inside a name
      size_t j = i + 1;
      if (j < t.size() && IsTagStart(t[j]))
        while (j < t.size() && IsTagChar(t[j])) ++j;
      if (j >= t.size() || t[j] != '$') break;  // $1 is a parameter
      if (d == SqlDialect::kOther) uncertain_ = true;
      dollar_tag_.assign(t.substr(i, j + 1 - i));
      ctx_ = SqlContext::kDollarQuoted;
      out.append(dollar_tag_);
      return j + 1;
    }
    default:
      break;
  }
  out += c;
  return i + 1;
}

size_t SqlLexer::Step(std::string_view t, size_t i, std::string& out) {
  const SqlDialect d = dialect_.kind;
  const char c = t[i];
  const bool more = i + 1 < t.size();
  const char next = more ? t[i + 1] : '\0';
  switch (ctx_) {
    case SqlContext::kCode:
      return StepCode(t, i, out);
    case SqlContext::kLiteral:
    case SqlContext::kQuoted:
    case SqlContext::kBackticked: {
      const char quote = ctx_ == SqlContext::kLiteral ? '\'' : ctx_ == SqlContext::kQuoted ? '"' : '`';
      if (escaped_) {
        escaped_ = false;
        break;
      }
      if (c == '\\' && ctx_ != SqlContext::kBackticked) {
        if (d == SqlDialect::kOther) uncertain_ = true;  // an escape in some databases
        if (escapes_) {
          // The backslash hides the next character, also when that one comes
          // in the next piece.
          if (!more) {
            escaped_ = true;
            break;
          }
          out += c;
          out += next;
          return i + 2;
        }
        break;
      }
      if (c == quote && next == quote) {  // a doubled quote stays inside
        out += c;
        out += next;
        return i + 2;
      }
      if (c == quote) ctx_ = SqlContext::kCode;
      break;
    }
    case SqlContext::kBracketed:
      if (c == ']') ctx_ = SqlContext::kCode;
      break;
    case SqlContext::kDollarQuoted:
      if (c == '$' && t.substr(i, dollar_tag_.size()) == dollar_tag_) {
        out.append(dollar_tag_);
        ctx_ = SqlContext::kCode;
        return i + dollar_tag_.size();
      }
      break;
    case SqlContext::kLineComment:
      if (c == '\n') {
        ctx_ = SqlContext::kCode;
      } else if (c == '\r') {
        if (d == SqlDialect::kPostgres) ctx_ = SqlContext::kCode;
        if (d == SqlDialect::kOther) uncertain_ = true;  // PostgreSQL ends the comment
      }
      break;
    case SqlContext::kBlockComment:
      if (c == '*' && next == '/') {
        if (--depth_ == 0) ctx_ = SqlContext::kCode;
        out += "*/";
        return i + 2;
      }
      if (c == '/' && next == '*') {
        if (d == SqlDialect::kPostgres) ++depth_;
        if (d == SqlDialect::kOther) uncertain_ = true;  // PostgreSQL nests it
        out += "/*";
        return i + 2;
      }
      break;
  }
  out += c;
  return i + 1;
}

bool SqlLexer::AppendInside(std::string_view value, std::string& out) {
  if (!CanPlace()) return false;
  fresh_ = false;
  const bool other = dialect_.kind == SqlDialect::kOther;
  switch (ctx_) {
    case SqlContext::kLiteral:
    case SqlContext::kQuoted:
      if (HoldsNul(value)) return false;
      if (other && value.find('\\') != std::string_view::npos) return false;
      AppendDoubled(out, value, ctx_ == SqlContext::kLiteral ? '\'' : '"', escapes_);
      return true;
    case SqlContext::kBackticked:
      if (HoldsNul(value)) return false;
      AppendDoubled(out, value, '`', false);
      return true;
    case SqlContext::kLineComment:
    case SqlContext::kBlockComment:
      out += ' ';
      return true;
    case SqlContext::kCode:
    case SqlContext::kBracketed:
    case SqlContext::kDollarQuoted:
      break;
  }
  return false;
}

bool SqlLexer::AppendLiteral(std::string_view value, std::string& out) const {
  if (uncertain_ || HoldsNul(value)) return false;
  if (dialect_.kind == SqlDialect::kOther && value.find('\\') != std::string_view::npos)
    return false;
  out += '\'';
  AppendDoubled(out, value, '\'', PlainLiteralEscapes());
  out += '\'';
  return true;
}

std::string LexicalOutline(std::string_view sql, const SqlDialectInfo& dialect) {
  std::string outline, copy;
  SqlLexer lexer(dialect);
  lexer.TraceOutline(&outline);
  lexer.Append(sql, copy);
  return outline;
}

std::vector<SqlSpan> LexicalSpans(std::string_view sql, const SqlDialectInfo& dialect) {
  std::vector<SqlSpan> spans;
  std::string copy;
  SqlLexer lexer(dialect);
  lexer.TraceSpans(&spans);
  lexer.Append(sql, copy);
  return spans;
}

bool HasStatementSeparator(std::string_view sql, const SqlDialectInfo& dialect) {
  std::string copy;
  SqlLexer lexer(dialect);
  lexer.Append(sql, copy);
  return lexer.SawSeparator();
}

std::string LeadingWord(std::string_view sql, const SqlDialectInfo& dialect) {
  std::string word;
  for (const SqlSpan& span : LexicalSpans(sql, dialect)) {
    if (span.context == SqlContext::kLineComment || span.context == SqlContext::kBlockComment) continue;
    if (span.context != SqlContext::kCode) break;  // a literal or a quoted name comes first
    size_t i = span.begin;
    while (i < span.end && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    if (i == span.end) continue;
    while (i < span.end && std::isalpha(static_cast<unsigned char>(sql[i])))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
    break;
  }
  return word;
}

bool IsPlainNumber(std::string_view t) {
  size_t i = 0;
  const size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(t[i])) ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && IsDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp = 0;
    while (i < n && IsDigit(t[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}
