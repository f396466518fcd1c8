// MatchKnownData against the pattern engine: for every built-in form, the
// validator and a search of the form's pattern must agree on generated
// values (near misses of each form, random bytes, the edge lengths of each
// part) and on real ones (the demo database's customers and the subjects of
// the differential corpus), and the engine must never stop at a limit on a
// value the validators decide.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "customer_rows.h"
#include "regex/known_data.h"
#include "regex/known_data_matcher.h"
#include "regex/regexp.h"
#include "support/test_env.h"

namespace {

constexpr int kGeneratedPerForm = 100000;

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// Compares both answers on values, one compiled pattern per form.
class Judge {
 public:
  explicit Judge(int32_t kind) : kind_(kind) { re_.CompilePattern(KnownDataPattern(kind), 0); }

  // Checks one value; counts the matches to show the values are not all of
  // one answer.
  void Check(const std::string& value) {
    const SearchStatus st = re_.Search(value, 0, state_, nullptr);
    const KnownDataVerdict fast = MatchKnownData(kind_, value);
    if (value.size() > kKnownDataFastBytes) {
      EXPECT_EQ(fast, KnownDataVerdict::kAskEngine);
      return;
    }
    ASSERT_FALSE(IsLimit(st)) << "kind " << kind_ << ": the engine stopped at " << SearchStatusName(st)
                              << " on \"" << Printable(value) << "\"";
    const bool engine = st == SearchStatus::kMatch;
    ASSERT_EQ(fast == KnownDataVerdict::kYes, engine)
        << "kind " << kind_ << " on \"" << Printable(value) << "\": engine says " << engine;
    ++checked;
    if (engine) ++matched;
  }

  int64_t checked = 0;
  int64_t matched = 0;

 private:
  int32_t kind_;
  RegExp re_;
  MatchState state_;
};

// Values made of the pieces of one form, mostly valid, with the lengths of
// the parts around their bounds, then often spoilt by a few edits.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(1, 100) <= percent; }
  char Pick(std::string_view set) { return set[static_cast<size_t>(Int(0, static_cast<int>(set.size()) - 1))]; }
  std::string Run(std::string_view set, int lo, int hi) {
    std::string s(static_cast<size_t>(Int(lo, hi)), ' ');
    for (char& c : s) c = Pick(set);
    return s;
  }

  std::string Value(int32_t kind) {
    std::string v = Base(kind);
    if (Chance(50)) Spoil(v);
    if (Chance(2)) v += Run("\n\r\t ", 1, 1);  // a blank after the end
    return v;
  }

 private:
  static constexpr std::string_view kDigits = "0123456789";
  static constexpr std::string_view kLetters = "abcxyzABCXYZ";
  static constexpr std::string_view kAlnum = "abzAZ019";
  static constexpr std::string_view kLabel = "abzAZ019-";
  // Bytes that each form gives a meaning to, and some it does not.
  static constexpr std::string_view kEdits = "0123456789aZz.-_@/:?#() +\t\r\n!%~\x00\x7f\x80\xff";

  std::string Digits(int lo, int hi) { return Run(kDigits, lo, hi); }

  std::string Label(int lo, int hi) {
    // Mostly well formed: alphanumeric ends.
    std::string s = Run(kLabel, lo, hi);
    if (!s.empty() && Chance(80)) s.front() = Pick(kAlnum);
    if (!s.empty() && Chance(80)) s.back() = Pick(kAlnum);
    return s;
  }
  // Label lengths around 63.
  std::string AnyLabel() { return Chance(10) ? Label(60, 66) : Label(0, 8); }

  std::string Octet() {
    switch (Int(0, 5)) {
      case 0: case 4: case 5: return std::to_string(Int(0, 255));
      case 1: return std::to_string(Int(240, 260));
      case 2: return Digits(0, 4);
      default: return std::string(static_cast<size_t>(Int(0, 2)), '0') + std::to_string(Int(0, 99));
    }
  }

