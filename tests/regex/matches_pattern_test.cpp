// MatchesPattern: the one-call test of the rule checks, through the cache of
// compiled patterns, with the template substitution, and on hostile input.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/pattern_cache.h"
#include "regex/regexp.h"

namespace {

using namespace std::string_literals;

TEST(MatchesPattern, AnswersOneOrZero) {
  struct Case {
    std::string subject, pattern;
    int32_t expected;
  };
  const Case cases[] = {
      {"", "", 1},              // an empty pattern matches everything
      {"abc", "", 1},
      {"xyz", "a*", 1},         // an empty match at 0
      {"abc", "(a|ab)c", 1},
      {"abc", "(?>a|ab)c", 0},
      {"aaaa", "a++a", 0},
      {"aaab", "a+?b", 1},
      {"ab", "(a)?(?(1)b|c)", 1},
      {"c", "(a)?(?(1)b|c)", 1},
      {"xyz", "^(?!x)", 0},
      {"yz", "^(?!x)", 1},
      {"ab", "(?<=a)b", 1},
      {"cb", "(?<=a)b", 0},
      {"a foo b", "\\bfoo\\b", 1},
      {"afoob", "\\bfoo\\b", 0},
      {"", "(a)?\\1", 0},
      {"ABC", "abc", 0},        // case-sensitive
      {"a\nb", "a.b", 0},       // . is not line feed
      {"a\nb", "^b", 0},        // ^ is the subject's start
      {"xa", "a", 1},           // anywhere in the subject
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.subject, c.pattern), c.expected) << c.pattern;
}

TEST(MatchesPattern, NulBytes) {
  // The pattern ends at its first NUL; the subject is all its bytes.
  EXPECT_EQ(MatchesPattern("a", "a\0zzz"s), 1);
  EXPECT_EQ(MatchesPattern("", "\0a"s), 1);
  EXPECT_EQ(MatchesPattern("12345\0"s, "^\\d{5}$"), 0);
  EXPECT_EQ(MatchesPattern("a\0b"s, "a.b"), 1);
  EXPECT_EQ(MatchesPattern("\0"s, "^\\x00$"), 1);
  EXPECT_EQ(MatchesPattern("ab\0"s, "b\\x{0}$"), 1);
}

TEST(MatchesPattern, BinaryAndHostileInputNeverBreaks) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(MatchesPattern(all, "[\\x80-\\xff]"), 1);
  EXPECT_EQ(MatchesPattern(all, "^\\x00[\\x01-\\x7f]+\\x80"), 1);
  // Every byte, every pair and random byte strings as patterns, against the
  // same subjects: the answer is 0 or 1, the run ends.
  std::vector<std::string> patterns;
  for (int a = 0; a < 256; ++a) {
    patterns.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; b += 7) patterns.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  std::mt19937 rng(12345);
  static const char kMeta[] = "()[]{}|*+?.^$\\-:<>=!#'PRigkQEdwsbAZG0123x";
  for (int i = 0; i < 3000; ++i) {
    std::string p;
    const int n = static_cast<int>(rng() % 24);
    for (int k = 0; k < n; ++k)
      p.push_back(rng() % 3 == 0 ? static_cast<char>(rng() % 256) : kMeta[rng() % (sizeof kMeta - 1)]);
    patterns.push_back(p);
  }
  const std::string subjects[] = {"", all, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "(a)[b]{c}", "\n\r\n"};
  PatternCache cache;
  for (const std::string& p : patterns) {
    for (const std::string& s : subjects) {
      const int32_t r = cache.Matches(s, p, nullptr);
      EXPECT_TRUE(r == 0 || r == 1);
    }
  }
}

TEST(MatchesPattern, MegabyteSubjectsPatternsAndTemplates) {
  const std::string many_a(4 << 20, 'a');
  PatternCache cache;
  SearchStatus st;
  EXPECT_EQ(cache.Matches(many_a + "b", "a+b", nullptr, &st), 1);
  EXPECT_EQ(cache.Matches(many_a, "xyz", nullptr, &st), 0);
  EXPECT_EQ(st, SearchStatus::kNoMatch);
  EXPECT_EQ(cache.Matches(many_a, "^a*$", nullptr, &st), 1);
  EXPECT_EQ(cache.Matches(many_a, many_a, nullptr, &st), 1);  // a 4 MB literal
  EXPECT_EQ(cache.Matches(many_a, many_a + "b", nullptr, &st), 0);
  EXPECT_EQ(cache.Matches(many_a.substr(0, 1 << 20), "(a)+$", nullptr, &st), 1);  // a capture a byte
  // Quadratic: a star at every start position; stops at the budget.
  EXPECT_EQ(cache.Matches(std::string(256 << 10, 'a'), "a*b", nullptr, &st), 0);
  EXPECT_EQ(st, SearchStatus::kStepLimit);
  // Patterns of megabytes reach the compile bounds.
  std::string parens(4 << 20, '(');
  EXPECT_EQ(cache.Matches("a", parens, nullptr, &st), 0);
  EXPECT_EQ(st, SearchStatus::kNestingLimit);
  std::string alternatives;
  while (alternatives.size() < (4u << 20)) alternatives += "ab|";
  EXPECT_EQ(cache.Matches("ab", alternatives, nullptr, &st), 0);
  EXPECT_EQ(st, SearchStatus::kPatternTooLarge);
  // A template of megabytes.
  std::string text;
  while (text.size() < (4u << 20)) text += "<\\1>";
  EXPECT_EQ(cache.Matches("xay", "(a)", &text, &st), 1);
  EXPECT_EQ(st, SearchStatus::kMatch);
  EXPECT_EQ(text.size(), (4u << 20) / 4 * 3);
  EXPECT_EQ(text.substr(0, 6), "<a><a>");
}

