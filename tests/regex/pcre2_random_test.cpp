// Generated patterns and subjects, compared with PCRE2 match for match and
// group for group. The generator keeps to the constructs on which the two
// languages mean the same thing:
//   - literals, ., \d \D \w \W \s \S, sets of ASCII bytes without (?i);
//   - groups, alternation, lookahead, atomic groups, lookbehind of one-byte
//     atoms, back references to closed groups, ^ $ \b \B;
//   - repeats (greedy, lazy, possessive) only on atoms that match in exactly
//     one way: one-byte atoms, and groups of one-byte atoms or of different
//     single bytes. (Where an atom can match in several ways, our greedy
//     repeat does not add repetitions after retrying one: see
//     pcre2_differences.tsv, greedy-retry.)
// Subjects avoid FF and VT (\s differs), and PCRE2 gets DOLLAR_ENDONLY ($
// differs before a final line feed) and NO_AUTO_POSSESS: PCRE2 10.42's
// automatic possessification is wrong before a possessive optional group
// followed by a lookbehind (b*(?:-)?+.(?<=b) finds no match in " b1"), and
// the reference must be PCRE2's own rules, not its optimizer.
//
// The seed is printed; set VELDRA_REGEX_SEED to repeat a run.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "regex/pattern_cache.h"
#include "regex/pcre2_support.h"
#include "regex/regexp.h"
#include "support/test_env.h"

namespace {

class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}

  std::string Pattern() {
    groups_ = 0;
    closed_.clear();
    return Alternative(0);
  }

  std::string Subject() {
    static const char kAlphabet[] = "abc- \n1A_";
    const int n = Pick(0, 12);
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(kAlphabet[Pick(0, sizeof kAlphabet - 2)]);
    return s;
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  std::string Alternative(int depth) {
    std::string out = List(depth);
    const int more = depth < 2 ? Pick(0, 2) : 0;
    for (int i = 0; i < more; ++i) out += "|" + List(depth);
    return out;
  }

  std::string List(int depth) {
    std::string out;
    const int n = Pick(1, 4);
    for (int i = 0; i < n; ++i) out += Item(depth);
    return out;
  }

  // One byte, exactly one way.
  std::string Single() {
    static const char* const kSingles[] = {"a", "b", "c", "-", "1", ".", "\\d", "\\D", "\\w", "\\W", "\\s", "\\S",
                                           "[abc]", "[^ab]", "[a-c]", "[\\w-]", "[b-c\\d]", "[^\\s]", "\\.", "A"};
    return kSingles[Pick(0, sizeof kSingles / sizeof kSingles[0] - 1)];
  }

  std::string Quantifier() {
    std::string q;
    switch (Pick(0, 6)) {
      case 0: q = "*"; break;
      case 1: q = "+"; break;
      case 2: q = "?"; break;
      case 3: return "{" + std::to_string(Pick(1, 3)) + "}";  // no suffix: {m}? is {m} here
      case 4: q = "{" + std::to_string(Pick(0, 2)) + ",}"; break;
      default: {
        const int m = Pick(0, 2);
        q = "{" + std::to_string(m) + "," + std::to_string(m + Pick(1, 2)) + "}";
      }
    }
    const int suffix = Pick(0, 4);
    if (suffix == 0) q += "?";
    if (suffix == 1) q += "+";
    return q;
  }

  // A group that matches in exactly one way.
  std::string OneWayGroup() {
    std::string body;
    if (Chance(30)) {
      static const char* const kChoices[] = {"a|b", "a|b|c", "-|1", "b|c"};
      body = kChoices[Pick(0, 3)];
    } else {
      const int n = Pick(1, 3);
      for (int i = 0; i < n; ++i) body += Single();
    }
    if (Chance(50)) {
      const int number = ++groups_;
      std::string g = "(" + body + ")";
      pending_close_.push_back(number);
      return g;
    }
    return "(?:" + body + ")";
  }

  std::string Item(int depth) {
    const int kind = Pick(0, depth < 3 ? 11 : 5);
    switch (kind) {
      case 0:
      case 1:
        return Single();
      case 2:
      case 3:
        return Single() + Quantifier();
      case 4: {
        static const char* const kAnchors[] = {"^", "$", "\\b", "\\B"};
        return kAnchors[Pick(0, 3)];
      }
      case 5: {
        if (closed_.empty()) return Single();
        return "(?:\\" + std::to_string(closed_[Pick(0, static_cast<int>(closed_.size()) - 1)]) + ")";
      }
      case 6: {
        std::string g = OneWayGroup();
        const std::string q = Quantifier();
        // The group's number is known once its text is; it closes here.
        for (int n : pending_close_) closed_.push_back(n);
        pending_close_.clear();
        return g + q;
      }
      case 7: {
        const int number = ++groups_;
        std::string g = "(" + Alternative(depth + 1) + ")";
        closed_.push_back(number);
        return g;
      }
      case 8:
        return "(?:" + Alternative(depth + 1) + ")";
      case 9:
        return std::string(Chance(50) ? "(?=" : "(?!") + Alternative(depth + 1) + ")";
      case 10:
        return "(?>" + Alternative(depth + 1) + ")";
      default: {
        std::string body;
        const int n = Pick(1, 3);
        for (int i = 0; i < n; ++i) body += Single();
        return std::string(Chance(50) ? "(?<=" : "(?<!") + body + ")";
      }
    }
  }

  std::mt19937_64 rng_;
  int groups_ = 0;
  std::vector<int> closed_;
  std::vector<int> pending_close_;
};

