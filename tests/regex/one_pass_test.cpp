// Patterns that one greedy pass decides (a run of one-byte items between ^
// and $, RegExp::OnePass): a search without groups asked for takes the pass,
// and must answer as the backtracking search does (a search with an outcome
// always backtracks), over generated patterns and subjects; and where a
// lowered limit would stop the search, the pass is not taken.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/regexp.h"

namespace {

// Anchored patterns of one-byte atoms with every kind of repeat, some that
// one pass decides and some (overlapping neighbours, lazy repeats, groups
// around repeats, alternatives, case-insensitive literals) that it must not
// take.
class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}

  std::string Pattern() {
    static const char* const kAtoms[] = {"a",    "b",     "-",     "[a-c]", "[A-Z]", "[a-z]", "[^a]",
                                         "\\d",  "\\w",   "\\s",   ".",     "[0-9a-f]", "x",  "(?:ab)",
                                         "(a)",  "\\.",   "[b-]",  "\\D",   "[^\\n]", "ab",  "(?:a|b)"};
    static const char* const kRepeats[] = {"",  "",   "",    "*",     "+",     "?",    "{2}", "{1,3}",
                                           "{2,}", "*+", "++", "*?",  "{0,2}", "{3}",  "?+",  "+?"};
    std::string p = Pick(0, 9) == 0 ? "(?i)^" : "^";
    const int n = Pick(0, 5);
    for (int i = 0; i < n; ++i) {
      p += kAtoms[Pick(0, sizeof kAtoms / sizeof *kAtoms - 1)];
      p += kRepeats[Pick(0, sizeof kRepeats / sizeof *kRepeats - 1)];
    }
    if (Pick(0, 12) != 0) p += "$";
    return p;
  }

  std::string Subject() {
    static const char kAlphabet[] = "abcxAZ-0 9\n._";
    const int n = Pick(0, 9) == 0 ? Pick(4090, 4100) : Pick(0, 10);
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(kAlphabet[Pick(0, sizeof kAlphabet - 2)]);
    return s;
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::mt19937_64 rng_;
};

TEST(OnePassTest, AnswersAsTheBacktrackingSearch) {
  Generator gen(20270104);
  MatchState state;
  int one_pass = 0, other = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string pattern = gen.Pattern();
    RegExp re;
    re.CompilePattern(pattern);
    ASSERT_EQ(re.CompileStatus(), SearchStatus::kMatch) << pattern;
    (re.OnePass() ? one_pass : other)++;
    for (int k = 0; k < 40; ++k) {
      const std::string subject = k < 2 ? (k == 0 ? std::string() : std::string("ab")) : gen.Subject();
      const bool backtracked = re.Search(subject, 0).Matched();
      const SearchStatus quick = re.Search(subject, 0, state, nullptr);
      ASSERT_TRUE(quick == SearchStatus::kMatch || quick == SearchStatus::kNoMatch) << pattern;
      EXPECT_EQ(quick == SearchStatus::kMatch, backtracked)
          << "pattern " << pattern << " subject '" << subject << "' one pass " << re.OnePass();
      EXPECT_EQ(MatchesPattern(subject, pattern, nullptr) == 1, backtracked) << pattern;
    }
  }
  // Both kinds were tried, many times each.
  EXPECT_GT(one_pass, 300);
  EXPECT_GT(other, 300);
}

TEST(OnePassTest, TakenOnlyForTheFormItDecides) {
  const struct {
    const char* pattern;
    bool one_pass;
  } cases[] = {
      {"^[A-Z][a-z]+$", true},   {"^$", true},          {"^a{2,5}-\\d*$", true},  {"^(?:ab)+$", false},
      {"^[a-z]*[a-z]$", false},  {"^a*a$", false},      {"^a*?b$", false},        {"^[A-Z][a-z]+", false},
      {"[A-Z][a-z]+$", false},   {"^a|b$", false},      {"(?m)^a+$", false},      {"^(a)\\1$", false},
      {"^a*+b?$", true},         {"^(?:a|b)$", false},  {"^\\d{3}-\\d{4}$", true}, {"^a?a$", false},
  };
  for (const auto& c : cases) {
    RegExp re;
    re.CompilePattern(c.pattern);
    EXPECT_EQ(re.OnePass(), c.one_pass) << c.pattern;
  }
}

TEST(OnePassTest, ALoweredLimitStillStopsTheSearch) {
  RegExp re;
  RegExpLimits limits;
  limits.step_budget = 1;
  limits.steps_per_byte = 0;
  re.SetLimits(limits);
  re.CompilePattern("^[A-Z][a-z]+$");
  ASSERT_TRUE(re.OnePass());
  MatchState state;
  EXPECT_EQ(re.Search("Smith" + std::string(200, 'x'), 0, state, nullptr), SearchStatus::kStepLimit);
  // A subject longer than the pass takes is searched as always.
  RegExp plain;
  plain.CompilePattern("^[a-z]+$");
  EXPECT_EQ(plain.Search(std::string(5000, 'a'), 0, state, nullptr), SearchStatus::kMatch);
  EXPECT_EQ(plain.Search(std::string(5000, 'a') + "A", 0, state, nullptr), SearchStatus::kNoMatch);
}

}  // namespace