  std::string Base(int32_t kind) {
    std::string v;
    switch (kind) {
      case 0:  // older URL
        v = Chance(90) ? "http://" : Run("htps:/", 5, 9);
        v += Run("abcXYZ019-.", 0, 12);
        v += Chance(85) ? "." : "";
        v += Run(kLetters, 0, 5);
        if (Chance(40)) v += "/" + Run("abc/.?=&%\t \x01\x80", 0, 12);
        break;
      case 1: {  // older e-mail
        v = Run("abcXYZ019_.", 0, 10);
        v += Chance(90) ? "@" : "";
        const int labels = Int(0, 3);
        for (int i = 0; i < labels; ++i) v += Run("abcXYZ019_-", 0, 6) + (Chance(90) ? "." : "");
        v += Run(kLetters, 0, 5);
        break;
      }
      case 2: {  // IP address
        const int parts = Chance(80) ? 4 : Int(3, 5);
        for (int i = 0; i < parts; ++i) v += (i ? (Chance(95) ? "." : Run(".. a", 0, 2)) : "") + Octet();
        if (Chance(5)) v += ".";
        break;
      }
      case 3:
      case 4: {  // phones
        // Each part mostly of its own length.
        const auto part = [&](int n) { return Chance(90) ? Digits(n, n) : Digits(n - 1, n + 1); };
        if (kind == 4) v = std::string(Chance(90) ? "+" : "") + part(1) + (Chance(90) ? " " : "");
        v += Chance(95) ? "(" : "";
        v += part(3);
        v += Chance(95) ? ")" : "";
        v += Run(" ", 0, Chance(90) ? 1 : 2) + part(3) + (Chance(90) ? Run("- ", 1, 1) : Run("- .", 0, 2)) + part(4);
        break;
      }
      case 5:  // US ZIP
        v = Digits(4, 6);
        if (Chance(50)) v += Run("- ", 0, 2) + Digits(3, 5);
        break;
      case 6:  // Canadian ZIP
        if (Chance(70)) {
          v = Run(kLetters, 1, 1) + Digits(1, 1) + Run(kLetters, 1, 1) + Run(" \t\r\n-", 0, 1) + Digits(1, 1) +
              Run(kLetters, 1, 1) + Digits(1, 1);
        } else {
          v = Run(kLetters, 0, 2) + Digits(0, 2) + Run(kLetters, 0, 2) + Run(" \t\r\n-", 0, 2) + Digits(0, 2) +
              Run(kLetters, 0, 2) + Digits(0, 2);
        }
        break;
      case 7: {  // current e-mail
        v = Run("abZ09.!#$%&'*+/=?^_`{|}~-", 0, 10);
        v += Chance(92) ? "@" : "";
        const int labels = Int(1, 4);
        for (int i = 0; i < labels; ++i) v += (i ? (Chance(95) ? "." : "") : "") + AnyLabel();
        break;
      }
      case 8: {  // current URL
        static const char* const kSchemes[] = {"http://", "https://", "HTTP://", "HtTpS://", "htp://", "https:/",
                                               "httpss://", "ftp://"};
        v = kSchemes[Chance(85) ? Int(0, 3) : Int(0, 7)];
        if (Chance(25)) {
          const int parts = Int(3, 5);
          for (int i = 0; i < parts; ++i) v += (i ? "." : "") + Digits(0, 4);
        } else {
          const int labels = Int(1, 4);
          for (int i = 0; i < labels; ++i) v += (i ? (Chance(95) ? "." : "") : "") + AnyLabel();
          if (Chance(50)) v += "." + Run(kLetters, 1, 1) + Label(0, 6);  // a lettered top-level domain
        }
        if (Chance(30)) v += ":" + Digits(0, 7);
        if (Chance(40)) v += Run("/?#", 1, 1) + Run("abc/.?#=&%:\t \x01\x80", 0, 12);
        break;
      }
      default:
        break;
    }
    return v;
  }

  void Spoil(std::string& v) {
    const int edits = Int(1, 3);
    for (int e = 0; e < edits; ++e) {
      const size_t at = v.empty() ? 0 : static_cast<size_t>(Int(0, static_cast<int>(v.size())));
      const char c = Chance(90) ? Pick(kEdits) : static_cast<char>(Int(0, 255));
      switch (Int(0, 2)) {
        case 0: v.insert(at, 1, c); break;
        case 1: if (at < v.size()) v.erase(at, 1); break;
        default: if (at < v.size()) v[at] = c; break;
      }
    }
  }

  std::mt19937 rng_;
};

