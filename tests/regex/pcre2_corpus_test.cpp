// The engine against PCRE2's answers on the shared differential corpus
// (regex-corpus/corpus.tsv in the shared folder beside the source tree).
// Every disagreement must be listed, with its reason, in
// pcre2_differences.tsv; for the reasons that a small change to PCRE2's side
// explains, that change must make PCRE2 agree with us.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "regex/pattern_cache.h"
#include "regex/pcre2_support.h"
#include "regex/regexp.h"
#include "support/test_env.h"

namespace {

// Both strings hold raw bytes, decoded from the hex columns by LoadCorpus, so NUL, tab or line
// feed can occur in them. The pcre2 field is compared directly with the 1 or 0 that Ours returns.
struct CorpusRow {
  std::string pattern;
  std::string subject;
  int pcre2 = 0;
  std::string tags;
};

// One listed case: the answer our engine is expected to give, and why. The seen flag starts false
// and is set when the corpus run still finds the disagreement, which is how stale entries are
// caught.
struct KnownDifference {
  int ours = 0;
  std::string reason;
  bool seen = false;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) out.push_back(field);
  // getline yields nothing after a final tab, so "a\t" would give one field; this adds the empty
  // second one and keeps column counts right.
  if (!line.empty() && line.back() == '\t') out.emplace_back();
  return out;
}

std::string CorpusPath() { return testenv::SourceDir() + "/../shared/regex-corpus/corpus.tsv"; }

std::vector<CorpusRow> LoadCorpus() {
  std::vector<CorpusRow> rows;
  std::ifstream in(CorpusPath(), std::ios::binary);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 3) continue;
    // Tags are optional, so a three-column row gets an empty string. A third column that is not a
    // number makes stoi throw.
    rows.push_back(CorpusRow{FromHex(f[0]), FromHex(f[1]), std::stoi(f[2]), f.size() > 3 ? f[3] : ""});
  }
  return rows;
}

class Differences {
 public:
  Differences() {
    std::ifstream in(testenv::SourceDir() + "/tests/regex/pcre2_differences.tsv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string> f = SplitTabs(line);
      // Reason rows are told apart by their first field, which cannot clash with a case row
      // because the word is not hex. Case rows need four fields, and a later duplicate replaces an
      // earlier one.
      if (f.size() >= 3 && f[0] == "reason") {
        reasons[f[1]] = f[2];
      } else if (f.size() >= 4) {
        cases[{FromHex(f[0]), FromHex(f[1])}] = KnownDifference{std::stoi(f[2]), f[3]};
      }
    }
  }
  std::map<std::string, std::string> reasons;
  std::map<std::pair<std::string, std::string>, KnownDifference> cases;
};

// Compiles afresh on each call, so no state carries over between rows. Any status other than
// kMatch becomes 0, a hit limit included; callers that must tell that from a real non-match pass
// status.
int Ours(const std::string& pattern, const std::string& subject, SearchStatus* status = nullptr) {
  RegExp re;
  re.CompilePattern(pattern, 0);
  MatchState state;
  const SearchStatus st = re.Search(subject, 0, state, nullptr);
  if (status != nullptr) *status = st;
  return st == SearchStatus::kMatch ? 1 : 0;
}

std::string Where(const std::string& pattern, const std::string& subject, const std::string& tags) {
  return "/" + Printable(pattern) + "/ on \"" + Printable(subject) + "\" [" + tags + "]";
}

// The search resumes after the inserted text, so a replacement that contains the searched string
// is not replaced again. The searched string must not be empty, since that would be found at every
// position and the loop would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

class Pcre2CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(CorpusPath()))
        << "The differential corpus is missing: " << CorpusPath()
        << "\nIt lives in the shared folder beside the source tree (shared/regex-corpus/corpus.tsv).";
    rows_ = LoadCorpus();
    ASSERT_GT(rows_.size(), 1000u) << "the corpus at " << CorpusPath() << " is incomplete";
  }
  std::vector<CorpusRow> rows_;
};

TEST_F(Pcre2CorpusTest, AgreesWithPcre2ExceptTheListedDifferences) {
  Differences known;
  ASSERT_FALSE(known.reasons.empty()) << "pcre2_differences.tsv is missing or empty";
  int disagreements = 0;
  for (const CorpusRow& row : rows_) {
    SearchStatus status = SearchStatus::kNoMatch;
    const int ours = Ours(row.pattern, row.subject, &status);
    EXPECT_FALSE(IsLimit(status)) << SearchStatusName(status) << " on " << Where(row.pattern, row.subject, row.tags);
    // Agreeing rows leave before the lookup, so a listed case that now agrees stays unseen and
    // fails in the loop over known.cases below.
    if (ours == row.pcre2) continue;
    ++disagreements;
    auto it = known.cases.find({row.pattern, row.subject});
    if (it == known.cases.end()) {
      ADD_FAILURE() << "unlisted disagreement: we say " << ours << ", PCRE2 says " << row.pcre2 << ": "
                    << Where(row.pattern, row.subject, row.tags);
      continue;
    }
    it->second.seen = true;
    EXPECT_EQ(it->second.ours, ours) << Where(row.pattern, row.subject, row.tags);
  }
  for (const auto& [key, diff] : known.cases) {
    EXPECT_TRUE(diff.seen) << "listed, but no longer a disagreement (or not in the corpus): "
                           << Where(key.first, key.second, diff.reason);
    EXPECT_EQ(known.reasons.count(diff.reason), 1u) << "undefined reason " << diff.reason;
  }
  // Every reason has its text.
  for (const auto& [key, text] : known.reasons) EXPECT_FALSE(text.empty()) << key;
  EXPECT_GT(disagreements, 0);
}