TEST(MatchesPattern, TemplateSubstitution) {
  struct Case {
    std::string subject, pattern, text, expected;
  };
  const Case cases[] = {
      {"ab", "(.)", "<\\1>", "<a>"},                      // later matches find no \1 left
      {"a@b c@d", "(\\w)@(\\w)", "\\2-\\1", "b-a"},
      {std::string(200, 'a'), "(a+)", "\\1", std::string(127, 'a')},  // cut to 127 bytes
      {"a", "(a)", "\\10", "a0"},                         // "\1" inside "\10"
      {"b", "(a)|(b)", "\\1\\2", "\\1\\2"},               // group 1 took no part: stop
      {"\\2x", "(\\\\2)(x)", "\\1", "x"},                 // \1 gives "\2", then \2 gives "x"
      {"xyz", "q", "\\1", "\\1"},                         // no match: unchanged
      {"abc", "", "t", "t"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    SearchStatus st;
    PatternCache cache;
    const int32_t expected = MatchesPattern(c.subject, c.pattern);
    EXPECT_EQ(cache.Matches(c.subject, c.pattern, &text, &st), expected) << c.pattern;
    EXPECT_EQ(text, c.expected) << c.pattern;
    EXPECT_FALSE(IsLimit(st)) << c.pattern;
  }
}

TEST(MatchesPattern, TemplateLoopEndsAfterAnEmptyMatch) {
  // Each of these would find the same match again and again.
  for (const char* pattern : {"a*", "", "(?=a)", "\\b", "x*$", "(?<=(ab))(?1)"}) {
    std::string text = "\\1";
    SearchStatus st;
    PatternCache cache;
    EXPECT_EQ(cache.Matches("baaab", pattern, &text, &st), MatchesPattern("baaab", pattern)) << pattern;
    EXPECT_FALSE(IsLimit(st)) << pattern << ": " << SearchStatusName(st);
  }
  // The loop goes on over the later matches, but after the first one the
  // template holds no \1 any more.
  std::string text = "\\1";
  PatternCache cache;
  EXPECT_EQ(cache.Matches("a1b2c", "([a-z])\\d?", &text), 1);
  EXPECT_EQ(text, "a");
}

TEST(PatternCache, CompilesEachPatternOnce) {
  PatternCache cache;
  const char* patterns[] = {"^\\d{5}$", "a|b", "(x)(y)?"};
  for (int row = 0; row < 1000; ++row)
    for (const char* p : patterns) cache.Matches(std::to_string(row), p, nullptr);
  EXPECT_EQ(cache.Compiles(), 3);
  EXPECT_EQ(cache.Size(), 3u);
}

TEST(PatternCache, StaysWithinItsBounds) {
  PatternCache cache(RegExpLimits(), 4);
  for (int i = 0; i < 100; ++i) {
    const std::string p = "x" + std::to_string(i % 10);
    EXPECT_EQ(cache.Matches("ax" + std::to_string(i % 10), p, nullptr), 1);
    EXPECT_EQ(cache.Matches("a", p, nullptr), 0);
  }
  EXPECT_LE(cache.Size(), 4u);
  EXPECT_EQ(cache.Compiles(), 100);  // cycling through 10 evicts each time
  // A byte bound: one large pattern at a time.
  PatternCache tight(RegExpLimits(), 100, 1000);
  const std::string big(5000, 'q');
  EXPECT_EQ(tight.Matches(big, big, nullptr), 1);
  EXPECT_EQ(tight.Matches("q", "q", nullptr), 1);
  EXPECT_EQ(tight.Size(), 1u);
}

TEST(PatternCache, GetGivesTheCompiledPattern) {
  PatternCache cache;
  const RegExp& re = cache.Get("(a)(b)\0ignored"s);
  EXPECT_EQ(re.HighestGroup(), 2);
  EXPECT_EQ(cache.Compiles(), 1);
  cache.Matches("ab", "(a)(b)", nullptr);
  EXPECT_EQ(cache.Compiles(), 1);
}

}  // namespace
