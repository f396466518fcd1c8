#include "values/c_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips white space and a sign; returns the position after them.
size_t SkipSpaceAndSign(std::string_view text, bool& negative) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return i;
}

// The decimal exponent of the number at the start of `number` (the power of
// ten of its first significant digit), used only to tell an overflow from an
// underflow. Saturates far beyond the range of a double.
int64_t DecimalMagnitude(std::string_view number) {
  constexpr int64_t kFar = int64_t{1} << 40;
  size_t i = 0;
  int64_t leading = 0;  // digits before the full stop, leading zeros skipped
  bool significant = false;
  int64_t zeros_after_point = 0;
  for (; i < number.size() && IsDigit(number[i]); ++i) {
    if (number[i] != '0') significant = true;
    if (significant && leading < kFar) ++leading;
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && IsDigit(number[i]); ++i) {
      if (!significant) {
        if (number[i] != '0') significant = true;
        else if (zeros_after_point < kFar) ++zeros_after_point;
      }
    }
  }
  int64_t magnitude = leading > 0 ? leading - 1 : -zeros_after_point - 1;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    size_t j = i + 1;
    bool negative = false;
    if (j < number.size() && (number[j] == '+' || number[j] == '-')) {
      negative = number[j] == '-';
      ++j;
    }
    int64_t exponent = 0;
    for (; j < number.size() && IsDigit(number[j]); ++j) {
      if (exponent < kFar) exponent = exponent * 10 + (number[j] - '0');
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

int32_t ReadCInteger(std::string_view text) {
  bool negative = false;
  size_t i = SkipSpaceAndSign(text, negative);
  // Accumulate the magnitude in 64 bits and stop growing it once it is past
  // the 32-bit range; the remaining digits are still consumed.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (negative) {
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::min()
                               : static_cast<int32_t>(-magnitude);
  }
  return magnitude >= kLimit ? std::numeric_limits<int32_t>::max()
                             : static_cast<int32_t>(magnitude);
}

double ReadCReal(std::string_view text) {
  bool negative = false;
  size_t i = SkipSpaceAndSign(text, negative);
  // from_chars reads the C locale's form and nothing else, but it also
  // accepts "inf" and "nan", which the C readers of this system never did:
  // a number must start with a digit or a full stop and a digit.
  if (i >= text.size()) return 0.0;
  const bool starts = IsDigit(text[i]) ||
                      (text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1]));
  if (!starts) return 0.0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    const std::string_view number(first, static_cast<size_t>(end - first));
    value = DecimalMagnitude(number) > 0 ? HUGE_VAL : 0.0;
  } else if (error != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}
