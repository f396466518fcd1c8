#include "common/conn_string.h"

#include <strings.h>

namespace connstr {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s, size_t begin, size_t end) {
  while (begin < end && Blank(s[begin])) ++begin;
  while (end > begin && Blank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

bool SameKey(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

std::vector<Attribute> Parse(const std::string& text) {
  std::vector<Attribute> out;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    Attribute a;
    a.begin = i;
    size_t eq = i;
    while (eq < n && text[eq] != '=' && text[eq] != ';') ++eq;
    if (eq >= n || text[eq] == ';') {
      // A segment without '=': a bare word. Kept as a key without value.
      a.key = Trim(text, i, eq);
      a.end = eq;
      i = eq < n ? eq + 1 : n;
      if (!a.key.empty()) out.push_back(std::move(a));
      continue;
    }
    a.key = Trim(text, i, eq);
    size_t v = eq + 1;
    while (v < n && Blank(text[v])) ++v;
    if (v < n && text[v] == '{') {
      // Braced value: up to the '}' that is not doubled.
      size_t j = v + 1;
      bool closed = false;
      while (j < n) {
        if (text[j] == '}') {
          if (j + 1 < n && text[j + 1] == '}') {
            a.value += '}';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        a.value += text[j++];
      }
      if (!closed) {
        a.malformed = true;
        a.end = n;
        i = n;
      } else {
        // Anything between the closing brace and the next ';' is ignored.
        while (j < n && text[j] != ';') ++j;
        a.end = j;
        i = j < n ? j + 1 : n;
      }
    } else {
      size_t j = v;
      while (j < n && text[j] != ';') ++j;
      a.value = Trim(text, v, j);
      a.end = j;
      i = j < n ? j + 1 : n;
    }
    if (!a.key.empty() || !a.value.empty()) out.push_back(std::move(a));
  }
  return out;
}

bool IsPasswordKey(const std::string& key) { return SameKey(key, "PWD") || SameKey(key, "Password"); }

bool Find(const std::string& text, std::initializer_list<const char*> keys, std::string& value) {
  for (const Attribute& a : Parse(text)) {
    for (const char* k : keys) {
      if (SameKey(a.key, k)) {
        value = a.value;
        return true;
      }
    }
  }
  return false;
}

std::string StripPasswords(const std::string& text) {
  const std::vector<Attribute> attrs = Parse(text);
  std::string out;
  bool any_dropped = false;
  for (const Attribute& a : attrs) {
    if (a.malformed || IsPasswordKey(a.key)) {
      any_dropped = true;
      continue;
    }
    if (!out.empty()) out += ';';
    out.append(text, a.begin, a.end - a.begin);
  }
  if (!any_dropped) return text;  // nothing to hide: keep the text exactly
  // Keep a trailing ';' when the original had one after its last attribute.
  if (!out.empty() && !text.empty() && text.back() == ';') out += ';';
  return out;
}

std::vector<std::string> Passwords(const std::string& text) {
  std::vector<std::string> out;
  for (const Attribute& a : Parse(text))
    if (IsPasswordKey(a.key) && !a.value.empty()) out.push_back(a.value);
  return out;
}

std::string Append(const std::string& text, const std::string& key, const std::string& value) {
  std::string out = text;
  size_t end = out.size();
  while (end > 0 && Blank(out[end - 1])) --end;
  out.resize(end);
  if (!out.empty() && out.back() != ';') out += ';';
  out += key;
  out += '=';
  const bool brace = value.find_first_of(";{}= \t") != std::string::npos;
  if (!brace) return out + value;
  out += '{';
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

}  // namespace connstr
