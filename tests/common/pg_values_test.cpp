// Values of PostgreSQL columns as the ODBC driver hands them out as text,
// and numbers read from that text. (The server test db_pgsql_pg_test.cpp
// compares the native session with the driver on a table of every type.)

#include "common/pg_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/pg_types.h"

namespace {

TEST(PgValuesTest, EachTypesTextAsTheDriverGivesIt) {
  struct Case {
    uint32_t oid;
    std::string server;  // as the server writes the value
    std::string want;
  } cases[] = {
      {pgoid::kBool, "t", "1"},
      {pgoid::kBool, "f", "0"},
      {pgoid::kBool, "true", "true"},  // not the server's form: as it is
      {pgoid::kBool, "", ""},
      {pgoid::kBytea, "\\x00ff5c09", "00ff5c09"},
      {pgoid::kBytea, "\\x", ""},
      {pgoid::kBytea, "ab\\\\\\001\\377", "61625c01ff"},  // escape output: a, b, \, \001, \377
      {pgoid::kBytea, "\\12", "5c3132"},                  // too few octal digits: plain bytes
      {pgoid::kUuid, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"},
      {pgoid::kTimestamptz, "2024-03-05 06:07:08+02", "2024-03-05 06:07:08"},
      {pgoid::kTimestamptz, "1999-12-31 23:59:59.25-05:30", "1999-12-31 23:59:59.25"},
      {pgoid::kTimestamptz, "2024-03-05 06:07:08.123456+05:45:30", "2024-03-05 06:07:08.123456"},
      {pgoid::kTimestamptz, "2024-03-05 06:07:08", "2024-03-05 06:07:08"},
      {pgoid::kTimestamptz, "infinity", "infinity"},
      {pgoid::kTimestamptz, "-infinity", "-infinity"},  // the sign before the date stays
      {pgoid::kText, "t", "t"},
      {pgoid::kText, "\\x00", "\\x00"},
      {pgoid::kTimestamp, "2024-03-05 06:07:08-01", "2024-03-05 06:07:08-01"},
      {pgoid::kVarchar, "abc", "abc"},
  };
  std::string out = "left over from an earlier value";
  for (const Case& c : cases) {
    PgValueText(TextFormOf(c.oid), c.server.data(), c.server.size(), out);
    EXPECT_EQ(out, c.want) << c.oid << " " << c.server;
  }
}

TEST(PgValuesTest, NumbersAreCutTowardZeroAndBoundedToThirtyTwoBits) {
  struct Case {
    const char* text;
    bool ok;
    int32_t want;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-17", true, -17},
      {" 5", true, 5},
      {"2147483647", true, INT32_MAX},
      {"2147483648", true, INT32_MAX},
      {"-2147483649", true, INT32_MIN},
      {"99999999999999999999", true, INT32_MAX},
      {"1.9", true, 1},
      {"-1.9", true, -1},
      {"1e3", true, 1000},
      {"2.5E1", true, 25},
      {"1e300", true, INT32_MAX},
      {"-1e300", true, INT32_MIN},
      {"", false, 0},
      {"abc", false, 0},
      {"12abc", false, 0},
      {"5 ", false, 0},
      {"nan(e)", false, 0},  // NaN has no whole value
  };
  for (const Case& c : cases) {
    int32_t out = 7;
    EXPECT_EQ(PgTextToInt32(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.want : 7) << c.text;
  }
}

}  // namespace
