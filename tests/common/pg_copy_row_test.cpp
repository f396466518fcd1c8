// The decoder of COPY's text format: field splitting, NULL against the text
// "\N", every escape, lines that are not a row of the expected width, and a
// buffer reused from row to row.

#include "common/pg_copy_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Status = PgCopyRow::Status;

// The fields of `row` as texts, NULL as <null>.
std::vector<std::string> Fields(const PgCopyRow& row) {
  std::vector<std::string> out;
  // A negative length marks NULL, which keeps it apart from an empty text of length 0. Texts are
  // built with their length because a field may contain a NUL byte.
  for (size_t i = 0; i < row.Columns(); ++i)
    out.push_back(row.Length(i) < 0 ? std::string("<null>")
                                    : std::string(row.Data(i), static_cast<size_t>(row.Length(i))));
  return out;
}

// Passes the size along, so the decoder does not depend on a terminating NUL.
Status Decode(PgCopyRow& row, const std::string& line) { return row.Decode(line.data(), line.size()); }

// A field is NULL only if it is exactly a backslash and N. With an escaped backslash in front of
// the N it is the two-character text, and with anything before or after it the escape just yields
// N.
TEST(PgCopyRowTest, LinesSplitIntoUnescapedFields) {
  struct Case {
    const char* what;
    // C++ doubles each backslash here. Numeric escapes stop at their digit limit: \0101 takes 010,
    // which is byte 8, and leaves "1" as text; \x414 takes 41, which is "A", and leaves "4".
    std::string line;  // as the server writes it
    // The literal for byte 8 is split before the "1" because a C++ hex escape would swallow that
    // digit too. The text with a NUL inside needs its length of 3, or it would end after the "a".
    std::vector<std::string> fields;
  } cases[] = {
      {"plain fields", "a\tbc\td\n", {"a", "bc", "d"}},
      {"without the line feed", "a\tbc\td", {"a", "bc", "d"}},
      {"empty fields are empty texts", "\t\t\n", {"", "", ""}},
      {"NULL markers", "\\N\tx\t\\N\n", {"<null>", "x", "<null>"}},
      {"the text \\N is no NULL", "\\\\N\t\\N\tN\n", {"\\N", "<null>", "N"}},
      {"\\N with more after it is text", "\\N\\\\\t\\NN\t\\N\n", {"N\\", "NN", "<null>"}},
      {"\\N inside a field is text", "a\\N\tb\t\\Nc\n", {"aN", "b", "Nc"}},
      {"tab, line feed, carriage return", "a\\tb\tc\\nd\te\\rf\n", {"a\tb", "c\nd", "e\rf"}},
      {"backspace, form feed, vertical tab", "\\b\t\\f\t\\v\n", {"\b", "\f", "\v"}},
      {"backslashes", "\\\\\t\\\\\\\\\tx\\\\y\n", {"\\", "\\\\", "x\\y"}},
      {"octal bytes of one to three digits", "\\1\t\\101\t\\0101\n", {"\x01", "A", "\x08" "1"}},
      {"octal NUL", "a\\0b\tc\tz\n", {std::string("a\0b", 3), "c", "z"}},
      {"hex bytes of one or two digits", "\\x41\t\\x4g\t\\x414\n", {"A", "\x04g", "A4"}},
      {"\\x without a digit is x", "\\x\t\\xg\ty\n", {"x", "xg", "y"}},
      {"other escaped characters stand for themselves", "\\a\t\\'\t\\\"\n", {"a", "'", "\""}},
      {"bytes above 127 pass", "caf\xc3\xa9\t\xe2\x82\xac\t\\342\\202\\254\n",
       {"caf\xc3\xa9", "\xe2\x82\xac", "\xe2\x82\xac"}},
      {"blanks are kept", "  a \t\t b\n", {"  a ", "", " b"}},
  };
  // One object serves all the cases, so leftovers of an earlier line would show in a later one.
  PgCopyRow row;
  for (const Case& c : cases) {
    row.SetColumns(c.fields.size());
    // Stops here on failure, since the fields of a rejected line mean nothing.
    ASSERT_EQ(Decode(row, c.line), Status::kOk) << c.what;
    EXPECT_EQ(Fields(row), c.fields) << c.what;
  }
}

// Fields are counted by real tabs, so n tabs make n + 1 fields and even an empty line has one:
// right for width 1, too many for width 0. The closing line feed is not part of the data, so a
// backslash just before it has nothing to escape and is reported as dangling.
TEST(PgCopyRowTest, LinesThatAreNotARowOfTheWidthSayWhy) {
  struct Case {
    const char* what;
    size_t columns;
    std::string line;
    Status status;
  } cases[] = {
      {"one field too many", 2, "a\tb\tc\n", Status::kTooManyFields},
      {"a trailing tab is one more empty field", 2, "a\tb\t\n", Status::kTooManyFields},
      {"one field too few", 3, "a\tb\n", Status::kTooFewFields},
      {"an escaped tab does not separate", 2, "a\\tb\n", Status::kTooFewFields},
      {"a line ending in a backslash", 2, "a\tb\\\n", Status::kDanglingBackslash},
      {"a lone backslash", 1, "\\", Status::kDanglingBackslash},
      {"no columns at all", 0, "\n", Status::kTooManyFields},
      {"an empty line is one empty field", 1, "\n", Status::kOk},
  };
  PgCopyRow row;
  for (const Case& c : cases) {
    row.SetColumns(c.columns);
    EXPECT_EQ(Decode(row, c.line), c.status) << c.what;
  }
}

TEST(PgCopyRowTest, TheBufferIsReusedAndNoRowLeaksIntoTheNext) {
  PgCopyRow row;
  row.SetColumns(2);
  // The width alone already makes the columns readable, as NULL, before anything is decoded.
  EXPECT_EQ(Fields(row), (std::vector<std::string>{"<null>", "<null>"}));  // no row yet
  const std::string long_value(10000, 'x');
  ASSERT_EQ(Decode(row, long_value + "\t" + long_value + "\n"), Status::kOk);
  // Taken after a row of two 10,000-character fields, so the shorter rows that follow have no
  // reason to make the buffer grow or move.
  const char* buffer = row.Data(0);
  ASSERT_EQ(Decode(row, "a\t\\N\n"), Status::kOk);
  EXPECT_EQ(Fields(row), (std::vector<std::string>{"a", "<null>"}));
  EXPECT_EQ(row.Data(0), buffer);  // the longest row's buffer serves the shorter ones
  ASSERT_EQ(Decode(row, "\tb\n"), Status::kOk);
  EXPECT_EQ(Fields(row), (std::vector<std::string>{"", "b"}));
  // A line that fails leaves the next one unharmed.
  ASSERT_EQ(Decode(row, "a\tb\tc\n"), Status::kTooManyFields);
  // The rejected line had already supplied "a" and "b"; neither they nor the error status may
  // carry over.
  ASSERT_EQ(Decode(row, "c\td\n"), Status::kOk);
  EXPECT_EQ(Fields(row), (std::vector<std::string>{"c", "d"}));
  // A new width forgets the row.
  row.SetColumns(3);
  // Without the reset, "c" and "d" would still be readable under the new width.
  EXPECT_EQ(Fields(row), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
}

}  // namespace
