#include "regex/known_data_matcher.h"

#include <array>

#include "regex/known_data.h"

namespace {

// Byte classes of the patterns, as bits of one table.
enum : uint16_t {
  kDigit = 1 << 0,       // 0-9
  kAlpha = 1 << 1,       // A-Z a-z
  kBlank = 1 << 2,       // \s: space, tab, CR, LF
  kHostByte = 1 << 3,    // URL host: letters, digits, - and .
  kOldLocal = 1 << 4,    // older e-mail, local part: letters, digits, _ and .
  kOldLabel = 1 << 5,    // older e-mail, domain label: letters, digits, _ and -
  kLocal = 1 << 6,       // current e-mail, local part
  kLabelByte = 1 << 7,   // a domain label's inner byte: letters, digits and -
  kUrlTail = 1 << 8,     // what starts a current URL's path, query or fragment: / ? #
};

constexpr std::array<uint16_t, 256> MakeClasses() {
  std::array<uint16_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kAlpha;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kAlpha;
  for (unsigned char c : {' ', '\t', '\r', '\n'}) t[c] |= kBlank;
  for (int c = 0; c < 256; ++c) {
    const bool alnum = (t[c] & (kDigit | kAlpha)) != 0;
    if (alnum || c == '-' || c == '.') t[c] |= kHostByte;
    if (alnum || c == '_' || c == '.') t[c] |= kOldLocal;
    if (alnum || c == '_' || c == '-') t[c] |= kOldLabel;
    if (alnum || c == '-') t[c] |= kLabelByte;
  }
  for (unsigned char c : std::string_view(".!#$%&'*+/=?^_`{|}~-")) t[c] |= kLocal;
  for (int c = 0; c < 256; ++c)
    if ((t[c] & (kDigit | kAlpha)) != 0) t[c] |= kLocal;
  for (unsigned char c : {'/', '?', '#'}) t[c] |= kUrlTail;
  return t;
}

constexpr std::array<uint16_t, 256> kClasses = MakeClasses();

bool Is(char c, uint16_t cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }
bool IsDigit(char c) { return Is(c, kDigit); }
bool IsAlpha(char c) { return Is(c, kAlpha); }
bool IsAlnum(char c) { return Is(c, kDigit | kAlpha); }

// True when every byte of s[from, to) is of class `cls`.
bool All(std::string_view s, size_t from, size_t to, uint16_t cls) {
  for (size_t i = from; i < to; ++i)
    if (!Is(s[i], cls)) return false;
  return true;
}

// True when no byte of s[from, end) is a blank (\S*).
bool NoBlanks(std::string_view s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (Is(s[i], kBlank)) return false;
  return true;
}

// A domain label of the current forms: 1 to 63 letters, digits or hyphens,
// neither starting nor ending with a hyphen.
bool IsLabel(std::string_view s, size_t from, size_t to) {
  const size_t n = to - from;
  return n >= 1 && n <= 63 && IsAlnum(s[from]) && IsAlnum(s[to - 1]) && All(s, from, to, kLabelByte);
}

// ^http\://[a-zA-Z0-9\-\.]+\.[a-zA-Z]{2,3}(/\S*)?$
bool OldUrl(std::string_view s) {
  if (s.substr(0, 7) != "http://") return false;
  // No host byte is a slash: the first slash starts the path.
  size_t end = s.find('/', 7);
  if (end == std::string_view::npos) end = s.size();
  if (!All(s, 7, end, kHostByte)) return false;
  bool host = false;
  for (size_t k = 2; k <= 3 && !host; ++k) {
    // At least one host byte, the dot, k letters.
    if (end < 7 + 1 + 1 + k) continue;
    host = s[end - k - 1] == '.' && All(s, end - k, end, kAlpha);
  }
  return host && (end == s.size() || NoBlanks(s, end + 1));
}

// ^[0-9a-zA-Z_\.]+@([0-9a-zA-Z_\-]+?\.){1,2}[a-zA-Z]{2,4}$
// One pass: the local part up to the '@', then one or two labels, each
// followed by a dot (labels hold no dots), then 2 to 4 letters.
bool OldEmail(std::string_view s) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && Is(s[i], kOldLocal)) ++i;
  if (i == 0 || i == n || s[i] != '@') return false;
  size_t from = i + 1;
  for (int labels = 0;; ++labels) {
    size_t j = from;
    while (j < n && Is(s[j], kOldLabel)) ++j;
    if (j == n) {
      const size_t last = n - from;
      return labels >= 1 && last >= 2 && last <= 4 && All(s, from, n, kAlpha);
    }
    // Anything but a dot after a label (a second '@', a blank, ...) fails.
    if (s[j] != '.' || labels == 2 || j == from) return false;
    from = j + 1;
  }
}

// ^(?:(?:25[0-5]|2[0-4][0-9]|[01][0-9][0-9]|[0-9]?[0-9])(?(?=\.?[0-9])\.)){4}$
// After a number, a digit would make the condition want a dot, so each
// number takes its whole run of digits; a dot is taken only before a digit.
// That is four numbers of 1 to 3 digits, each at most 255, split by single
// dots.
bool IpAddress(std::string_view s) {
  size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= s.size() || s[i] != '.') return false;
      ++i;
    }
    const size_t from = i;
    int value = 0;
    while (i < s.size() && IsDigit(s[i]) && i - from < 4) value = value * 10 + (s[i++] - '0');
    const size_t n = i - from;
    if (n == 0 || n > 3 || value > 255) return false;
  }
  return i == s.size();
}

