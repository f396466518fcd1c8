#include "values/date_mask.h"

#include <cstdio>

#include "values/c_number.h"

namespace {

// The century window of ReadDateByMask: 1930..2029.
constexpr int32_t kMaskWindowStart = 1930;

// Reads the number of at most `width` characters that stand in `text` where
// `token` first stands in `mask`. False (and `out` untouched) when the mask
// lacks the token or its place lies beyond the text.
bool ReadField(std::string_view text, std::string_view mask, std::string_view token,
               size_t width, int32_t& out) {
  const size_t pos = mask.find(token);
  if (pos == std::string_view::npos || pos >= text.size()) return false;
  out = ReadCInteger(text.substr(pos, width));
  return true;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The month number 1..12 of a three-letter name, compared without regard to
// case; 0 for anything else.
int32_t MonthFromName(std::string_view name) {
  if (name.size() != 3) return 0;
  for (size_t m = 0; m < MonthNames.size(); ++m) {
    const std::string_view known = MonthNames[m];
    if (UpperAscii(name[0]) == known[0] && UpperAscii(name[1]) == known[1] &&
        UpperAscii(name[2]) == known[2]) {
      return static_cast<int32_t>(m + 1);
    }
  }
  return 0;
}

// Puts a year read below 100 into the hundred years starting at
// `window_start`.
int32_t InWindow(int32_t year, int32_t window_start) {
  int64_t century = window_start - ((window_start % 100 + 100) % 100);
  int64_t full = century + year;
  if (full < window_start) full += 100;
  return static_cast<int32_t>(full);
}

struct DateRead {
  bool four_digit_year = false;
  bool day_read = false;
  bool month_read = false;
  bool year_read = false;
};

DateRead ReadDate(std::string_view text, std::string_view mask, int32_t window_start,
                  int32_t& day, int32_t& month, int32_t& year) {
  DateRead read;
  day = month = year = 0;
  read.four_digit_year = mask.find("YYYY") != std::string_view::npos;
  const size_t century_pos = mask.find('C');

  read.day_read = ReadField(text, mask, "DD", 2, day);

  read.month_read = ReadField(text, mask, "MM", 2, month);
  if (!read.month_read) {
    size_t pos = mask.find("MON");
    if (pos == std::string_view::npos) pos = mask.find("mon");
    if (pos != std::string_view::npos && pos < text.size()) {
      month = MonthFromName(text.substr(pos, 3));
      read.month_read = true;
    }
  }

  if (read.four_digit_year) {
    read.year_read = ReadField(text, mask, "YYYY", 4, year);
    if (read.year_read && year < 100) year = InWindow(year, window_start);
  } else {
    read.year_read = ReadField(text, mask, "YY", 2, year);
    if (read.year_read) {
      if (century_pos != std::string_view::npos) {
        const int32_t digit =
            century_pos < text.size() ? ReadCInteger(text.substr(century_pos, 1)) : 0;
        // A one-character field is a digit or a sign, so this cannot overflow.
        year += 1900 + 100 * digit;
      } else {
        year = InWindow(year, window_start);
      }
    }
  }
  return read;
}

// Replaces every occurrence of `from` in `s` by `to`, scanning left to right;
// replaced text is not scanned again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = s.find(from);
  while (pos != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos = s.find(from, pos + to.size());
  }
}

// printf-style formatting of one integer into a small buffer ("%02d" and the
// like never depend on the locale).
struct Formatted {
  char text[16];
  int length;
  Formatted(const char* format, int32_t n) {
    length = std::snprintf(text, sizeof text, format, static_cast<int>(n));
  }
  std::string_view view() const { return std::string_view(text, static_cast<size_t>(length)); }
};

}  // namespace

int32_t DaysInMonth(int32_t month) {
  switch (month) {
    case 2:
      return 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

bool IsDateMask(std::string_view mask) { return mask.find("YY") != std::string_view::npos; }

int32_t ReadDateByMask(std::string_view text, std::string_view mask, int32_t& day,
                       int32_t& month, int32_t& year) {
  return ReadDate(text, mask, kMaskWindowStart, day, month, year).four_digit_year ? 1 : 0;
}

void ReadTimeByMask(std::string_view text, std::string_view mask, int32_t& hour,
                    int32_t& minute, int32_t& second) {
  hour = minute = second = 0;
  ReadField(text, mask, "HH", 2, hour);
  ReadField(text, mask, "MM", 2, minute);
  ReadField(text, mask, "SS", 2, second);
}

void WriteDateByMask(std::string_view mask, int32_t day, int32_t month, int32_t year,
                     bool four_digit_year, std::string& out) {
  out.assign(mask);
  if (four_digit_year) {
    ReplaceAll(out, "YYYY", Formatted("%04d", year).view());
  } else {
    ReplaceAll(out, "YY", Formatted("%02d", year % 100).view());
  }
  // The century letter is written as its digit. This has to come before the
  // month names, one of which ("DEC") holds a C.
  if (mask.find('C') != std::string_view::npos && mask.find("YYYY") == std::string_view::npos) {
    ReplaceAll(out, "C", Formatted("%d", year / 100 - 19).view());
  }
  if (month >= 1 && month <= 12) {
    const std::string_view name = MonthNames[static_cast<size_t>(month - 1)];
    ReplaceAll(out, "MON", name);
    const char lower[3] = {static_cast<char>(name[0] - 'A' + 'a'),
                           static_cast<char>(name[1] - 'A' + 'a'),
                           static_cast<char>(name[2] - 'A' + 'a')};
    ReplaceAll(out, "mon", std::string_view(lower, 3));
  }
  ReplaceAll(out, "MM", Formatted("%02d", month).view());
  ReplaceAll(out, "DD", Formatted("%02d", day).view());
}

void WriteTimeByMask(std::string_view mask, int32_t hour, int32_t minute, int32_t second,
                     std::string& out) {
  out.assign(mask);
  ReplaceAll(out, "HH", Formatted("%02d", hour).view());
  ReplaceAll(out, "MM", Formatted("%02d", minute).view());
  ReplaceAll(out, "SS", Formatted("%02d", second).view());
}

int32_t DateScanLowLevel(std::string_view text, int32_t& day, int32_t& month, int32_t& year,
                         int32_t /*flags*/, std::string_view mask, int32_t first_year,
                         int32_t /*last_year*/) {
  const DateRead read = ReadDate(text, mask, first_year, day, month, year);
  return read.day_read && read.month_read && read.year_read ? 1 : 0;
}

bool IsDateInFormat(std::string_view text, std::string_view mask) {
  if (!IsDateMask(mask)) return true;
  int32_t day = 0, month = 0, year = 0;
  if (DateScanLowLevel(text, day, month, year, 0, mask, 1934, 2033) == 0) return false;
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  std::string written;
  WriteDateByMask(mask, day, month, year, mask.find("YYYY") != std::string_view::npos, written);
  return text.substr(0, written.size()) == written;
}