// Where a reason names one rule that PCRE2 can be told, telling it must turn
// PCRE2's answer into ours: the listed rows really differ for that reason.
TEST_F(Pcre2CorpusTest, AdjustedPcre2AgreesOnExplainedRows) {
  // Our engine is not run here: the adjusted PCRE2 is held against the answer recorded in the
  // list, which the test above checks against the engine.
  Differences known;
  struct Adjustment {
    const char* reason;
    uint32_t options;
    std::vector<std::pair<std::string, std::string>> rewrites;
  };
  // PCRE2_DOLLAR_ENDONLY changes only $, so \Z has to be rewritten to \z as well. The blank set
  // leaves out VT and FF, which PCRE2's \s matches: a\s becomes a[ \t\r\n].
  const Adjustment adjustments[] = {
      {"end-of-subject", PCRE2_DOLLAR_ENDONLY, {{"\\Z", "\\z"}}},
      {"blank-class", 0, {{"\\s", "[ \\t\\r\\n]"}}},
      {"start-of-search", 0, {{"\\G", ""}}},
      {"exact-repeat-suffix", 0, {{"{1}+", "{1}"}}},
  };
  int checked = 0;
  for (const Adjustment& adj : adjustments) {
    for (const auto& [key, diff] : known.cases) {
      if (diff.reason != adj.reason) continue;
      std::string pattern = key.first;
      for (const auto& [from, to] : adj.rewrites) pattern = Replace(pattern, from, to);
      Pcre2Pattern p(pattern, adj.options);
      ASSERT_TRUE(p.ok()) << Printable(pattern);
      EXPECT_EQ(p.Match(key.second), diff.ours) << adj.reason << ": " << Where(key.first, key.second, "");
      ++checked;
    }
  }
  // Guards against an empty pass: if the reason names here and in the list drifted apart, the
  // loops would compare nothing.
  EXPECT_GT(checked, 5);
}

// The cache gives what a fresh compile gives, over the whole corpus, with
// the patterns interleaved so that entries are evicted and compiled again.
TEST_F(Pcre2CorpusTest, CachedPatternsAnswerAsFreshCompiles) {
  PatternCache cache(RegExpLimits(), 16);
  for (int pass = 0; pass < 2; ++pass) {
    for (const CorpusRow& row : rows_) {
      // Matches takes the subject first, Ours the pattern first; both are strings, so a swap would
      // still compile.
      EXPECT_EQ(cache.Matches(row.subject, row.pattern, nullptr), Ours(row.pattern, row.subject))
          << Where(row.pattern, row.subject, row.tags);
    }
  }
  EXPECT_LE(cache.Size(), 16u);
}

// A pattern compiled by its user (as a rule's plan keeps it) and tested
// through a cache's scratch space answers as the cache does with the text,
// with the same status, and fills a template alike; the scratch space is
// shared with patterns looked up in between.
TEST_F(Pcre2CorpusTest, CompiledPatternsAnswerAsTheCache) {
  PatternCache cache, reference;
  std::map<std::string, CompiledPattern> compiled;
  for (const CorpusRow& row : rows_) {
    CompiledPattern& p = compiled[row.pattern];
    if (!p.Ready()) p.Compile(row.pattern, RegExpLimits());
    std::string with_compiled = "<\\1|\\2>", with_text = with_compiled;
    SearchStatus st_compiled = SearchStatus::kMatch, st_text = SearchStatus::kMatch;
    const int32_t a = cache.Matches(row.subject, p, &with_compiled, &st_compiled);
    cache.Matches(row.subject, "x|y", nullptr);  // another pattern uses the scratch space
    const int32_t b = reference.Matches(row.subject, row.pattern, &with_text, &st_text);
    EXPECT_EQ(a, b) << Where(row.pattern, row.subject, row.tags);
    EXPECT_EQ(st_compiled, st_text) << Where(row.pattern, row.subject, row.tags);
    EXPECT_EQ(with_compiled, with_text) << Where(row.pattern, row.subject, row.tags);
  }
}

}  // namespace