// \(\d{3}\) ?\d{3}[- ]\d{4}$ from `at`.
bool Phone(std::string_view s, size_t at) {
  if (s.size() < at + 13 || s[at] != '(' || !All(s, at + 1, at + 4, kDigit) || s[at + 4] != ')') return false;
  size_t p = at + 5;
  if (s[p] == ' ') ++p;
  return s.size() == p + 8 && All(s, p, p + 3, kDigit) && (s[p + 3] == '-' || s[p + 3] == ' ') &&
         All(s, p + 4, p + 8, kDigit);
}

// ^\+[1-9] \(\d{3}\) ?\d{3}[- ]\d{4}$
bool InternationalPhone(std::string_view s) {
  return s.size() >= 3 && s[0] == '+' && s[1] >= '1' && s[1] <= '9' && s[2] == ' ' && Phone(s, 3);
}

// ^\d{5}$|^\d{5}-\d{4}$
bool UsZip(std::string_view s) {
  if (s.size() == 5) return All(s, 0, 5, kDigit);
  return s.size() == 10 && All(s, 0, 5, kDigit) && s[5] == '-' && All(s, 6, 10, kDigit);
}

// ^[a-zA-Z][0-9][a-zA-Z]\s?[0-9][a-zA-Z][0-9]$
bool CanadaZip(std::string_view s) {
  if (s.size() != 6 && s.size() != 7) return false;
  const size_t p = s.size() - 3;
  if (s.size() == 7 && !Is(s[3], kBlank)) return false;
  return IsAlpha(s[0]) && IsDigit(s[1]) && IsAlpha(s[2]) && IsDigit(s[p]) && IsAlpha(s[p + 1]) &&
         IsDigit(s[p + 2]);
}

// The current e-mail form: local part, @, labels split by dots.
bool Email(std::string_view s) {
  const size_t at = s.find('@');
  if (at == std::string_view::npos || at == 0 || !All(s, 0, at, kLocal)) return false;
  size_t from = at + 1;
  for (;;) {
    size_t dot = s.find('.', from);
    if (dot == std::string_view::npos) dot = s.size();
    if (!IsLabel(s, from, dot)) return false;
    if (dot == s.size()) return true;
    from = dot + 1;
  }
}

// The current URL form: scheme, host, optional port, optional tail.
bool Url(std::string_view s) {
  if (s.size() < 7) return false;
  const char* scheme = "http";
  for (size_t i = 0; i < 4; ++i)
    if ((s[i] | 0x20) != scheme[i]) return false;
  size_t p = 4;
  if ((s[p] | 0x20) == 's') ++p;
  if (s.substr(p, 3) != "://") return false;
  p += 3;
  // The host is the whole run of letters, digits, dots and hyphens: what
  // follows it (:, /, ?, # or the end) is none of them.
  size_t end = p;
  while (end < s.size() && Is(s[end], kHostByte)) ++end;
  bool host = false;
  {
    // Two or more labels, the last starting with a letter.
    size_t from = p;
    int labels = 0;
    bool ok = true;
    while (ok) {
      size_t dot = s.find('.', from);
      if (dot == std::string_view::npos || dot > end) dot = end;
      ok = IsLabel(s, from, dot);
      ++labels;
      if (dot == end) {
        host = ok && labels >= 2 && IsAlpha(s[from]);
        break;
      }
      from = dot + 1;
    }
  }
  if (!host) {
    // Four dotted numbers of 1 to 3 digits.
    size_t i = p;
    bool ok = true;
    for (int part = 0; part < 4 && ok; ++part) {
      if (part > 0) ok = i < end && s[i++] == '.';
      const size_t from = i;
      while (ok && i < end && IsDigit(s[i]) && i - from < 3) ++i;
      ok = ok && i > from;
    }
    host = ok && i == end;
  }
  if (!host) return false;
  size_t q = end;
  if (q < s.size() && s[q] == ':') {
    size_t d = q + 1;
    while (d < s.size() && IsDigit(s[d])) ++d;
    if (d == q + 1 || d - q - 1 > 5) return false;
    q = d;
  }
  if (q == s.size()) return true;
  return Is(s[q], kUrlTail) && NoBlanks(s, q + 1);
}

}  // namespace

KnownDataVerdict MatchKnownData(int32_t kind, std::string_view value) {
  if (kind < 0 || kind >= kKnownDataKinds) return KnownDataVerdict::kNo;
  if (value.size() > kKnownDataFastBytes) return KnownDataVerdict::kAskEngine;
  bool yes = false;
  switch (kind) {
    case 0: yes = OldUrl(value); break;
    case 1: yes = OldEmail(value); break;
    case 2: yes = IpAddress(value); break;
    case 3: yes = Phone(value, 0); break;
    case 4: yes = InternationalPhone(value); break;
    case 5: yes = UsZip(value); break;
    case 6: yes = CanadaZip(value); break;
    case 7: yes = Email(value); break;
    case 8: yes = Url(value); break;
    default: break;
  }
  return yes ? KnownDataVerdict::kYes : KnownDataVerdict::kNo;
}

bool KnownDataMatcherApplies(const RegExpLimits& limits) {
  const RegExpLimits d;
  return limits.max_nesting >= d.max_nesting && limits.max_nodes >= d.max_nodes && limits.max_group >= d.max_group &&
         limits.step_budget >= d.step_budget && limits.steps_per_byte >= d.steps_per_byte &&
         limits.max_recursion >= d.max_recursion && limits.max_depth >= d.max_depth &&
         limits.max_stack_bytes >= d.max_stack_bytes && limits.max_template_bytes >= d.max_template_bytes;
}
