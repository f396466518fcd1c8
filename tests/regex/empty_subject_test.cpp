// A subject or pattern view without a data pointer (std::string_view{}, what
// an empty value often is) is the empty text: every public call gives over it
// what it gives over "", and never does arithmetic on the null pointer.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "regex/pattern_cache.h"
#include "regex/regexp.h"

namespace {

TEST(EmptySubjectTest, ANullDataPointerIsTheEmptyText) {
  const std::string_view none;
  ASSERT_EQ(none.data(), nullptr);
  const std::string_view empty("");
  // Patterns that look at the subject forwards, backwards (lookbehind reads
  // leftwards from the position) and through back references, which compare
  // the subject with itself.
  const char* const patterns[] = {
      "",          "a*",         "x",           "^$",          "\\b",          "\\B",
      "[a-z]*$",   "(?m)^$",     "\\Z",         "(?:ab)*",     ".*?",          "[^x]{0,3}",
      "(?=x*)",    "(?<=a*)",    "(?<![a-z]*)", "(?<=[a-z]+)", "(?<=\\w{0,5})", "(a*)\\1",
      "(?i)(a*)\\1", "(a*)(?<=\\1)", "(?<=(a*)\\1)", "\\0",      "(?<=\\0)",     "(?R)?",
      "(a)?(?(1)b|)", "abc",
  };
  for (const char* p : patterns) {
    SCOPED_TRACE(p);
    RegExp re;
    re.CompilePattern(p);
    for (int32_t start : {0, 1, -1}) {
      const MatchOutcome a = re.Search(none, start);
      const MatchOutcome b = re.Search(empty, start);
      EXPECT_EQ(a.Matched(), b.Matched());
      EXPECT_EQ(a.Values(), b.Values());
      MatchState state;
      MatchOutcome m;
      EXPECT_EQ(re.Search(none, start, state, &m), re.Search(empty, start, state, &m));
    }
    std::string from_none = "[\\1]", from_empty = "[\\1]";
    EXPECT_EQ(MatchesPattern(none, p, &from_none), MatchesPattern(empty, p, &from_empty));
    EXPECT_EQ(from_none, from_empty);
    EXPECT_EQ(MatchesPattern(none, p), MatchesPattern(empty, p));
  }
  // The pattern view without data is the empty pattern, which matches.
  RegExp re;
  re.CompilePattern(none);
  EXPECT_TRUE(re.Search(none).Matched());
  EXPECT_EQ(MatchesPattern(none, none), 1);
  PatternCache cache;
  std::string text = "t";
  EXPECT_EQ(cache.Matches(none, none, &text), 1);
}

}  // namespace
