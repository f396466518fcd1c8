#include "engine/lookup_query.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}

// Where the SQL written so far stands, as far as the placement of a value
// cares.
enum class Lex { kCode, kLiteral, kDoubleQuoted, kBracketed, kBackticked, kDollarQuoted,
                 kLineComment, kBlockComment };

struct LexState {
  Lex lex = Lex::kCode;
  std::string dollar_tag;   // the delimiter of a dollar-quoted text, "$tag$"
  bool escapes = false;     // the literal is an E'...' string: backslash escapes
  bool escaped = false;     // its last character was a backslash that hides the next
  bool fresh = false;       // nothing has come after the literal's opening apostrophe
};

// One letter per context, for LexicalOutline.
constexpr char kLexLetters[] = "clqbtdme";

// Appends `text` to `sql`, following the lexical state through it; with
// `outline`, notes every change of context there.
void AppendUserText(std::string_view text, std::string& sql, LexState& st,
                    std::string* outline = nullptr) {
  Lex last = st.lex;
  if (!text.empty()) st.fresh = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (outline && st.lex != last) {
      *outline += kLexLetters[static_cast<int>(st.lex)];
      last = st.lex;
    }
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (st.lex) {
      case Lex::kCode:
        if (c == '\'') {
          st.lex = Lex::kLiteral;
          st.fresh = i + 1 == text.size();
          const size_t n = sql.size();
          st.escapes = n >= 1 && (sql[n - 1] == 'E' || sql[n - 1] == 'e') &&
                       (n == 1 || !IsIdentChar(sql[n - 2]));
        } else if (c == '"') {
          st.lex = Lex::kDoubleQuoted;
        } else if (c == '[') {
          st.lex = Lex::kBracketed;
        } else if (c == '`') {
          st.lex = Lex::kBackticked;
        } else if (c == '-' && next == '-') {
          st.lex = Lex::kLineComment;
          sql += c;
          sql += next;
          ++i;
          continue;
        } else if (c == '$' && (sql.empty() || !IsIdentChar(sql.back()))) {
          // A dollar-quoted text ($$...$$ or $tag$...$tag$); apostrophes in
          // it are plain characters.
          size_t j = i + 1;
          if (j < text.size() && !IsDigit(text[j]))  // $1 is a parameter, not a tag
            while (j < text.size() && IsIdentChar(text[j])) ++j;
          if (j < text.size() && text[j] == '$') {
            st.dollar_tag.assign(text.substr(i, j + 1 - i));
            st.lex = Lex::kDollarQuoted;
            sql.append(st.dollar_tag);
            i = j;
            continue;
          }
        } else if (c == '/' && next == '*') {
          st.lex = Lex::kBlockComment;
          sql += c;
          sql += next;
          ++i;
          continue;
        }
        break;
      case Lex::kLiteral:
        // A backslash in an escape string hides the next character, also
        // when that one comes in the next piece of text.
        if (st.escaped) {
          st.escaped = false;
          sql += c;
          continue;
        }
        if (st.escapes && c == '\\') {
          sql += c;
          if (i + 1 < text.size()) {
            sql += next;
            ++i;
          } else {
            st.escaped = true;
          }
          continue;
        }
        if (c == '\'' && next == '\'') {  // a doubled apostrophe stays inside
          sql += c;
          sql += next;
          ++i;
          continue;
        }
        if (c == '\'') st.lex = Lex::kCode;
        break;
      case Lex::kDoubleQuoted:
        if (c == '"' && next == '"') {  // a doubled quote stays inside
          sql += c;
          sql += next;
          ++i;
          continue;
        }
        if (c == '"') st.lex = Lex::kCode;
        break;
      case Lex::kBracketed:
        if (c == ']') st.lex = Lex::kCode;
        break;
      case Lex::kBackticked:
        if (c == '`' && next == '`') {
          sql += c;
          sql += next;
          ++i;
          continue;
        }
        if (c == '`') st.lex = Lex::kCode;
        break;
      case Lex::kDollarQuoted:
        if (c == '$' && text.substr(i, st.dollar_tag.size()) == st.dollar_tag) {
          sql.append(st.dollar_tag);
          i += st.dollar_tag.size() - 1;
          st.lex = Lex::kCode;
          continue;
        }
        break;
      case Lex::kLineComment:
        if (c == '\n' || c == '\r') st.lex = Lex::kCode;
        break;
      case Lex::kBlockComment:
        if (c == '*' && next == '/') {
          st.lex = Lex::kCode;
          sql += c;
          sql += next;
          ++i;
          continue;
        }
        break;
    }
    sql += c;
  }
  if (outline && st.lex != last) *outline += kLexLetters[static_cast<int>(st.lex)];
}

