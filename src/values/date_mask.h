#pragma once
// Date and time masks: reading the parts of a date or a time out of a text
// through a mask such as "DD.MM.YYYY", "DD-MON-YY", "CYYMMDD" or "HH:MM:SS",
// and writing them back through the same mask; and the calendar helper of
// date arithmetic.
//
// Mask tokens (case-sensitive):
//   YYYY  four-digit year                      (date mask)
//   YY    two-digit year, when YYYY is absent  (date mask)
//   MM    month number in a date mask, minute in a time mask
//   MON   month name (also "mon"), read only when MM is absent or lies
//         beyond the text
//   DD    day
//   C     century digit, used only with YY: 0 is 19xx, 1 is 20xx
//   HH    hour                                 (time mask)
//   SS    second                               (time mask)
// A mask that contains "YY" (so also "YYYY") is a date mask; any other
// non-empty mask is a time mask.
//
// Fields are found by position only: a token's first place in the mask is
// where its characters stand in the text. Separators are not compared and the
// text must be laid out exactly like the mask, with zero-padded fields. A
// field whose place lies beyond the end of the text stays 0; a field that is
// cut by the end of the text is read from the characters there are. Numbers
// are read like `atoi` (ReadCInteger); nothing is validated, so a day of 45
// or a month of 0 stays as read. No function here reads outside the text or
// the mask, whatever their lengths. All functions are pure and may be called
// from any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The twelve upper-case month abbreviations, "JAN" to "DEC".
inline constexpr std::array<std::string_view, 12> MonthNames = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Days of a month of the calendar that date arithmetic uses: 28 for February
// in every year (leap years are not considered), 30 for April, June,
// September and November, 31 for every other value, including months outside
// 1..12.
int32_t DaysInMonth(int32_t month);

// True when `mask` is a date mask (it contains "YY").
bool IsDateMask(std::string_view mask);

// True when `text` starts with a date written through the date mask `mask`:
// its day, month and year, read as DateScanLowLevel reads them, are a day
// 1..31 and a month 1..12, and written back through the mask they give the
// start of `text` (what follows, a time for one, is not looked at). So
// "01.01.2021" is no date in "YYYY-MM-DD". An empty mask or one that is no
// date mask accepts every text.
bool IsDateInFormat(std::string_view text, std::string_view mask);

// Reads day, month and year out of `text` through the date mask `mask`.
// Returns 1 when the mask contains "YYYY", else 0.
// Year rules: with YYYY the four characters are the year, and a year read
// below 100 is put into the window 1930..2029 (0099 is 1999, 0029 is 2029).
// With YY alone the two characters go into the same window (29 is 2029, 30
// is 1930), unless the mask has a C: then the year is 1900 + 100 * C + YY.
// A year whose place lies beyond the text stays 0.
int32_t ReadDateByMask(std::string_view text, std::string_view mask, int32_t& day,
                       int32_t& month, int32_t& year);

// Reads hour ("HH"), minute ("MM") and second ("SS") out of `text` through
// the time mask `mask`.
void ReadTimeByMask(std::string_view text, std::string_view mask, int32_t& hour,
                    int32_t& minute, int32_t& second);

// Writes a date through `mask` into `out` (replacing its contents). In this
// order, every occurrence being replaced: "YYYY" by the year with "%04d" when
// `four_digit_year`, else "YY" by the year modulo 100 with "%02d"; when the
// mask has a "C" and no "YYYY", each "C" by the century digit (year / 100 -
// 19); when the month is 1..12, "MON" by its name and "mon" by the name in
// lower case; then "MM" by the month and "DD" by the day with "%02d".
void WriteDateByMask(std::string_view mask, int32_t day, int32_t month, int32_t year,
                     bool four_digit_year, std::string& out);

// Writes a time through `mask` into `out` (replacing its contents): "HH",
// "MM" and "SS" by hour, minute and second with "%02d".
void WriteTimeByMask(std::string_view mask, int32_t hour, int32_t minute, int32_t second,
                     std::string& out);

// The date scan of the platform layer, used where a condition compares two
// dates: reads day, month and year out of `text` through the date mask
// `mask`, by the rules of ReadDateByMask, except that a two-digit year (and a
// four-digit year read below 100) goes into the window first_year ..
// first_year + 99 (the callers pass 1934 and 2033: 33 is 2033, 34 is 1934).
// `flags` is 0; `last_year` is first_year + 99 and only documents the window.
// Returns 1 when the day, the month and the year all lay inside the text,
// else 0; the outputs are set either way (a field beyond the text is 0 and a
// text that is not a date in the mask reads as whatever `atoi` makes of the
// characters at the fields' places), so two texts can always be compared by
// their outputs.
int32_t DateScanLowLevel(std::string_view text, int32_t& day, int32_t& month, int32_t& year,
                         int32_t flags, std::string_view mask, int32_t first_year,
                         int32_t last_year);
