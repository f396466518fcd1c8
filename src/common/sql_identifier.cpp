/*
 * Quotes, unquotes and splits SQL names by scanning characters, keeping no state between calls.
 * SplitQualifiedName has SplitParts cut the trimmed text at dots outside quotes, with the marks
 * still in place. Only then does UnquoteIdentifier strip each part, if asked.
 */
#include "common/sql_identifier.h"

#include <vector>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char ClosingQuote(char open) {
  switch (open) {
    case '"':
      return '"';
    case '[':
      return ']';
    case '`':
      return '`';
    default:
      return 0;
  }
}

// Splits at dots outside quotes. Returns false on an unclosed quote.
bool SplitParts(const std::string& text, std::vector<std::string>& parts) {
  std::string cur;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char close = ClosingQuote(c);
    if (close != 0) {
      size_t j = i + 1;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == close) {
          // A doubled closing mark belongs to the name, so in "a"".b" the dot stays inside the
          // quotes.
          if (j + 1 < text.size() && text[j + 1] == close) {
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        ++j;
      }
      if (!closed) return false;
      cur.append(text, i, j + 1 - i);
      i = j + 1;
      continue;
    }
    if (c == '.') {
      parts.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
    ++i;
  }
  // Runs even for empty text, so success leaves at least one part to index.
  parts.push_back(Trim(cur));
  return true;
}

}  // namespace

std::string QuoteIdentifier(const std::string& name, const std::string& quote) {
  if (quote.empty()) return name;
  std::string out;
  out.reserve(name.size() + 2 * quote.size() + 2);
  out += quote;
  size_t i = 0;
  while (i < name.size()) {
    // Compares the whole mark, which may be several characters; with the quote " the name a"b
    // becomes "a""b".
    if (name.compare(i, quote.size(), quote) == 0) {
      out += quote;
      out += quote;
      i += quote.size();
    } else {
      out += name[i++];
    }
  }
  out += quote;
  return out;
}

std::string UnquoteIdentifier(const std::string& text) {
  const std::string t = Trim(text);
  if (t.size() < 2) return t;
  const char close = ClosingQuote(t[0]);
  if (close == 0 || t.back() != close) return t;
  // The closing quote must be the one that ends the identifier, not half of a
  // doubled pair inside it.
  std::string out;
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] == close) {
      // The pair must end before the outer closing mark: in "a"" the quote at index 2 has only
      // that mark after it, so the text returns unchanged.
      if (i + 2 < t.size() && t[i + 1] == close) {
        out += close;
        ++i;
        continue;
      }
      return t;  // a lone quote inside: not one quoted identifier
    }
    out += t[i];
  }
  return out;
}

bool SplitQualifiedName(const std::string& text, std::string& owner, std::string& name,
                        bool unquote) {
  // Copied before the outputs are written, so `text` may be the same string as `owner` or `name`.
  const std::string t = Trim(text);
  std::vector<std::string> parts;
  owner.clear();
  // An empty side also counts as unsplittable: ".orders" gives "" and "orders", so the whole text
  // becomes the name.
  if (!SplitParts(t, parts) || parts.size() > 2 || (parts.size() == 2 && (parts[0].empty() || parts[1].empty()))) {
    name = t;
    return false;
  }
  if (parts.size() == 1) {
    name = unquote ? UnquoteIdentifier(parts[0]) : parts[0];
    return false;
  }
  owner = unquote ? UnquoteIdentifier(parts[0]) : parts[0];
  name = unquote ? UnquoteIdentifier(parts[1]) : parts[1];
  return true;
}