uint64_t Seed() {
  if (const char* s = std::getenv("VELDRA_REGEX_SEED")) return std::strtoull(s, nullptr, 10);
  return std::random_device()() ^ (static_cast<uint64_t>(std::random_device()()) << 32);
}

std::vector<int32_t> OurGroups(const MatchOutcome& m) {
  std::vector<int32_t> g(m.Values().begin() + 2, m.Values().end());
  return g;
}

TEST(Pcre2Random, GeneratedPatternsAgreeWithPcre2) {
  const uint64_t seed = Seed();
  std::cout << "VELDRA_REGEX_SEED=" << seed << "\n";
  SCOPED_TRACE("VELDRA_REGEX_SEED=" + std::to_string(seed));
  Generator gen(seed);
  PatternCache cache(RegExpLimits(), 8);
  MatchState state;
  int compared = 0, matched = 0, refused = 0, failures = 0;
  for (int i = 0; i < 4000 && failures < 20; ++i) {
    const std::string pattern = gen.Pattern();
    Pcre2Pattern ref(pattern, PCRE2_DOLLAR_ENDONLY | PCRE2_NO_AUTO_POSSESS);
    if (!ref.ok()) {
      ++refused;
      continue;
    }
    RegExp re;
    re.CompilePattern(pattern, 0);
    for (int k = 0; k < 25; ++k) {
      const std::string subject = gen.Subject();
      std::vector<int32_t> theirs;
      const int r = ref.Match(subject, &theirs);
      ASSERT_GE(r, 0) << "PCRE2 failed on /" << Printable(pattern) << "/";
      MatchOutcome ours;
      const SearchStatus st = re.Search(subject, 0, state, &ours);
      ASSERT_FALSE(IsLimit(st)) << SearchStatusName(st) << " on /" << Printable(pattern) << "/";
      ++compared;
      matched += r;
      const bool same = ours.Matched() == (r == 1) && (r == 0 || OurGroups(ours) == theirs);
      if (!same) {
        ++failures;
        std::string mine, ref_groups;
        for (int32_t v : ours.Values()) mine += std::to_string(v) + " ";
        for (int32_t v : theirs) ref_groups += std::to_string(v) + " ";
        ADD_FAILURE() << "/" << Printable(pattern) << "/ on \"" << Printable(subject) << "\": ours [" << mine
                      << "] PCRE2 " << r << " [" << ref_groups << "]";
      }
      EXPECT_EQ(cache.Matches(subject, pattern, nullptr), ours.Matched() ? 1 : 0)
          << "cache differs from a fresh compile on /" << Printable(pattern) << "/";
    }
  }
  std::cout << compared << " comparisons, " << matched << " matches, " << refused << " patterns refused by PCRE2\n";
  EXPECT_GT(compared, 50000);
  EXPECT_GT(matched, compared / 10);
  EXPECT_LT(refused, 400);
}

// The differences that the corpus does not show, one example each, checked
// against PCRE2: it must answer the other way. The reasons are those of
// pcre2_differences.tsv.
TEST(Pcre2Random, ListedDifferencesOutsideTheCorpus) {
  struct Difference {
    const char* pattern;
    std::string subject;
    int ours;
    const char* reason;
  };
  const Difference examples[] = {
      {"[\\x00-\\xff]", "a", 0, "signed-range"},
      {"[\\x7f-\\x80]", "\x7f", 0, "signed-range"},
      {"(?i)[a-c]", "B", 0, "case-insensitive-set"},
      {"a$", "a\n", 0, "end-of-subject"},
      {"^(a|ab)*c", "abac", 0, "greedy-retry"},
      {"^(a|ab){0,2}c", "abac", 0, "greedy-retry"},
      {"(?<n>a)(b)\\2", "aba", 1, "named-numbering"},
      {"(?m)^b", "a\rb", 1, "line-anchors-cr"},
      {"(?m)a$", "a\rb", 1, "line-anchors-cr"},
      {"a{,3}", "x", 1, "brace-repeat"},
      {"\\s", "\f", 0, "blank-class"},
      {"(a\\1)", "aa", 1, "open-back-reference"},
      {"[]a]", "a", 0, "close-bracket"},
      {"[\\1]", "\\", 1, "digit-escape"},
      {"\\0", "x", 1, "digit-escape"},
      {"()?(?(1)a|b)", "a", 0, "empty-repetition-dropped"},
  };
  std::set<std::string> reasons;
  {
    std::ifstream in(testenv::SourceDir() + "/tests/regex/pcre2_differences.tsv");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("reason\t", 0) == 0) reasons.insert(line.substr(7, line.find('\t', 7) - 7));
    }
  }
  for (const Difference& d : examples) {
    EXPECT_EQ(reasons.count(d.reason), 1u) << "undefined reason " << d.reason;
    RegExp re;
    re.CompilePattern(d.pattern, 0);
    EXPECT_EQ(re.Search(d.subject, 0).Matched() ? 1 : 0, d.ours) << d.pattern;
    Pcre2Pattern ref(d.pattern, 0);
    ASSERT_TRUE(ref.ok()) << d.pattern;
    EXPECT_EQ(ref.Match(d.subject), 1 - d.ours) << "PCRE2 agrees, so this is no difference: " << d.pattern;
  }
}

}  // namespace
