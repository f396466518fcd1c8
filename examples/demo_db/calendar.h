#pragma once
// Calendar arithmetic on day numbers (days since 1970-01-01, proleptic
// Gregorian), for generated dates that are valid unless made wrong on
// purpose.

#include <cstdint>
#include <cstdio>
#include <string>

// The day number of a date. REQUIRES: a valid date.
inline int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

inline void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// "YYYY-MM-DD".
inline std::string IsoDate(int64_t day) {
  int y, m, d;
  CivilFromDays(day, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// "YYYY-MM-DD HH:MM:SS" for a second count since 1970-01-01 00:00:00.
inline std::string IsoTimestamp(int64_t seconds) {
  const int64_t day = seconds / 86400;
  const int64_t s = seconds % 86400;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", IsoDate(day).c_str(),
                static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return buf;
}
