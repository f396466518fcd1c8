// The engine's bounds: each one reached directly, with its own status, and
// what MatchesPattern then answers and logs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log.h"
#include "regex/pattern_cache.h"
#include "regex/regexp.h"
#include "support/temp_dir.h"

namespace {

// Every engine test below gets its verdict here. The limits are set before compiling because some,
// such as max_nodes and max_group, act while the pattern is parsed. The compile status is not
// looked at: a pattern that broke a compile bound reports it from Search, so one return value
// covers both phases.
SearchStatus Status(const std::string& pattern, std::string_view subject, const RegExpLimits& limits = {}) {
  RegExp re;
  re.SetLimits(limits);
  re.CompilePattern(pattern, 0);
  MatchState state;
  return re.Search(subject, 0, state, nullptr);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Each string opens 100000 levels and closes none. The compiler has to stop at its nesting bound,
// and a later Search must repeat that status instead of running on a partial tree. The cache turns
// the same failure into a plain 0.
TEST(Limits, HundredThousandOpeningParenthesesOfEveryKind) {
  for (const char* open : {"(", "(?:", "(?=", "(?<=", "(?!", "(?>", "(?<n>", "(?i:", "(?(?=", "(?("}) {
    const std::string pattern = Repeat(open, 100000) + "a";
    RegExp re;
    re.CompilePattern(pattern, 0);
    EXPECT_EQ(re.CompileStatus(), SearchStatus::kNestingLimit) << open;
    MatchState state;
    EXPECT_EQ(re.Search("a", 0, state, nullptr), SearchStatus::kNestingLimit) << open;
    PatternCache cache;
    EXPECT_EQ(cache.Matches("a", pattern, nullptr), 0) << open;
  }
}

TEST(Limits, NestingUpToTheBoundCompilesAndMatches) {
  const int n = kRegExpMaxNesting;
  RegExp re;
  // All n groups enclose the same 'a', so on "xa" even the innermost one, number n, starts at 1.
  re.CompilePattern(Repeat("(", n) + "a" + Repeat(")", n), 0);
  EXPECT_EQ(re.CompileStatus(), SearchStatus::kMatch);
  const MatchOutcome m = re.Search("xa", 0);
  ASSERT_TRUE(m.Matched());
  EXPECT_EQ(m.HighestGroup(), n);
  EXPECT_EQ(m.Start(n), 1);

  // Deep and repeated at every level: the matcher's own depth follows the
  // pattern's, which the bound keeps small.
  re.CompilePattern(Repeat("(?:", n) + "a" + Repeat(")?", n) + "b", 0);
  // "ab" passes through every optional level to reach the 'a'; "b" matches only if the whole
  // optional part can be left out.
  EXPECT_TRUE(re.Search("ab", 0).Matched());
  EXPECT_TRUE(re.Search("b", 0).Matched());

  // One level more than the bound is enough to fail.
  re.CompilePattern(Repeat("(", n + 1) + "a" + Repeat(")", n + 1), 0);
  EXPECT_EQ(re.CompileStatus(), SearchStatus::kNestingLimit);
}

// No time is measured: a search that ran on exponentially would show as a test that does not end.
// Whether a case is decided or runs out of steps is left open, but any other limit, such as the
// stack or recursion bound, fails the test.
TEST(Limits, CatastrophicPatternsEndQuickly) {
  struct Case {
    std::string pattern;
    std::string subject;
  };
  const Case cases[] = {
      {"(a+)+$", std::string(40, 'a') + "b"},
      {"(x+x+)+y", std::string(30, 'x')},
      {"((a+)+)+$", std::string(40, 'a') + "b"},
      {"(a|a)+$", std::string(40, 'a') + "b"},
      {"(a|aa)+$", std::string(60, 'a') + "b"},
      {"(\\w+\\s?)+$", std::string(60, 'a') + "!"},
      {"(.*a){20}", std::string(40, 'a')},
      {"^(([a-z])+.)+[A-Z]([a-z])+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!"},
  };
  for (const Case& c : cases) {
    const SearchStatus st = Status(c.pattern, c.subject);
    EXPECT_TRUE(st == SearchStatus::kNoMatch || st == SearchStatus::kStepLimit || st == SearchStatus::kMatch)
        << c.pattern << ": " << SearchStatusName(st);
  }
  // Exponential in this language too: it must stop at the budget.
  EXPECT_EQ(Status("((a+)+)+$", std::string(40, 'a') + "b"), SearchStatus::kStepLimit);
  PatternCache cache;
  EXPECT_EQ(cache.Matches(std::string(40, 'a') + "b", "((a+)+)+$", nullptr), 0);
}

TEST(Limits, StepBudgetGrowsWithTheSubject) {
  // Skipping 4 MB to the first 'x' costs steps in proportion.
  const std::string subject(4 << 20, 'a');
  // With nothing granted per byte, 1000 steps cannot cover 4194304 bytes. One step per byte makes
  // the allowance grow with the subject, and the same search then ends with a true kNoMatch.
  RegExpLimits limits;
  limits.step_budget = 1000;
  limits.steps_per_byte = 0;
  EXPECT_EQ(Status("xyz", subject, limits), SearchStatus::kStepLimit);
  limits.steps_per_byte = 1;
  EXPECT_EQ(Status("xyz", subject, limits), SearchStatus::kNoMatch);
  limits.steps_per_byte = 0;
  // The subject has 401 bytes, so this allows about 5 steps a byte, too few for the group and its
  // alternatives; the 20000 below allow about 50.
  limits.step_budget = 2000;
  EXPECT_EQ(Status("(a|b)*c", std::string(400, 'a') + "c", limits), SearchStatus::kStepLimit);
  limits.step_budget = 20000;
  EXPECT_EQ(Status("(a|b)*c", std::string(400, 'a') + "c", limits), SearchStatus::kMatch);
}

TEST(Limits, RecursionBound) {
  // These three recurse before consuming a byte, so the position never advances and only the bound
  // ends them. In the second, 'a' fails on "b" and the other alternative calls the whole pattern
  // again at 0.
  EXPECT_EQ(Status("(?R)", "a"), SearchStatus::kRecursionLimit);
  EXPECT_EQ(Status("a|(?R)b", "b"), SearchStatus::kRecursionLimit);
  EXPECT_EQ(Status("(a|(?1)b)", "b"), SearchStatus::kRecursionLimit);
  const int n = kRegExpMaxRecursion;
  // Matching k pairs of a and b takes k - 1 recursions inside each other. The sizes n - 1 and n +
  // 1 lie on either side of the bound; n itself is not checked.
  EXPECT_EQ(Status("a(?R)?b", std::string(n - 1, 'a') + std::string(n - 1, 'b')), SearchStatus::kMatch);
  EXPECT_EQ(Status("a(?R)?b", std::string(n + 1, 'a') + std::string(n + 1, 'b')), SearchStatus::kRecursionLimit);
  // The recursion runs the whole pattern, anchor included.
  EXPECT_EQ(Status("^a(?R)?b", "aabb"), SearchStatus::kNoMatch);
  // A deep pattern reaches the depth bound after a few recursions.
  const std::string deep = Repeat("(", 400) + "x(?R)?" + Repeat(")", 400);
  // Each recursion enters the 400 groups again, so depth grows by pattern nesting times recursion
  // level. Three x's still fit, a hundred do not.
  EXPECT_EQ(Status(deep, std::string(100, 'x')), SearchStatus::kRecursionLimit);
  EXPECT_EQ(Status(deep, "xxx"), SearchStatus::kMatch);
}

TEST(Limits, StackMemoryBound) {
  const std::string subject = std::string(20000, 'a') + "c";
  EXPECT_EQ(Status("(a|b)*c", subject), SearchStatus::kMatch);
  RegExpLimits limits;
  // 65536 bytes for a subject of 20001 is little more than 3 a byte, while each repetition of the
  // group leaves something to return to. The pattern without a capture fails too, so saved
  // captures are not the only cost.
  limits.max_stack_bytes = 64 << 10;
  EXPECT_EQ(Status("(a|b)*c", subject, limits), SearchStatus::kStackLimit);
  EXPECT_EQ(Status("(?:a|b)*c", subject, limits), SearchStatus::kStackLimit);
}

TEST(Limits, PatternSizeAndGroupBounds) {
  RegExpLimits small;
  small.max_nodes = 100;
  EXPECT_EQ(Status(Repeat("a|", 200), "a", small), SearchStatus::kPatternTooLarge);
  EXPECT_EQ(Status(Repeat("a|", 20), "a", small), SearchStatus::kMatch);
  // Sets are used because plain letters in a row can form one literal, which would not raise the
  // node count this way.
  EXPECT_EQ(Status(Repeat("[a]", kRegExpMaxNodes + 1), "a"), SearchStatus::kPatternTooLarge);
  EXPECT_EQ(Status("(?<70000>a)", "a"), SearchStatus::kGroupLimit);
  EXPECT_EQ(Status("(?<65535>a)", "a"), SearchStatus::kMatch);
  small.max_group = 3;
  EXPECT_EQ(Status("(a)(b)(c)", "abc", small), SearchStatus::kMatch);
  EXPECT_EQ(Status("(a)(b)(c)(d)", "abcd", small), SearchStatus::kGroupLimit);
  // Named groups count towards max_group as well: after (a) and (b), n becomes 3 and m would be 4.
  EXPECT_EQ(Status("(a)(b)(?<n>c)(?<m>d)", "abcd", small), SearchStatus::kGroupLimit);
  // A number beyond any group in a reference or recursion is only unknown.
  EXPECT_EQ(Status("a\\999", "a"), SearchStatus::kNoMatch);
  // An unknown recursion target matches empty, whereas the unknown back reference above never
  // matches. The number does not fit in 32 bits and must not wrap round to a real group.
  EXPECT_EQ(Status("a(?99999999999)", "a"), SearchStatus::kMatch);
}

TEST(Limits, SubjectTooLong) {
  const char byte = 'a';
  // The view claims 2147483648 bytes, one more than an int32_t position can hold, but only one
  // exists. The search has to refuse on the length alone, before touching the data.
  const std::string_view huge(&byte, size_t{1} << 31);  // never read
  EXPECT_EQ(Status("a", huge), SearchStatus::kSubjectTooLong);
}

TEST(Limits, TemplateGrowthBound) {
  // Each match doubles the template: "\1" becomes "\1\1", then each of those
  // becomes "\1\1" again, and so on.
  const std::string subject = Repeat("\\1\\1", 40);
  RegExpLimits limits;
  limits.max_template_bytes = 4096;
  PatternCache small(limits);
  std::string text = "\\1";
  SearchStatus st = SearchStatus::kNoMatch;
  EXPECT_EQ(small.Matches(subject, "(\\\\1\\\\1)", &text, &st), 1);  // the match stands
  EXPECT_EQ(st, SearchStatus::kTemplateLimit);
  // The template starts at 2 bytes and doubles with each match: 4, 8, and so on to 4096 after 11
  // matches. The 12th would need 8192, so it is dropped whole and 2048 copies of "\1" remain.
  EXPECT_EQ(text, Repeat("\\1", 2048));  // the last whole substitution
  // With the default bounds the work of substituting runs out first.
  PatternCache cache;
  // Without a bound, 40 doublings would take the 2 bytes to 2^41.
  text = "\\1";
  EXPECT_EQ(cache.Matches(subject, "(\\\\1\\\\1)", &text, &st), 1);
  EXPECT_TRUE(st == SearchStatus::kTemplateLimit || st == SearchStatus::kStepLimit) << SearchStatusName(st);
  EXPECT_LE(static_cast<int64_t>(text.size()), kRegExpMaxTemplateBytes);
}

// Sends theLog, which outlives the test, to a file in the fixture's own directory. TearDown puts
// the old path back before dir_ is destroyed, so later tests do not log into it.
class TrapLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = theLog.FilePath();
    theLog.SetFilePath(dir_.File("veldra.log"));
  }
  void TearDown() override { theLog.SetFilePath(saved_); }
  // Counts the log entries for one pattern. The tabs on both sides make the whole field match, so
  // a pattern that is merely part of another logged one is not counted.
  int Traps(const std::string& pattern) const {
    const std::string log = ReadFile(dir_.File("veldra.log"));
    const std::string entry = "\t" + pattern + "\tTrap on RegExp\t";
    int n = 0;
    for (size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1)) ++n;
    return n;
  }
  TempDir dir_;
  std::string saved_;
};

