#include "engine/statement_gen.h"

#include "engine/lookup_query.h"

namespace {

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_';
}

// True when a token written next to `c` could run into it.
bool JoinsToken(char c) {
  return IsIdentChar(c) || c == '$' || c == '.' || c == '\'' || c == '"' || c == '`' ||
         c == '@' || c == '?' || c == ':';
}

enum class Lex { kCode, kLiteral, kDoubleQuoted, kBracketed, kBackticked, kDollarQuoted,
                 kLineComment, kBlockComment };

// Appends `value` with every `quote` (and, when `backslash`, every
// backslash) written twice. False when the value holds a NUL byte.
bool AppendDoubled(std::string& out, std::string_view value, char quote, bool backslash) {
  if (value.find('\0') != std::string_view::npos) return false;
  for (const char c : value) {
    out += c;
    if (c == quote || (backslash && c == '\\')) out += c;
  }
  return true;
}

}  // namespace

void AppendQuotedLiteral(std::string& out, std::string_view text) {
  out += '\'';
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
}

void AppendValueLiteral(std::string& out, std::string_view text, bool bare_number) {
  if (bare_number && IsPlainNumber(text))
    out.append(text);
  else
    AppendQuotedLiteral(out, text);
}

bool FillSqlTemplate(std::string_view templ, const TemplateSlot* slots, size_t count,
                     std::string& out) {
  out.clear();
  Lex lex = Lex::kCode;
  bool escapes = false;  // the literal is an E'...' string: backslash escapes
  bool escaped = false;  // the last character was a backslash hiding the next
  std::string_view dollar_tag;
  bool filled[8] = {};
  if (count > sizeof filled) return false;

  const size_t n = templ.size();
  size_t i = 0;
  while (i < n) {
    // A marker?
    const TemplateSlot* slot = nullptr;
    for (size_t s = 0; s < count; ++s) {
      const std::string_view m = slots[s].marker;
      if (!m.empty() && !(slots[s].firstOnly && filled[s]) && templ.substr(i, m.size()) == m) {
        slot = &slots[s];
        filled[s] = true;
        break;
      }
    }
    if (slot) {
      i += slot->marker.size();
      const char next = i < n ? templ[i] : '\0';
      const std::string_view shown = slot->isNull ? std::string_view("NULL") : slot->text;
      switch (lex) {
        case Lex::kCode: {
          // A token of its own: blanks keep it from joining the text on
          // either side (a number and e3 into 5e3, NULL and a name into one
          // name, two apostrophes into one inside a literal).
          if (!out.empty() && JoinsToken(out.back())) out += ' ';
          if (slot->isSql && !slot->isNull) {
            out.append(slot->text);
          } else if (slot->isNull) {
            out += "NULL";
          } else if (slot->bareNumber && IsPlainNumber(slot->text)) {
            const bool sign = slot->text[0] == '+' || slot->text[0] == '-';
            // In parentheses, so that "x-" and "-1" cannot make a comment.
            if (sign) out += '(';
            out.append(slot->text);
            if (sign) out += ')';
          } else {
            if (slot->text.find('\0') != std::string_view::npos) return false;
            AppendQuotedLiteral(out, slot->text);
          }
          if (next != '\0' && JoinsToken(next)) out += ' ';
          break;
        }
        case Lex::kLiteral:
          if (escaped) return false;  // the template's backslash would hide the value's start
          if (!AppendDoubled(out, shown, '\'', escapes)) return false;
          break;
        case Lex::kDoubleQuoted:
          if (!AppendDoubled(out, shown, '"', false)) return false;
          break;
        case Lex::kBackticked:
          if (!AppendDoubled(out, shown, '`', false)) return false;
          break;
        case Lex::kBracketed:
        case Lex::kDollarQuoted:
          // Nothing is escaped there: a value could close the bracket or
          // spell the closing delimiter.
          return false;
        case Lex::kLineComment:
        case Lex::kBlockComment:
          // A value in a comment would mean nothing and could end it; a
          // blank keeps the text on both sides from joining.
          out += ' ';
          break;
      }
      continue;
    }

    // The template's own text, followed through its lexical contexts.
    const char c = templ[i];
    const char after = i + 1 < n ? templ[i + 1] : '\0';
    switch (lex) {
      case Lex::kCode:
        if (c == '\'') {
          const size_t k = out.size();
          escapes = k >= 1 && (out[k - 1] == 'E' || out[k - 1] == 'e') &&
                    (k == 1 || !IsIdentChar(out[k - 2]));
          escaped = false;
          lex = Lex::kLiteral;
        } else if (c == '"') {
          lex = Lex::kDoubleQuoted;
        } else if (c == '[') {
          lex = Lex::kBracketed;
        } else if (c == '`') {
          lex = Lex::kBackticked;
        } else if (c == '-' && after == '-') {
          lex = Lex::kLineComment;
          out += "--";
          i += 2;
          continue;
        } else if (c == '/' && after == '*') {
          lex = Lex::kBlockComment;
          out += "/*";
          i += 2;
          continue;
        } else if (c == '$' && (out.empty() || !IsIdentChar(out.back()))) {
          size_t j = i + 1;
          if (j < n && !(templ[j] >= '0' && templ[j] <= '9'))
            while (j < n && IsIdentChar(templ[j])) ++j;
          if (j < n && templ[j] == '$') {
            dollar_tag = templ.substr(i, j + 1 - i);
            lex = Lex::kDollarQuoted;
            out.append(dollar_tag);
            i = j + 1;
            continue;
          }
        }
        break;
      case Lex::kLiteral:
        if (escaped) {
          escaped = false;
        } else if (escapes && c == '\\') {
          escaped = true;
        } else if (c == '\'' && after == '\'') {
          out += "''";
          i += 2;
          continue;
        } else if (c == '\'') {
          lex = Lex::kCode;
        }
        break;
      case Lex::kDoubleQuoted:
        if (c == '"' && after == '"') {
          out += "\"\"";
          i += 2;
          continue;
        }
        if (c == '"') lex = Lex::kCode;
        break;
      case Lex::kBracketed:
        if (c == ']') lex = Lex::kCode;
        break;
      case Lex::kBackticked:
        if (c == '`' && after == '`') {
          out += "``";
          i += 2;
          continue;
        }
        if (c == '`') lex = Lex::kCode;
        break;
      case Lex::kDollarQuoted:
        if (templ.substr(i, dollar_tag.size()) == dollar_tag) {
          out.append(dollar_tag);
          i += dollar_tag.size();
          lex = Lex::kCode;
          continue;
        }
        break;
      case Lex::kLineComment:
        if (c == '\n' || c == '\r') lex = Lex::kCode;
        break;
      case Lex::kBlockComment:
        if (c == '*' && after == '/') {
          out += "*/";
          i += 2;
          lex = Lex::kCode;
          continue;
        }
        break;
    }
    out += c;
    ++i;
  }
  return true;
}
