#include "engine/statement_gen.h"

#include "common/sql_lexer.h"

void AppendQuotedLiteral(std::string& out, std::string_view text, const SqlDialectInfo& dialect) {
  // Where a plain literal reads backslash escapes, a backslash is doubled
  // too: otherwise "\'" would hide the apostrophe that ends the literal.
  const bool backslash = dialect.backslashEscapes && (dialect.kind == SqlDialect::kPostgres ||
                                                      dialect.kind == SqlDialect::kMySql);
  out += '\'';
  for (const char c : text) {
    out += c;
    if (c == '\'' || (backslash && c == '\\')) out += c;
  }
  out += '\'';
}

void AppendValueLiteral(std::string& out, std::string_view text, bool bare_number,
                        const SqlDialectInfo& dialect) {
  if (bare_number && IsPlainNumber(text))
    out.append(text);
  else
    AppendQuotedLiteral(out, text, dialect);
}

bool FillSqlTemplate(std::string_view templ, const TemplateSlot* slots, size_t count,
                     const SqlDialectInfo& dialect, std::string& out) {
  out.clear();
  bool filled[8] = {};
  if (count > sizeof filled) return false;
  SqlLexer lexer(dialect);
  const size_t n = templ.size();
  size_t from = 0;  // the template's text not yet written
  size_t i = 0;
  while (i < n) {
    // A marker? Looked for in the template only, never in what was put in.
    const TemplateSlot* slot = nullptr;
    for (size_t s = 0; s < count; ++s) {
      const std::string_view m = slots[s].marker;
      if (!m.empty() && !(slots[s].firstOnly && filled[s]) && templ.substr(i, m.size()) == m) {
        slot = &slots[s];
        filled[s] = true;
        break;
      }
    }
    if (!slot) {
      ++i;
      continue;
    }
    lexer.Append(templ.substr(from, i - from), out);
    i += slot->marker.size();
    from = i;
    const char next = i < n ? templ[i] : '\0';
    if (!lexer.CanPlace()) return false;
    if (lexer.Context() != SqlContext::kCode) {
      if (!lexer.AppendInside(slot->isNull ? std::string_view("NULL") : slot->text, out))
        return false;
      continue;
    }
    // A token of its own: blanks keep it from joining the text on either
    // side (a number and e3 into 5e3, NULL and a name into one name, two
    // apostrophes into one inside a literal).
    if (!out.empty() && SqlLexer::JoinsToken(out.back())) out += ' ';
    if (slot->isSql && !slot->isNull) {
      // SQL of the caller's own: followed like the template, and it must
      // leave the lexer in code.
      lexer.Append(slot->text, out);
      if (lexer.Context() != SqlContext::kCode || lexer.Uncertain()) return false;
    } else if (slot->isNull) {
      out += "NULL";
    } else if (slot->bareNumber && IsPlainNumber(slot->text)) {
      const bool sign = slot->text[0] == '+' || slot->text[0] == '-';
      // In parentheses, so that "x-" and "-1" cannot make a comment.
      if (sign) out += '(';
      out.append(slot->text);
      if (sign) out += ')';
    } else if (!lexer.AppendLiteral(slot->text, out)) {
      return false;
    }
    if (next != '\0' && SqlLexer::JoinsToken(next)) out += ' ';
  }
  lexer.Append(templ.substr(from), out);
  return true;
}
