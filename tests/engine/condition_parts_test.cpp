// The building blocks of condition evaluation that need no database: type
// classes, comparison by class, like translation, value lists and key names.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/key_names.h"
#include "engine/like_pattern.h"
#include "engine/value_compare.h"
#include "engine/value_list.h"

namespace {

// The codes are ODBC SQL types. Dates and timestamps appear under both their ODBC 2 codes (9, 11)
// and ODBC 3 codes (91, 93), while time (10) belongs to no comparable class. BIT (-7) counts as an
// integer, and NUMERIC and DECIMAL (2, 3) as reals.
TEST(TypeClassTest, CodesFallIntoTheirClasses) {
  struct Case {
    int32_t code;
    TypeClass cls;
  } cases[] = {
      {1, TypeClass::kText},     {12, TypeClass::kText},     {-1, TypeClass::kText},
      {-8, TypeClass::kText},    {-9, TypeClass::kText},     {-10, TypeClass::kText},
      {-6, TypeClass::kInteger}, {5, TypeClass::kInteger},   {4, TypeClass::kInteger},
      {-5, TypeClass::kInteger}, {-7, TypeClass::kInteger},  {2, TypeClass::kReal},
      {3, TypeClass::kReal},     {6, TypeClass::kReal},      {7, TypeClass::kReal},
      {8, TypeClass::kReal},     {9, TypeClass::kDate},      {11, TypeClass::kDate},
      {91, TypeClass::kDate},    {93, TypeClass::kDate},     {-2, TypeClass::kOther},
      {-3, TypeClass::kOther},   {-4, TypeClass::kOther},    {10, TypeClass::kOther},
      {0, TypeClass::kOther},    {-11, TypeClass::kOther},   {999, TypeClass::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeClassOf(c.code), c.cls) << c.code;
}

// Leading blanks and one sign are accepted, then digits up to the first other character, so "- 5"
// stops at the blank and gives 0. 4294967296 is 2^32 and would read as 0 if cut to 32 bits. One
// past either limit stays at that limit instead of wrapping.
TEST(ReadNumberTest, IntegersReadLikeAtoiInSixtyFourBitsAndSaturate) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* text;
    int64_t want;
  } cases[] = {
      {"007", 7},
      {"7abc", 7},
      {"  \t-12x", -12},
      {"+5", 5},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"4294967296", 4294967296LL},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"99999999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", kMin},
      {"-99999999999999999999999", kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadInteger(c.text), c.want) << c.text;
  // The literal is split because "\03" would be a single octal escape. The length of 4 keeps the
  // NUL in the string, and reading stops there.
  EXPECT_EQ(ReadInteger(std::string("12\0" "3", 4)), 12);
}

