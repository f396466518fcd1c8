#include "engine/lookup_query.h"

#include "common/log.h"
#include "common/sql_lexer.h"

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

namespace {

// Appends a "?" bound to `value`, set apart by blanks from a name, number or
// sign next to it (a "?" before digits would number the parameter, and a
// driver that renames it $1 would make a name of "x$1").
void AppendParameter(std::string_view value, char after, LookupQuery::Built& out) {
  if (!out.sql.empty() && SqlLexer::JoinsToken(out.sql.back())) out.sql += ' ';
  out.markers.push_back(out.sql.size());
  out.sql += '?';
  out.params.emplace_back(value);
  if (SqlLexer::JoinsToken(after)) out.sql += ' ';
}

}  // namespace

void LookupQuery::Build(Columns& columns, bool can_bind, const SqlDialectInfo& dialect,
                        Built& out) const {
  out.sql.clear();
  out.params.clear();
  out.markers.clear();
  out.references = 0;
  out.runnable = true;
  SqlLexer lexer(dialect);
  // The user's text between two placed values goes to the lexer in one
  // piece (a reference that is no column is the user's text too), so that
  // the lexer sees it as the database will.
  pending_.clear();
  for (size_t k = 0; k < pieces_.size(); ++k) {
    const Piece& p = pieces_[k];
    std::string_view value;
    bool is_null = false;
    if (!p.is_ref) {
      pending_ += p.text;
      continue;
    }
    if (!columns.Find(p.text, value, is_null)) {
      pending_ += p.raw;  // not a column: the reference stays as the user wrote it
      continue;
    }
    lexer.Append(pending_, out.sql);
    pending_.clear();
    ++out.references;
    const Piece* next = k + 1 < pieces_.size() ? &pieces_[k + 1] : nullptr;
    // The first character of the user's text after the reference ('@' for a
    // reference, which is either a value or written as "@'...'").
    const char after = !next || next->text.empty() ? '\0' : next->is_ref ? '@' : next->text[0];
    if (!lexer.CanPlace()) {
      out.runnable = false;
      return;
    }
    switch (lexer.Context()) {
      case SqlContext::kCode:
      case SqlContext::kBracketed:
        // Inside square brackets too: they quote a name in some databases and
        // index an array in others, so a value is never written there as
        // text.
        if (is_null || IsPlainNumber(value)) {
          // Written as a token of its own: a blank keeps it from joining the
          // user's text next to it (5 and e3 into 5e3, NULL and a name into
          // one name), so what follows reads the same whatever the value.
          const bool sign = !is_null && (value[0] == '+' || value[0] == '-');
          if (!out.sql.empty() && SqlLexer::JoinsToken(out.sql.back())) out.sql += ' ';
          if (is_null) {
            out.sql += "NULL";
          } else {
            if (sign) out.sql += '(';
            out.sql += value;
            if (sign) out.sql += ')';
          }
          if (SqlLexer::JoinsToken(after)) out.sql += ' ';
        } else if (can_bind) {
          AppendParameter(value, after, out);
        } else if (lexer.Context() == SqlContext::kBracketed) {
          // A literal inside brackets could close a bracketed name.
          out.runnable = false;
        } else {
          // A literal of its own, set apart from a quote next to it (two
          // apostrophes in a row would read as one inside a literal).
          if (!out.sql.empty() && SqlLexer::JoinsToken(out.sql.back())) out.sql += ' ';
          if (!lexer.AppendLiteral(value, out.sql)) out.runnable = false;
          if (SqlLexer::JoinsToken(after)) out.sql += ' ';
        }
        break;
      case SqlContext::kLiteral: {
        const std::string_view shown = is_null ? std::string_view("NULL") : value;
        // The whole literal: its opening apostrophe is the last thing written
        // and the user's text goes on with the closing one (not a doubled
        // apostrophe, which would continue the literal). Decided by the
        // user's text alone, never by what earlier values left in the SQL.
        const bool closes_next = next && !next->is_ref && !next->text.empty() &&
                                 next->text[0] == '\'' &&
                                 (next->text.size() == 1 || next->text[1] != '\'');
        if (lexer.LiteralJustOpened() && closes_next && can_bind) {
          out.sql.pop_back();                                         // the opening apostrophe
          if (lexer.LiteralPrefixed() && !out.sql.empty()) out.sql.pop_back();  // its E
          AppendParameter(shown, next->text.size() > 1 ? next->text[1] : '\0', out);
          lexer.ReplaceLiteral();
        } else if (!lexer.AppendInside(shown, out.sql)) {
          out.runnable = false;
        }
        break;
      }
      default:
        // Quoted names and strings, comments; refused in a dollar quote.
        if (!lexer.AppendInside(is_null ? std::string_view("NULL") : value, out.sql))
          out.runnable = false;
        break;
    }
    if (!out.runnable) return;  // the query is not run: nothing more to build
  }
  lexer.Append(pending_, out.sql);
}

std::string LoggedSql(const LookupQuery::Built& q) {
  std::string out;
  size_t from = 0;
  for (size_t k = 0; k < q.markers.size() && k < q.params.size(); ++k) {
    const size_t at = q.markers[k];
    if (at < from || at >= q.sql.size()) break;
    out.append(q.sql, from, at - from);
    if (q.params[k])
      AppendLogLiteral(out, *q.params[k]);
    else
      out += "NULL";
    from = at + 1;
  }
  out.append(q.sql, from, std::string::npos);
  return out;
}
