/*
 * Pins down how dates and times are read and written by a mask, where a field is found by the
 * position of its letters in the mask and not by its separators. Most tests run a table of cases
 * through one loop and name the mask on failure. Reading and writing are checked apart and then as
 * a round trip. DateScanLowLevel has its own table because its caller supplies the century window.
 * Outputs often start at -1 or with old text, so that a value the function failed to set shows up.
 */
#include "values/date_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DateMaskTest, DaysInMonthIgnoresLeapYears) {
  const int32_t expected[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int32_t month = 1; month <= 12; ++month) EXPECT_EQ(DaysInMonth(month), expected[month - 1]);
  // Other months fall back to 31. The two extremes would send an unchecked table index far out of
  // bounds.
  for (int32_t other : {0, -1, 13, 45, INT32_MIN, INT32_MAX}) EXPECT_EQ(DaysInMonth(other), 31);
}

// Position decides everything: in 5/3/2007 under DD/MM/YYYY, the month is read from "/2", which
// gives 0, and the year from "07", which gives 2007. Years below 100 are moved into 1930 to 2029
// even under YYYY, so 0099 becomes 1999. A C before YY counts centuries from 1900: 1070315 is 1900
// + 100 + 7.
TEST(DateMaskTest, ReadDate) {
  const struct {
    const char* mask;
    std::string text;
    // four is the expected return value: 1 when the mask holds YYYY, whatever the text holds, so
    // an empty text still gives 1.
    int32_t day, month, year, four;
  } cases[] = {
      {"DD.MM.YYYY", "05.03.2007", 5, 3, 2007, 1},
      {"DD-MON-YY", "05-mar-07", 5, 3, 2007, 0},
      {"DD-mon-YY", "05-DEC-99", 5, 12, 1999, 0},
      {"DD-MON-YY", "05-XYZ-07", 5, 0, 2007, 0},
      {"YY", "29", 0, 0, 2029, 0},
      {"YY", "30", 0, 0, 1930, 0},
      {"YY", "99", 0, 0, 1999, 0},
      {"YYYY", "0099", 0, 0, 1999, 1},
      {"YYYY", "0029", 0, 0, 2029, 1},
      {"YYYY", "2010", 0, 0, 2010, 1},
      {"CYYMMDD", "1070315", 15, 3, 2007, 0},
      {"CYYMMDD", "0070315", 15, 3, 1907, 0},
      {"CYYYYMMDD", "919990315", 15, 3, 1999, 1},  // with YYYY the C is ignored
      {"DD/MM/YYYY", "5/3/2007", 5, 0, 2007, 1},     // unpadded: read by position
      {"YYYY-MM-DD", "2007-02-28 10:11:12", 28, 2, 2007, 1},
      {"DD.MM.YYYY", "45.00.2007", 45, 0, 2007, 1},  // nothing is validated
      // A text shorter than the mask: fields beyond it stay 0, a field cut
      // by the end is read from what there is.
      {"DD.MM.YYYY", "05.03", 5, 3, 0, 1},
      {"DD.MM.YYYY", "05.03.2", 5, 3, 2002, 1},
      {"DD.MM.YYYY", "05.0", 5, 0, 0, 1},
      {"DD.MM.YYYY", "", 0, 0, 0, 1},
      {"DD.MM.YYYY HH:MM:SS and a long tail", "05.03.2007", 5, 3, 2007, 1},
      // MON counts only when MM is absent or lies beyond the text.
      {"MON YYYY MM", "MAR 2007", 0, 3, 2007, 1},
      {"MON YYYY MM", "MAR 2007 11", 0, 11, 2007, 1},
      {"DD-MON-YY", "05-MA", 5, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t day = -1, month = -1, year = -1;
    const int32_t four = ReadDateByMask(c.text, c.mask, day, month, year);
    EXPECT_EQ(day, c.day) << c.mask << " / " << c.text;
    EXPECT_EQ(month, c.month) << c.mask << " / " << c.text;
    EXPECT_EQ(year, c.year) << c.mask << " / " << c.text;
    EXPECT_EQ(four, c.four) << c.mask << " / " << c.text;
  }
}

// Each field is looked up on its own. With HH:MM the seconds stay 0 although the text goes on to
// 59, and with XX HH the hour comes from position 3.
TEST(DateMaskTest, ReadTime) {
  const struct {
    const char* mask;
    const char* text;
    int32_t hour, minute, second;
  } cases[] = {
      {"HH:MM:SS", "07:05:09", 7, 5, 9},
      {"HH:MM", "23:59:59", 23, 59, 0},
      {"HH:MM:SS", "07:0", 7, 0, 0},
      {"HH:MM:SS", "", 0, 0, 0},
      {"XX HH", "ab 12", 12, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t hour = -1, minute = -1, second = -1;
    ReadTimeByMask(c.text, c.mask, hour, minute, second);
    EXPECT_EQ(hour, c.hour) << c.mask << " / " << c.text;
    EXPECT_EQ(minute, c.minute) << c.mask << " / " << c.text;
    EXPECT_EQ(second, c.second) << c.mask << " / " << c.text;
  }
}

// The case of MON in the mask picks MAR or mar. Month 13 has no name, so MON stays as it stands
// while MM still writes 13. The century digit is (year - 1900) / 100, which gives 1 for 2007 and 0
// for 1907.
TEST(DateMaskTest, WriteDate) {
  const struct {
    const char* mask;
    int32_t day, month, year;
    bool four;
    const char* expected;
  } cases[] = {
      {"DD.MM.YYYY", 5, 3, 2007, true, "05.03.2007"},
      {"DD-MON-YY", 5, 3, 2007, false, "05-MAR-07"},
      {"DD-mon-YY", 5, 3, 2007, false, "05-mar-07"},
      {"YYYY", 0, 0, 99, true, "0099"},
      {"MON/mon/MM", 1, 13, 2007, true, "MON/mon/13"},  // no name for month 13
      {"DD.MM.YY", 1, 1, 1999, false, "01.01.99"},
      // The century letter is written as its digit, before the month names
      // (DEC holds a C).
      {"CYYMMDD", 15, 3, 2007, false, "1070315"},
      {"CYYMMDD", 15, 3, 1907, false, "0070315"},
      {"CYY-MON", 1, 12, 2007, false, "107-DEC"},
      {"CYYYY", 1, 1, 2007, true, "C2007"},  // with YYYY the C means nothing
      {"", 1, 1, 2007, true, ""},
  };
  for (const auto& c : cases) {
    // The old content has to go in every case; the empty mask shows it, as it must leave an empty
    // text.
    std::string out = "stale";
    WriteDateByMask(c.mask, c.day, c.month, c.year, c.four, out);
    EXPECT_EQ(out, c.expected) << c.mask;
  }
}

// The texts are padded and their month name has the case of MON, because other spellings do not
// survive: 05-mar-07 under DD-MON-YY would come back as 05-MAR-07.
TEST(DateMaskTest, ReadingAndWritingRoundTrip) {
  const struct {
    const char* mask;
    const char* text;
  } cases[] = {
      {"DD.MM.YYYY", "05.03.2007"}, {"YYYY-MM-DD", "1999-12-31"}, {"DD-MON-YY", "05-MAR-07"},
      {"CYYMMDD", "1070315"},       {"CYYMMDD", "0991231"},       {"MM/DD/YY", "02/28/29"},
  };
  for (const auto& c : cases) {
    int32_t day, month, year;
    // The result of reading is handed on to writing, so that both agree on whether the year has
    // four digits.
    const bool four = ReadDateByMask(c.text, c.mask, day, month, year) != 0;
    std::string out;
    WriteDateByMask(c.mask, day, month, year, four, out);
    EXPECT_EQ(out, c.text) << c.mask;
  }
  int32_t hour, minute, second;
  ReadTimeByMask("07:05:09", "HH:MM:SS", hour, minute, second);
  std::string out;
  WriteTimeByMask("HH:MM:SS", hour, minute, second, out);
  EXPECT_EQ(out, "07:05:09");
}

// The last two arguments bound the window, so 33 becomes 2033 and 34 becomes 1934. A full year
// such as 2050 is kept even outside it. The result is 0 when the text ends before a field. "not a
// date" is long enough to count as complete: its year reads as 0 and moves to 2000, while a year
// that is not there stays 0.
TEST(DateMaskTest, DateScanUsesItsCenturyWindow) {
  const struct {
    const char* text;
    const char* mask;
    int32_t day, month, year, complete;
  } cases[] = {
      {"01.02.33", "DD.MM.YY", 1, 2, 2033, 1},
      {"01.02.34", "DD.MM.YY", 1, 2, 1934, 1},
      {"01.02.0033", "DD.MM.YYYY", 1, 2, 2033, 1},
      {"01.02.2050", "DD.MM.YYYY", 1, 2, 2050, 1},
      {"1070315", "CYYMMDD", 15, 3, 2007, 1},
      {"01.02", "DD.MM.YYYY", 1, 2, 0, 0},
      {"not a date", "DD.MM.YYYY", 0, 0, 2000, 1},  // atoi of the characters there
      {"", "DD.MM.YYYY", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t day = -1, month = -1, year = -1;
    EXPECT_EQ(DateScanLowLevel(c.text, day, month, year, 0, c.mask, 1934, 2033), c.complete)
        << c.mask << " / " << c.text;
    EXPECT_EQ(day, c.day) << c.mask << " / " << c.text;
    EXPECT_EQ(month, c.month) << c.mask << " / " << c.text;
    EXPECT_EQ(year, c.year) << c.mask << " / " << c.text;
  }
}

TEST(DateMaskTest, LongMasksAndTextsStayInBounds) {
  // Run under the address sanitizer, these show that no reader looks past
  // the end of a mask or a text.
  const std::string long_mask = std::string(1 << 20, 'x') + "DD.MM.YY C mon SS";
  const std::string long_text(1 << 20, '7');
  int32_t a, b, c;
  ReadDateByMask("1", long_mask, a, b, c);
  // The fields start 1048576 characters into the mask, far beyond the one character of text, so
  // the day is 0.
  EXPECT_EQ(a, 0);
  ReadDateByMask(long_text, "YYYY", a, b, c);
  EXPECT_EQ(c, 7777);
  // Three characters cover C and YY but neither month nor day. This call and the next two check no
  // result; they only have to stay in bounds.
  ReadDateByMask(long_text.substr(0, 3), "CYYMMDD", a, b, c);
  ReadTimeByMask("1", long_mask, a, b, c);
  // A default string_view has a null pointer as well as length 0, so this differs from passing "".
  DateScanLowLevel(std::string_view(), a, b, c, 0, long_mask, 1934, 2033);
  std::string out;
  WriteDateByMask(long_mask, 1, 12, 2007, false, out);
  // Only the tail is compared. SS stays as it is, since writing a date leaves time fields alone.
  EXPECT_EQ(out.substr(1 << 20), "01.12.07 1 dec SS");
}

}  // namespace

// Unlike ReadDateByMask, which accepts 45.00.2007, this check looks at ranges and padding: month
// 13, day 0 and 2021-1-1 all fail. An empty text fails under a mask, but an empty mask accepts a
// text that is no date.
TEST(DateMaskTest, IsDateInFormat) {
  struct Case {
    const char* text;
    const char* mask;
    bool date;
  };
  const Case cases[] = {
      {"2021-01-01", "YYYY-MM-DD", true},
      {"2021-01-01 12:30:00", "YYYY-MM-DD", true},  // a time after it is not looked at
      {"01.01.2021", "YYYY-MM-DD", false},           // another format
      {"2021-13-01", "YYYY-MM-DD", false},           // no month 13
      {"2021-01-00", "YYYY-MM-DD", false},
      {"2021-1-1", "YYYY-MM-DD", false},
      {"", "YYYY-MM-DD", false},
      {"01.01.2021", "DD.MM.YYYY", true},
      {"anything", "", true},  // no mask: nothing to hold it to
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDateInFormat(c.text, c.mask), c.date) << c.text << " in " << c.mask;
}