TEST(ReadNumberTest, RealsReadLikeStrtodInTheCLocale) {
  // The same readings as the C library's strtod in the "C" locale.
  for (const char* text : {"1.5", "  -2.5e2xyz", "+3", "+-3", "-+3", "- 3", ".5", "5.", "1e",
                           "1e+", "0x1A", "-0X1p3", "inf", "-Infinity", "1e400", "-1e400",
                           "1e-400", "4.9e-324", "0.1", "123456789012345678901234567890",
                           "\t\n 7", "", "abc", "1,5", "2.2250738585072011e-308"}) {
    // strtod follows the process locale, so this reference value is right only while the test
    // program stays in the "C" locale. With a decimal comma, "1,5" would give 1.5 here instead of
    // 1.
    const double want = std::strtod(text, nullptr);
    EXPECT_EQ(ReadReal(text), want) << text;
  }
  // NaN compares unequal to itself, so it cannot go through the equality loop above.
  EXPECT_TRUE(std::isnan(ReadReal("nan")));
  EXPECT_DOUBLE_EQ(ReadReal("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(ReadReal("  -2.5e2xyz"), -250.0);
  EXPECT_DOUBLE_EQ(ReadReal("abc"), 0.0);
  EXPECT_DOUBLE_EQ(ReadReal("1,5"), 1.0);
  EXPECT_DOUBLE_EQ(ReadReal(std::string("2.5\0" "9", 5)), 2.5);
  // 400 nines overflow a double. The loose bound accepts infinity as well as a clamped large
  // value.
  EXPECT_GT(ReadReal(std::string(400, '9')), 1e300);
}

// Integers are compared in 64 bits after saturation, so 9223372036854775807 equals twenty nines,
// while 4294967297 (2^32 + 1) is not 1. Reals are equal within a small tolerance: 1.000001 matches
// 1.0, but 1.00002 does not. Texts go by unsigned bytes, which puts "ABC" before "abc" and the
// byte C3 after "z".
TEST(CompareInClassTest, DecidesEachOperationByClass) {
  const auto T = TypeClass::kText, I = TypeClass::kInteger, R = TypeClass::kReal;
  struct Case {
    TypeClass cls;
    const char* v;
    // Codes 0 to 5 are equal, greater, less, not equal, greater or equal, less or equal. Code 6
    // (like) is not decided here and gives false, as does the unknown 7, even for identical texts.
    int32_t op;
    const char* o;
    bool ignore_case;
    bool want;
  } cases[] = {
      {I, "007", 0, "7", false, true},
      {I, "7abc", 0, "7", false, true},
      {I, "8", 1, "7", false, true},
      {I, "-1", 2, "0", false, true},
      {I, "7", 3, "7", false, false},
      {I, "7", 4, "7", false, true},
      {I, "7", 5, "6", false, false},
      {I, "9223372036854775807", 0, "99999999999999999999", false, true},
      {I, "4294967297", 0, "1", false, false},
      {R, "1.000001", 0, "1.0", false, true},
      {R, "1.5", 0, "1.0", false, false},
      {R, "1.00002", 3, "1.0", false, true},
      {R, "1.000001", 3, "1.0", false, false},
      {R, "2.5", 1, "2.4", false, true},
      {R, "2.5", 5, "2.5", false, true},
      {T, "abc", 0, "ABC", true, true},
      {T, "abc", 0, "ABC", false, false},
      {T, "ABC", 1, "abc", false, false},
      {T, "ABC", 2, "abc", false, true},
      {T, "b", 4, "a", false, true},
      {T, "ab", 2, "abc", false, true},
      {T, "\xC3\xA9", 1, "z", false, true},
      {T, "x", 6, "x", false, false},
      {T, "x", 7, "x", false, false},
      {TypeClass::kOther, "x", 0, "x", false, false},
      {TypeClass::kDate, "x", 0, "x", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareInClass(c.cls, c.v, c.op, c.o, c.ignore_case), c.want)
        << c.v << " op " << c.op << " " << c.o;
}

TEST(TextTest, ContainsAndEqualWithAndWithoutCase) {
  EXPECT_TRUE(ContainsText("Hello World", "o W", false));
  EXPECT_FALSE(ContainsText("Hello World", "o w", false));
  // Ignoring case, "O w" is found at offset 4, where the text has "o W".
  EXPECT_TRUE(ContainsText("Hello World", "O w", true));
  EXPECT_TRUE(ContainsText("", "", false));
  EXPECT_TRUE(ContainsText("abc", "", true));
  EXPECT_FALSE(ContainsText("ab", "abc", true));
  EXPECT_TRUE(EqualText("GREEN", "green", true));
  EXPECT_FALSE(EqualText("GREEN", "green", false));
  EXPECT_FALSE(EqualText("gree", "green", true));
}

// A literal dot is escaped before the wildcards add their own, so "1.5%" becomes "1\.5.*" and does
// not match "105".
TEST(LikeTest, TranslatesWildcardsAndEscapesPatternCharacters) {
  struct Case {
    const char* like;
    const char* regexp;
  } cases[] = {
      {"a%", "a.*"},
      {"a_c", "a.c"},
      {"1.5%", "1\\.5.*"},
      {"(x)+[y]*", "\\(x\\)\\+\\[y\\]\\*"},
      {"^a?$|{2}\\", "^a?$|{2}\\"},
      {"", ""},
      {"%_%", ".*..*"},
  };
  // One string serves all cases, so each call must replace the old content, not append to it.
  std::string out;
  for (const Case& c : cases) {
    LikeToRegExpInto(c.like, out);
    EXPECT_EQ(out, c.regexp) << c.like;
  }
  LikeMemo memo;
  EXPECT_EQ(memo.Translate("a%"), "a.*");
  // Comparing addresses shows that a repeated pattern returns the same stored string, not merely
  // an equal one.
  const std::string* first = &memo.Translate("a%");
  EXPECT_EQ(first, &memo.Translate("a%"));
  EXPECT_EQ(memo.Translate("b_"), "b.");
}

// A text with n commas yields n + 1 items. Blanks belong to the item, so "a, b" holds " b" and a
// search for "b" would miss it.
TEST(ValueListTest, SplitsAtEveryCommaWithoutTrimming) {
  ValueListMemo memo;
  using V = std::vector<std::string_view>;
  EXPECT_EQ(memo.Split("red,green,blue"), (V{"red", "green", "blue"}));
  EXPECT_EQ(memo.Split("a, b"), (V{"a", " b"}));
  EXPECT_EQ(memo.Split(",x"), (V{"", "x"}));
  EXPECT_EQ(memo.Split("x,"), (V{"x", ""}));
  EXPECT_EQ(memo.Split("single"), (V{"single"}));
  EXPECT_EQ(memo.Split(""), (V{""}));

  // `list` is used only before the next Split on the same memo; keep that order, since nothing
  // here shows that the result outlives another call.
  const auto& list = memo.Split("red,green,blue");
  EXPECT_TRUE(FindInList("green", list, false));
  // An item must match as a whole: "gre" is only part of "green".
  EXPECT_FALSE(FindInList("gre", list, false));
  EXPECT_FALSE(FindInList("GREEN", list, false));
  EXPECT_TRUE(FindInList("GREEN", list, true));
  EXPECT_TRUE(FindInList("", memo.Split(",x"), false));
  // FindInList also takes a vector of owned strings, not just the views that Split returns.
  const std::vector<std::string> owned{"NULL", ""};
  EXPECT_TRUE(FindInList("", owned, false));
  EXPECT_TRUE(FindInList("null", owned, true));
}

// Mixed layers come off together: '["x"]' loses three characters at each end. The sides differ for
// brackets, so "]x[" stays whole, with a closing one in front and an opening one at the end.
TEST(KeyNamesTest, StripsQuotesAndBracketsFromBothEnds) {
  EXPECT_EQ(StripKeyName("[Customer Id]"), "Customer Id");
  EXPECT_EQ(StripKeyName("\"Customer Id\""), "Customer Id");
  EXPECT_EQ(StripKeyName("'[\"x\"]'"), "x");
  EXPECT_EQ(StripKeyName("]x["), "]x[");
  EXPECT_EQ(StripKeyName("\"\""), "");
  EXPECT_EQ(StripKeyName("CUSTOMER ID"), "CUSTOMER ID");

  std::string out;
  JoinKeyValues({"12", "", "A"}, {0, 1, 2}, out);
  EXPECT_EQ(out, "12,,A");
  // The second argument holds indexes into the values and sets the output order: {2, 0} takes "A",
  // then "12", and leaves out "x".
  JoinKeyValues({"12", "x", "A"}, {2, 0}, out);
  EXPECT_EQ(out, "A,12");
  // With no indexes the result is cleared, so "A,12" from the previous call must not remain.
  JoinKeyValues({"12"}, {}, out);
  EXPECT_EQ(out, "");
}

}  // namespace