// Values every form sees: empty, blanks, bytes around the parts' bounds,
// the longest value the validators decide and one byte more.
std::vector<std::string> EdgeValues(int32_t kind) {
  std::vector<std::string> v = {"", " ", "\n", std::string(1, '\0'), "\xff", "a", "1", ".", "@", "/",
                                "0.0.0.0", "255.255.255.255", "256.1.1.1", "1.2.3", "1.2.3.4.", "01.002.3.4",
                                "(123) 456-7890", "(123)456 7890", "(123)  456-7890", "+1 (123) 456-7890",
                                "+0 (123) 456-7890", "+12 (123) 456-7890", "12345", "12345-6789", "12345-678",
                                "A1B 2C3", "a1b2c3", "A1B\t2C3", "A1B-2C3", "a@b.cc", "a@b.c", "a@b.c.d.ee",
                                "a.b@c-d.e_f.com", "a@-b.com", "a@b-.com", "a@b", "@b.com", "a@@b.com",
                                "http://a.bc", "http://a.bcd/", "http://a.bcde", "http://.bc", "http://a.bc/x y",
                                "https://a.b", "https://example.com:8080/x?y#z", "https://1.2.3.4:65535",
                                "https://1.2.3.4:123456", "https://a.b.c.", "https://a.1b", "https://a.b1",
                                "http://localhost", "HTTPS://EXAMPLE.ORG#", "https://a.b:", "https://a.b:/x"};
  const std::string label63(63, 'a'), label64(64, 'a');
  v.push_back("x@" + label63 + ".com");
  v.push_back("x@" + label64 + ".com");
  v.push_back("https://" + label63 + "." + label63);
  v.push_back("https://" + label63 + "." + label64);
  v.push_back("https://a." + std::string(62, '-') + "a");
  // Long values: the local part, a path, a host of many labels, up to and
  // past the validators' bound.
  const size_t n = kKnownDataFastBytes;
  v.push_back(std::string(n - 6, 'a') + "@b.com");
  v.push_back(std::string(n - 5, 'a') + "@b.com");
  v.push_back("http://a.bc/" + std::string(n - 12, 'x'));
  v.push_back("https://a.bc/" + std::string(n - 12, 'x'));
  std::string many = "x@";
  while (many.size() + 2 <= n) many += "a.";
  many.resize(n - 1);
  v.push_back(many + "a");
  v.push_back(many + "-");
  std::string hyphens = "https://";
  while (hyphens.size() + 64 <= n) hyphens += "a" + std::string(61, '-') + "a.";
  v.push_back(hyphens + "com");
  v.push_back(hyphens + "-com");
  v.push_back(std::string(n, '1'));
  v.push_back(std::string(n + 1, '1'));
  (void)kind;
  return v;
}

std::vector<std::string> CorpusSubjects() {
  std::set<std::string> unique;
  std::ifstream in(testenv::SourceDir() + "/../shared/regex-corpus/corpus.tsv", std::ios::binary);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string pattern, subject;
    std::getline(fields, pattern, '\t');
    std::getline(fields, subject, '\t');
    std::string bytes;
    for (size_t i = 0; i + 1 < subject.size(); i += 2) bytes += static_cast<char>(std::stoi(subject.substr(i, 2), nullptr, 16));
    unique.insert(bytes);
  }
  return {unique.begin(), unique.end()};
}

TEST(KnownDataMatcher, AgreesWithTheEngineOnGeneratedValues) {
  for (int32_t kind = 0; kind < kKnownDataKinds; ++kind) {
    Judge judge(kind);
    for (const std::string& v : EdgeValues(kind)) judge.Check(v);
    Generator gen(20270104u + static_cast<uint32_t>(kind));
    for (int i = 0; i < kGeneratedPerForm && !testing::Test::HasFatalFailure(); ++i) judge.Check(gen.Value(kind));
    if (testing::Test::HasFatalFailure()) return;
    // Both answers are well represented.
    EXPECT_GT(judge.matched, judge.checked / 20) << "kind " << kind;
    EXPECT_LT(judge.matched, judge.checked - judge.checked / 20) << "kind " << kind;
    std::printf("kind %d: %lld of %lld values match\n", kind, static_cast<long long>(judge.matched),
                static_cast<long long>(judge.checked));
  }
}

TEST(KnownDataMatcher, AgreesWithTheEngineOnRealValues) {
  std::vector<std::string> values = CorpusSubjects();
  ASSERT_GT(values.size(), 500u) << "the differential corpus is missing or incomplete";
  // The demo database's customers: e-mail addresses, phones, ZIP codes,
  // web sites and IP addresses, wrong ones included.
  Rng rng(42);
  for (int64_t id = 1; id <= 20000; ++id) {
    CustomerInfo info;
    for (const Cell& cell : CustomerRow(rng, id, info))
      if (cell.kind == Cell::kText) values.push_back(cell.text);
  }
  for (int32_t kind = 0; kind < kKnownDataKinds; ++kind) {
    Judge judge(kind);
    for (const std::string& v : values) {
      judge.Check(v);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(KnownDataMatcher, LongValuesAndOtherKindsGoElsewhere) {
  EXPECT_EQ(MatchKnownData(5, std::string(kKnownDataFastBytes + 1, '1')), KnownDataVerdict::kAskEngine);
  EXPECT_EQ(MatchKnownData(-1, "12345"), KnownDataVerdict::kNo);
  EXPECT_EQ(MatchKnownData(kKnownDataKinds, "12345"), KnownDataVerdict::kNo);
}

}  // namespace
