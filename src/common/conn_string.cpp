#include "common/conn_string.h"

#include <strings.h>

#include <cctype>
#include <optional>
#include <string_view>

namespace connstr {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s, size_t begin, size_t end) {
  while (begin < end && Blank(s[begin])) ++begin;
  while (end > begin && Blank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

bool SameKey(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// True when `text` contains `part` (lower case) in any case.
bool ContainsNoCase(const std::string& text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < part.size() && Lower(text[i + k]) == part[k]) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

// The password of a URL in `value` ("scheme://user:pass@host/..."), or
// nullopt when it holds none.
std::optional<std::string> UrlPassword(const std::string& value) {
  const size_t scheme = value.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  const size_t start = scheme + 3;
  const size_t end = value.find_first_of("/?#", start);
  const std::string authority = value.substr(start, end == std::string::npos ? end : end - start);
  const size_t at = authority.rfind('@');
  if (at == std::string::npos) return std::nullopt;
  const size_t colon = authority.find(':');
  if (colon == std::string::npos || colon > at) return std::nullopt;
  return authority.substr(colon + 1, at - colon - 1);
}

// One option of libpq's "key=value key='quoted value'" text.
struct LibpqOption {
  std::string key;
  std::string value;  // quotes and backslash escapes removed
  size_t begin = 0;   // the option's raw text: [begin, end)
  size_t end = 0;
};

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads libpq's option text as libpq does: blanks between options, blanks
// allowed around "=", a value either up to the next blank (a backslash keeps
// the next character) or in single quotes (a backslash escapes a quote or a
// backslash). False when some part cannot be read.
bool ParseLibpqOptions(const std::string& text, std::vector<LibpqOption>& out) {
  const size_t n = text.size();
  size_t i = 0;
  for (;;) {
    while (i < n && Space(text[i])) ++i;
    if (i >= n) return true;
    LibpqOption o;
    o.begin = i;
    while (i < n && text[i] != '=' && !Space(text[i])) o.key += text[i++];
    while (i < n && Space(text[i])) ++i;
    if (o.key.empty() || i >= n || text[i] != '=') return false;
    ++i;
    while (i < n && Space(text[i])) ++i;
    if (i < n && text[i] == '\'') {
      ++i;
      bool closed = false;
      while (i < n) {
        const char c = text[i++];
        if (c == '\\') {
          if (i >= n) return false;
          o.value += text[i++];
        } else if (c == '\'') {
          closed = true;
          break;
        } else {
          o.value += c;
        }
      }
      if (!closed) return false;
    } else {
      while (i < n && !Space(text[i])) {
        if (text[i] == '\\') {
          ++i;
          if (i < n) o.value += text[i++];
          continue;
        }
        o.value += text[i++];
      }
    }
    o.end = i;
    out.push_back(std::move(o));
  }
}

// A libpq option that carries a secret. libpq reads a "dbname" that holds
// "=" or a URL as a connection text of its own, which may carry a password.
bool IsSecretOption(const LibpqOption& o) {
  return IsSecretKey(o.key) || UrlPassword(o.value) ||
         (SameKey(o.key, "dbname") &&
          (o.value.find('=') != std::string::npos || o.value.find("://") != std::string::npos));
}

enum class Hide { kKeep, kDrop, kRewrite };

// What hiding the secrets does to attribute `a`. For kRewrite, `kept` gets
// the pqopt options that stay. Each secret value goes to `secrets` when given.
Hide Examine(const Attribute& a, std::string& kept, std::vector<std::string>* secrets) {
  const auto note = [secrets](const std::string& value) {
    if (secrets != nullptr && !value.empty()) secrets->push_back(value);
  };
  if (IsSecretKey(a.key)) {
    note(a.value);
    return Hide::kDrop;
  }
  if (!SameKey(a.key, "pqopt")) {
    const std::optional<std::string> url_password = UrlPassword(a.value);
    if (!url_password) return Hide::kKeep;
    note(a.value);
    note(*url_password);
    return Hide::kDrop;
  }
  // The options are looked at one by one, a URL among them too.
  std::vector<LibpqOption> options;
  if (!ParseLibpqOptions(a.value, options)) {
    note(a.value);
    return Hide::kDrop;
  }
  bool any = false;
  kept.clear();
  for (const LibpqOption& o : options) {
    if (IsSecretOption(o)) {
      any = true;
      note(o.value);
      if (const auto p = UrlPassword(o.value)) note(*p);
      continue;
    }
    if (!kept.empty()) kept += ' ';
    kept.append(a.value, o.begin, o.end - o.begin);
  }
  if (!any) return Hide::kKeep;
  return kept.empty() ? Hide::kDrop : Hide::kRewrite;
}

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

bool IsSecretKey(const std::string& key) {
  for (std::string_view part : {"pwd", "passw", "secret", "token"})
    if (ContainsNoCase(key, part)) return true;
  return false;
}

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
  std::string kept;
  for (const Attribute& a : attrs) {
    const Hide hide = a.malformed ? Hide::kDrop : Examine(a, kept, nullptr);
    if (hide == Hide::kDrop) {
      any_dropped = true;
      continue;
    }
    if (!out.empty()) out += ';';
    if (hide == Hide::kRewrite) {
      any_dropped = true;
      out += Append("", a.key, kept);
    } else {
      out.append(text, a.begin, a.end - a.begin);
    }
  }
  if (!any_dropped) return text;  // nothing to hide: keep the text exactly
  // Keep a trailing ';' when the original had one after its last attribute.
  if (!out.empty() && !text.empty() && text.back() == ';') out += ';';
  return out;
}

std::vector<std::string> Passwords(const std::string& text) {
  std::vector<std::string> out;
  std::string kept;
  for (const Attribute& a : Parse(text))
    if (!a.malformed) Examine(a, kept, &out);
  return out;
}

namespace {

bool IsUri(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && Space(text[i])) ++i;
  return text.compare(i, 13, "postgresql://") == 0 || text.compare(i, 11, "postgres://") == 0;
}

// Percent-decoding of a URI part, as libpq applies it before use.
std::string PercentDecoded(const std::string& part) {
  std::string out;
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '%' && i + 2 < part.size() && std::isxdigit(static_cast<unsigned char>(part[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(part[i + 2]))) {
      out += static_cast<char>(std::stoi(part.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += part[i];
    }
  }
  return out;
}

// The URI without its secrets; their values (raw and decoded) go to
// `secrets` when given.
std::string StripUri(const std::string& text, std::vector<std::string>* secrets) {
  const auto note = [secrets](const std::string& value) {
    if (secrets == nullptr || value.empty()) return;
    secrets->push_back(value);
    const std::string decoded = PercentDecoded(value);
    if (decoded != value) secrets->push_back(decoded);
  };
  const size_t start = text.find("://") + 3;
  const size_t path = text.find_first_of("/?", start);
  std::string authority = text.substr(start, path == std::string::npos ? std::string::npos : path - start);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    const size_t colon = authority.find(':');
    if (colon != std::string::npos && colon < at) {
      note(authority.substr(colon + 1, at - colon - 1));
      authority.erase(colon, at - colon);
    }
  }
  std::string out = text.substr(0, start) + authority;
  if (path == std::string::npos) return out;
  const size_t query = text.find('?', path);
  out += text.substr(path, query == std::string::npos ? std::string::npos : query - path);
  if (query == std::string::npos) return out;
  std::string kept;
  size_t i = query + 1;
  while (i <= text.size()) {
    size_t amp = text.find('&', i);
    if (amp == std::string::npos) amp = text.size();
    const std::string param = text.substr(i, amp - i);
    const size_t eq = param.find('=');
    LibpqOption o;
    o.key = PercentDecoded(param.substr(0, eq));
    o.value = eq == std::string::npos ? std::string() : PercentDecoded(param.substr(eq + 1));
    if (!param.empty()) {
      if (IsSecretOption(o)) {
        note(eq == std::string::npos ? std::string() : param.substr(eq + 1));
      } else {
        if (!kept.empty()) kept += '&';
        kept += param;
      }
    }
    i = amp + 1;
  }
  if (!kept.empty()) out += "?" + kept;
  return out;
}

}  // namespace

std::string StripLibpqPasswords(const std::string& text) {
  if (IsUri(text)) return StripUri(text, nullptr);
  std::vector<LibpqOption> options;
  if (!ParseLibpqOptions(text, options)) return "";
  std::string out;
  bool any = false;
  for (const LibpqOption& o : options) {
    if (IsSecretOption(o)) {
      any = true;
      continue;
    }
    if (!out.empty()) out += ' ';
    out.append(text, o.begin, o.end - o.begin);
  }
  return any ? out : text;
}

std::vector<std::string> LibpqPasswords(const std::string& text) {
  std::vector<std::string> out;
  if (IsUri(text)) {
    StripUri(text, &out);
    return out;
  }
  std::vector<LibpqOption> options;
  if (!ParseLibpqOptions(text, options)) {
    if (!text.empty()) out.push_back(text);
    return out;
  }
  for (const LibpqOption& o : options) {
    if (!IsSecretOption(o)) continue;
    if (!o.value.empty()) out.push_back(o.value);
    if (const auto p = UrlPassword(o.value)) out.push_back(*p);
  }
  return out;
}

std::string StripPasswordsOf(int dsType, const std::string& text) {
  return dsType == 2 ? StripLibpqPasswords(text) : StripPasswords(text);
}

std::vector<std::string> PasswordsOf(int dsType, const std::string& text) {
  return dsType == 2 ? LibpqPasswords(text) : Passwords(text);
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