TEST_F(TrapLogTest, EachTrappingPatternIsLoggedOnce) {
  RegExpLimits limits;
  limits.step_budget = 20000;
  // With room for one pattern, the four taken in turn are compiled anew in each row. Logging once
  // therefore cannot depend on the compiled entry; the cache has to remember trapped patterns
  // apart from it.
  PatternCache cache(limits, 1);  // every switch of pattern evicts
  const std::string steps = "((a+)+)+$", recursion = "(?R)", nesting = Repeat("(", 600);
  const std::string slow = std::string(40, 'a') + "b";
  for (int row = 0; row < 20; ++row) {
    EXPECT_EQ(cache.Matches(slow, steps, nullptr), 0);
    EXPECT_EQ(cache.Matches("a", recursion, nullptr), 0);
    EXPECT_EQ(cache.Matches("a", nesting, nullptr), 0);
    EXPECT_EQ(cache.Matches("a", "a", nullptr), 1);
  }
  EXPECT_EQ(Traps(steps), 1);
  EXPECT_EQ(Traps(recursion), 1);
  EXPECT_EQ(Traps(nesting.substr(0, 512)), 1);  // a long pattern is cut short
  // Three patterns trapped, 20 times each; "a" matched and adds nothing.
  EXPECT_EQ(cache.LoggedTraps(), 3);
}

}  // namespace
