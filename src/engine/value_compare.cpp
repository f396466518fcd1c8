/*
 * Turns the raw bytes of two values into an order or a number and decides a coded comparison on
 * it. CompareInClass picks the path by type class: text goes through CompareText to OrderHolds,
 * integers through ReadInteger to CompareIntegers, reals through ReadReal to CompareReals.
 * EqualText and ContainsText build on CompareText when case is ignored, so the three agree on what
 * counts as the same letter. The one shared object is the locale that CLocale keeps, which
 * ReadReal needs only for texts that from_chars can't settle.
 */
#include "engine/value_compare.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed: the
// white space of the "C" locale, tested without asking the process locale.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The "C" locale for strtod_l, made once.
locale_t CLocale() {
  // Initialising a local static is thread-safe, and the locale is kept until the process ends. A
  // null result means newlocale failed, which ReadReal tests for.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

TypeClass TypeClassOf(int32_t sql_type) {
  switch (sql_type) {
    case 1: case 12: case -1: case -8: case -9: case -10:
      return TypeClass::kText;
    case -6: case 5: case 4: case -5: case -7:
      return TypeClass::kInteger;
    case 2: case 3: case 6: case 7: case 8:
      return TypeClass::kReal;
    case 9: case 11: case 91: case 93:
      return TypeClass::kDate;
    default:
      return TypeClass::kOther;
  }
}

int64_t ReadInteger(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsSpace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as a negative number: its range holds INT64_MIN.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t acc = 0;
  bool saturated = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (saturated) continue;
    const int digit = text[i] - '0';
    // Tests before multiplying, so acc never overflows. With acc at -922337203685477580, digit 8
    // gives the limit -922337203685477580 and passes, reaching INT64_MIN exactly; digit 9 gives
    // -922337203685477579, so acc is below it and saturates.
    if (acc < (kMin + digit) / 10) {
      saturated = true;
      acc = kMin;
      continue;
    }
    acc = acc * 10 - digit;
  }
  if (negative) return acc;
  // INT64_MIN has no positive counterpart, so negating it would overflow: "9223372036854775808"
  // without a minus gives INT64_MAX.
  if (acc == kMin) return std::numeric_limits<int64_t>::max();
  return -acc;
}

double ReadReal(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  // The usual texts (optional blanks and sign, decimal digits, a point, an
  // exponent) read through from_chars, which rounds exactly as strtod does
  // and ignores the locale. Hexadecimal numbers and values out of range go
  // to strtod itself.
  size_t i = 0;
  while (i < text.size() && IsSpace(static_cast<unsigned char>(text[i]))) ++i;
  // Start keeps a minus sign for from_chars, which reads one itself, while i moves past the sign
  // to look for a hexadecimal prefix.
  size_t start = i;
  if (i < text.size() && text[i] == '+') {
    // from_chars takes no plus sign, so it is skipped here. Without this test "+-5" would then
    // read as -5, where strtod finds no number.
    if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) return 0.0;
    start = ++i;
  } else if (i < text.size() && text[i] == '-') {
    ++i;
  }
  // from_chars would stop at the x and read "0x1A" as 0; strtod gives 26.
  const bool hex = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
  if (!hex) {
    double value = 0.0;
    const char* first = text.data() + start;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    // Text after the number is ignored, so "12abc" gives 12.
    if (ec == std::errc()) return value;
    if (ec == std::errc::invalid_argument) return 0.0;
    // Out of range: strtod's overflow and underflow values.
  }
  // strtod needs a terminated text; short values use a stack buffer.
  char small[64];
  std::string big;
  const char* s;
  // The strict comparison leaves a byte for the terminator: at most 63 characters go on the stack.
  if (text.size() < sizeof small) {
    text.copy(small, text.size());
    small[text.size()] = '\0';
    s = small;
  } else {
    big.assign(text);
    s = big.c_str();
  }
  const locale_t c = CLocale();
  if (c == static_cast<locale_t>(nullptr)) return std::strtod(s, nullptr);
  return strtod_l(s, nullptr, c);
}

int CompareText(std::string_view a, std::string_view b, bool ignore_case) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (ignore_case) {
      x = Lower(x);
      y = Lower(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is the start of the other, the shorter comes first: "ab" before "abc".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualText(std::string_view a, std::string_view b, bool ignore_case) {
  // Lower-casing ASCII letters keeps the length, so unequal sizes settle it with or without case.
  if (a.size() != b.size()) return false;
  if (!ignore_case) return a == b;
  return CompareText(a, b, true) == 0;
}

bool ContainsText(std::string_view hay, std::string_view needle, bool ignore_case) {
  if (needle.empty()) return true;
  if (!ignore_case) return hay.find(needle) != std::string_view::npos;
  if (needle.size() > hay.size()) return false;
  const unsigned char first = Lower(static_cast<unsigned char>(needle[0]));
  // Adding on the left avoids an unsigned subtraction; the last position tried is the one where
  // the needle ends with the text.
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (Lower(static_cast<unsigned char>(hay[i])) != first) continue;
    if (CompareText(hay.substr(i, needle.size()), needle, true) == 0) return true;
  }
  return false;
}

bool OrderHolds(int order, int32_t op) {
  switch (op) {
    case 0: return order == 0;
    case 1: return order > 0;
    case 2: return order < 0;
    case 3: return order != 0;
    case 4: return order >= 0;
    case 5: return order <= 0;
    default: return false;
  }
}

bool CompareIntegers(int64_t a, int32_t op, int64_t b) { return OrderHolds(a < b ? -1 : (a > b ? 1 : 0), op); }

// The tolerance applies to = and != only: 1.000001 against 1 is equal and also greater. A NaN on
// either side makes every operation false.
bool CompareReals(double a, int32_t op, double b) {
  switch (op) {
    case 0: return std::fabs(a - b) < 0.00001;
    case 1: return a > b;
    case 2: return a < b;
    case 3: return std::fabs(a - b) > 0.00001;
    case 4: return a >= b;
    case 5: return a <= b;
    default: return false;
  }
}

bool CompareInClass(TypeClass cls, std::string_view v, int32_t op, std::string_view o,
                    bool ignore_case) {
  switch (cls) {
    case TypeClass::kText:
      return OrderHolds(CompareText(v, o, ignore_case), op);
    case TypeClass::kInteger:
      return CompareIntegers(ReadInteger(v), op, ReadInteger(o));
    case TypeClass::kReal:
      return CompareReals(ReadReal(v), op, ReadReal(o));
    case TypeClass::kDate:
    case TypeClass::kOther:
      return false;
  }
  return false;
}
