/*
 * Turns the server's text for a value into the text or number the program works with. TextFormOf
 * depends on the column's type alone, so its answer holds for every value of that column and can
 * be passed to PgValueText row after row. PgTextToInt32 stands apart and parses any text strictly,
 * then clamps it.
 */
#include "common/pg_values.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "common/pg_types.h"

PgTextForm TextFormOf(uint32_t oid) {
  switch (oid) {
    case pgoid::kBool: return PgTextForm::kBool;
    case pgoid::kBytea: return PgTextForm::kBytea;
    case pgoid::kUuid: return PgTextForm::kUpper;
    case pgoid::kTimestamptz: return PgTextForm::kNoZone;
    default: return PgTextForm::kAsIs;
  }
}

// `data` must not point into `out`: the escape branch clears `out` before it reads the input.
void PgValueText(PgTextForm form, const char* data, size_t size, std::string& out) {
  switch (form) {
    case PgTextForm::kBool:
      if (size == 1 && (*data == 't' || *data == 'f')) {
        out.assign(1, *data == 't' ? '1' : '0');
        return;
      }
      break;
    case PgTextForm::kBytea:
      // Hex output ("\x00ff"); the older escape output is turned into hex.
      if (size >= 2 && data[0] == '\\' && data[1] == 'x') {
        out.assign(data + 2, size - 2);
      } else {
        static const char* hex = "0123456789abcdef";
        const auto octal = [](char c) { return c >= '0' && c <= '7'; };
        out.clear();
        for (size_t i = 0; i < size; ++i) {
          unsigned char b = static_cast<unsigned char>(data[i]);
          if (b == '\\' && i + 1 < size && data[i + 1] == '\\') {
            // Skips the second backslash; b still holds the first, so the pair gives one byte, 5c.
            ++i;
          } else if (b == '\\' && i + 3 < size && octal(data[i + 1]) && octal(data[i + 2]) && octal(data[i + 3])) {
            // Three octal digits make one byte: \336 is 3*64 + 3*8 + 6 = 222, written as "de".
            b = static_cast<unsigned char>(((data[i + 1] - '0') << 6) | ((data[i + 2] - '0') << 3) | (data[i + 3] - '0'));
            i += 3;
          }
          out += hex[b >> 4];
          out += hex[b & 15];
        }
      }
      return;
    case PgTextForm::kUpper:
      out.assign(data, size);
      for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return;
    case PgTextForm::kNoZone: {
      // The offset follows the seconds (position 19 on) as a sign and digits
      // with colons.
      size_t end = size;
      // Walks back from the last character to index 19 and no further, so the dashes of the date
      // are never taken for a sign. "2024-01-02 03:04:05+02" is cut at 19; text of 19 characters
      // or fewer is kept whole.
      for (size_t i = size; i-- > 19;) {
        if (data[i] == '+' || data[i] == '-') {
          end = i;
          break;
        }
        if (!std::isdigit(static_cast<unsigned char>(data[i])) && data[i] != ':') break;
      }
      out.assign(data, end);
      return;
    }
    case PgTextForm::kAsIs:
      break;
  }
  out.assign(data, size);
}

bool PgTextToInt32(const std::string& text, int32_t& out) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || std::isnan(v)) return false;
  long long whole = 0;
  // strtoll would stop at a point or exponent and read "1e3" as 1, so such text uses the double
  // instead.
  if (text.find_first_of(".eE") == std::string::npos) {
    whole = std::strtoll(text.c_str(), nullptr, 10);
  } else {
    // The bounds are tested before the cast because converting an out-of-range double to an
    // integer is undefined.
    whole = v >= static_cast<double>(LLONG_MAX) ? LLONG_MAX : v <= static_cast<double>(LLONG_MIN) ? LLONG_MIN : static_cast<long long>(v);
  }
  out = whole > INT32_MAX ? INT32_MAX : whole < INT32_MIN ? INT32_MIN : static_cast<int32_t>(whole);
  return true;
}