// True when a token written next to `c` could run into it.
bool JoinsToken(char c) {
  return IsIdentChar(c) || c == '$' || c == '.' || c == '\'' || c == '"' || c == '`' ||
         c == '@' || c == '?' || c == ':';
}

// Appends `value` with every `quote` written twice (and, in an escape
// string, every backslash too). Returns false when the value holds a NUL
// byte, which no SQL text can carry.
bool AppendDoubled(std::string_view value, char quote, bool escapes, std::string& sql) {
  if (value.find('\0') != std::string_view::npos) return false;
  for (const char c : value) {
    sql += c;
    if (c == quote || (escapes && c == '\\')) sql += c;
  }
  return true;
}

}  // namespace

std::string LexicalOutline(std::string_view sql) {
  std::string outline;
  std::string copy;
  LexState st;
  AppendUserText(sql, copy, st, &outline);
  return outline;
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

void LookupQuery::Parse(std::string_view query) {
  if (parsed_ && query == query_) return;
  query_.assign(query);
  pieces_.clear();
  has_refs_ = false;
  std::string text;
  const size_t n = query.size();
  size_t i = 0;
  while (i < n) {
    if (query[i] == '@' && i + 3 < n) {
      const size_t name_start = i + 2;
      const size_t close = query.find('\'', name_start);
      if (close == std::string_view::npos) break;  // open at the end: dropped
      if (!text.empty()) {
        pieces_.push_back({false, std::move(text), {}});
        text.clear();
      }
      Piece ref;
      ref.is_ref = true;
      ref.text.assign(query.substr(name_start, close - name_start));
      ref.raw.assign(query.substr(i, close + 1 - i));
      pieces_.push_back(std::move(ref));
      has_refs_ = true;
      i = close + 1;
      continue;
    }
    text += query[i];
    ++i;
  }
  if (!text.empty()) pieces_.push_back({false, std::move(text), {}});
  parsed_ = true;
}

std::vector<std::string> LookupQuery::ReferenceNames() const {
  std::vector<std::string> names;
  for (const Piece& p : pieces_)
    if (p.is_ref) names.push_back(p.text);
  return names;
}

void LookupQuery::Build(Columns& columns, bool can_bind, Built& out) const {
  out.sql.clear();
  out.params.clear();
  out.references = 0;
  out.runnable = true;
  LexState st;
  bool skip_closing_quote = false;
  for (size_t k = 0; k < pieces_.size(); ++k) {
    const Piece& p = pieces_[k];
    if (!p.is_ref) {
      std::string_view text(p.text);
      if (skip_closing_quote) {
        text.remove_prefix(1);
        skip_closing_quote = false;
      }
      AppendUserText(text, out.sql, st);
      continue;
    }
    std::string_view value;
    bool is_null = false;
    if (!columns.Find(p.text, value, is_null)) {
      // Not a column: the reference stays as the user wrote it.
      AppendUserText(p.raw, out.sql, st);
      continue;
    }
    ++out.references;
    switch (st.lex) {
      case Lex::kCode:
      case Lex::kBracketed:
        // Inside square brackets too: they quote a name in some databases and
        // index an array in others, so a value is never written there as
        // text.
        if (is_null || IsPlainNumber(value)) {
          // Written as a token of its own: a blank keeps it from joining the
          // user's text next to it (5 and e3 into 5e3, NULL and a name into
          // one name), so what follows reads the same whatever the value.
          const Piece* next = k + 1 < pieces_.size() ? &pieces_[k + 1] : nullptr;
          const bool sign = !is_null && (value[0] == '+' || value[0] == '-');
          if (!out.sql.empty() && JoinsToken(out.sql.back())) out.sql += ' ';
          if (is_null) {
            out.sql += "NULL";
          } else {
            if (sign) out.sql += '(';
            out.sql += value;
            if (sign) out.sql += ')';
          }
          if (next && !next->text.empty() && JoinsToken(next->is_ref ? '@' : next->text[0]))
            out.sql += ' ';
        } else if (can_bind) {
          out.sql += '?';
          out.params.emplace_back(value);
        } else if (st.lex == Lex::kBracketed) {
          // A literal inside brackets could close a bracketed name.
          out.runnable = false;
        } else {
          // A literal of its own, set apart from a quote next to it (two
          // apostrophes in a row would read as one inside a literal).
          const Piece* next = k + 1 < pieces_.size() ? &pieces_[k + 1] : nullptr;
          if (!out.sql.empty() && JoinsToken(out.sql.back())) out.sql += ' ';
          out.sql += '\'';
          if (!AppendDoubled(value, '\'', false, out.sql)) out.runnable = false;
          out.sql += '\'';
          if (next && !next->text.empty() && JoinsToken(next->is_ref ? '@' : next->text[0]))
            out.sql += ' ';
        }
        break;
      case Lex::kLiteral: {
        const std::string_view shown = is_null ? std::string_view("NULL") : value;
        if (st.escaped) {  // the user's backslash would hide the value's first character
          out.runnable = false;
          break;
        }
        // The whole literal: its opening apostrophe is the last thing written
        // and the user's text goes on with the closing one (not a doubled
        // apostrophe, which would continue the literal).
        const Piece* next = k + 1 < pieces_.size() ? &pieces_[k + 1] : nullptr;
        const bool closes_next = next && !next->is_ref && !next->text.empty() &&
                                 next->text[0] == '\'' &&
                                 (next->text.size() == 1 || next->text[1] != '\'');
        // Decided by the user's text alone, never by what earlier values
        // left in the SQL.
        const bool whole = st.fresh && closes_next;
        st.fresh = false;
        if (whole && can_bind) {
          out.sql.pop_back();                             // the opening apostrophe
          if (st.escapes && !out.sql.empty()) out.sql.pop_back();  // its E prefix
          out.sql += '?';
          out.params.emplace_back(shown);
          st.lex = Lex::kCode;
          skip_closing_quote = true;
        } else if (!AppendDoubled(shown, '\'', st.escapes, out.sql)) {
          out.runnable = false;
        }
        break;
      }
      case Lex::kDoubleQuoted:
        if (!AppendDoubled(is_null ? "NULL" : value, '"', false, out.sql)) out.runnable = false;
        break;
      case Lex::kDollarQuoted:
        // Nothing is escaped in a dollar-quoted text, and a value together
        // with the text around it could spell the closing delimiter.
        out.runnable = false;
        break;
      case Lex::kBackticked:
        if (!AppendDoubled(is_null ? "NULL" : value, '`', false, out.sql)) out.runnable = false;
        break;
      case Lex::kLineComment:
      case Lex::kBlockComment:
        // A value in a comment would mean nothing, and could end it. A blank
        // stands in for it, so that the text on both sides cannot join (a *
        // and a / into the end of the comment).
        out.sql += ' ';
        break;
    }
    if (!out.runnable) return;  // the query is not run: nothing more to build
  }
}
