// The pattern language, construct by construct: (pattern, subject, expected
// match and groups), every case compiled with no flags and searched from 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/pcre2_support.h"
#include "regex/regexp.h"

namespace {

// One group's expected text; nullptr for a group that took no part.
struct G {
  G(const char* s) : set(s != nullptr), text(s != nullptr ? s : "") {}  // NOLINT: implicit on purpose
  G(std::string s) : set(true), text(std::move(s)) {}                     // NOLINT
  bool set;
  std::string text;
};

// `groups` empty: no match. Otherwise groups 0, 1, ..., one per group.
struct Case {
  std::string pattern;
  std::string subject;
  std::vector<G> groups;
};

const char* const kNone = nullptr;

std::string Describe(const MatchOutcome& m, const std::string& subject) {
  if (!m.Matched()) return "no match";
  std::string out;
  for (int32_t n = 0; n <= m.HighestGroup(); ++n) {
    out += n == 0 ? "" : ", ";
    if (m.TookPart(n))
      out += "\"" + Printable(subject.substr(m.Start(n), m.End(n) - m.Start(n))) + "\"";
    else
      out += "unset";
  }
  return out;
}

std::string Describe(const std::vector<G>& groups) {
  if (groups.empty()) return "no match";
  std::string out;
  for (size_t n = 0; n < groups.size(); ++n) {
    out += n == 0 ? "" : ", ";
    out += groups[n].set ? "\"" + Printable(groups[n].text) + "\"" : "unset";
  }
  return out;
}

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    RegExp re;
    re.CompilePattern(c.pattern, 0);
    const MatchOutcome m = re.Search(c.subject, 0);
    EXPECT_EQ(Describe(m, c.subject), Describe(c.groups))
        << "pattern /" << Printable(c.pattern) << "/ subject \"" << Printable(c.subject) << "\"";
  }
}

TEST(PatternTable, LiteralsAndEscapes) {
  Check({
      {"abc", "xabcx", {"abc"}},
      {"abc", "abd", {}},
      {"\\.", "a.b", {"."}},
      {"\\.", "ab", {}},
      {"\\\\", "a\\b", {"\\"}},
      {"\\-\\:\\(\\)\\[\\{\\|\\$\\^\\*", "-:()[{|$^*", {"-:()[{|$^*"}},
      {"\\y\\q", "yq", {"yq"}},  // any other escaped byte is itself
      {"\\a\\e\\f\\n\\r\\t\\v", "\x07\x1b\x0c\n\r\t\x0b", {"\x07\x1b\x0c\n\r\t\x0b"}},
      {"\\x41", "A", {"A"}},
      {"\\x4", "\x04", {"\x04"}},
      {"\\x414", "A4", {"A4"}},        // two digits at most
      {"\\x", "x", {"x"}},             // no digit: the letter
      {"\\xg", "xg", {"xg"}},
      {"\\x{41}", "A", {"A"}},
      {"\\x{1241}", "A", {"A"}},       // cut to one byte
      {"\\x{41zz}b", "Ab", {"Ab"}},    // everything up to } is consumed
      {"\\x{}", std::string(1, '\0'), {std::string(1, '\0')}},
      {"\\u0041", "A", {"A"}},
      {"\\u12345", "45", {"45"}},      // four digits at most, cut to 0x34
      {"\\u", "u", {"u"}},
      {"\\u{142}", "B", {"B"}},
      {"\\Qa.b\\E", "a.b", {"a.b"}},
      {"\\Qa.b\\E", "axb", {}},
      {"\\Q\\d(\\E", "\\d(", {"\\d("}},
      {"\\Qa+", "a+", {"a+"}},         // quoting to the end
      {"\\Labc\\E", "abc", {"abc"}},
      {"\\LAbC\\E", "abc", {"abc"}},
      {"\\LAbC\\E", "AbC", {}},
      {"\\UaBc", "ABC", {"ABC"}},
      {"\\L\\UAB\\E", "ab", {"ab"}},   // a conversion in force stays
      {"a\\Eb", "ab", {"ab"}},         // \E outside quoting is skipped
      {"a\\", "a\\", {"a\\"}},         // a final backslash is literal
      {"(?#a comment)abc", "abc", {"abc"}},
      {"a(?#x|y)b", "ab", {"ab"}},
      {"a(?#unterminated", "a", {"a"}},
      {"", "", {""}},
      {"", "abc", {""}},
  });
}

TEST(PatternTable, LiteralRunsAndStrayMeta) {
  Check({
      {"ab+", "abbb", {"abbb"}},       // the repeat takes the last byte only
      {"ab+", "abab", {"ab"}},
      {"(ab)+", "ababx", {"abab", "ab"}},
      {"*a", "*a", {"*a"}},            // no atom before: literal
      {"*a", "a", {}},
      {"a**", "aa*", {"aa*"}},         // the second * is a literal
      {"a**", "aa", {}},
      {"a***", "a**", {"a**"}},        // ... which the third repeats
      {"+?{}", "+?{}", {"{}"}},        // "+" then "?" repeats it, then "{}"
      {"a|*b", "*b", {"*b"}},
      {"(*)", "*", {"*", "*"}},
      {"]", "]", {"]"}},
      {"a}", "a}", {"a}"}},
  });
}

TEST(PatternTable, Quantifiers) {
  Check({
      {"a*", "aaa", {"aaa"}},
      {"a*", "xyz", {""}},             // an empty match at 0
      {"xa*", "xaab", {"xaa"}},
      {"a+?", "aaa", {"a"}},
      {"a+?b", "aaab", {"aaab"}},
      {"a*?b", "aaab", {"aaab"}},
      {"a??b", "ab", {"ab"}},
      {"a?", "b", {""}},
      {"a{2}", "aaa", {"aa"}},
      {"a{2,}", "aaaa", {"aaaa"}},
      {"a{2,3}", "aaaa", {"aaa"}},
      {"a{2,3}?", "aaaa", {"aa"}},
      {"a{2,1}", "aaa", {"aa"}},       // n < m is raised to m
      {"^a{1000}$", std::string(100, 'a'), {std::string(100, 'a')}},  // a{100}
      {"^a{1000}$", std::string(99, 'a'), {}},
      {"a{ 2 , 3 }", "aaaa", {"aaa"}},
      {"a{2x,y3}", "aaaa", {"aaa"}},   // other bytes are ignored
      {"a{2", "aa", {"aa"}},           // the braces run to the end
      {"xa{}y", "xy", {"xy"}},         // an empty match
      {"xa{,5}y", "xy", {"xy"}},
      {"xa{0}y", "xy", {"xy"}},
      {"xa{x}y", "xy", {"xy"}},
      {"xa{0,0}y", "xy", {"xy"}},
      {"xa{0}?y", "x?y", {"x?y"}},     // the ? after an empty repeat is literal
      {"a{2}?", "aaa", {"aa"}},        // {m}? and {m}+ are {m}
      {"a{2}+a", "aaa", {"aaa"}},
      {"a++a", "aaaa", {}},
      {"a*+b", "aab", {"aab"}},
      {"a{1,3}+a", "aaaa", {"aaaa"}},
      {"a{1,3}+a", "aaa", {}},
      {"x*", "", {""}},
      {"(a|ab)*c", "abc", {"abc", "ab"}},
      // A greedy repeat retries its last repetition, then gives one back; it
      // does not add repetitions after a retried one.
      {"^(a|ab)*c", "abac", {}},
      {"(a|ab)*?c", "abc", {"abc", "ab"}},
      {"(a|ab)++c", "abc", {}},
      // An optional repetition that matches empty is dropped.
      {"(a*)*", "b", {"", kNone}},
      {"(a*)+", "b", {"", ""}},        // the minimum part stays
      {"(a|b)*c", "abac", {"abac", "a"}},
      {"^*a", "ba", {"a"}},            // a repeated anchor
  });
}

TEST(PatternTable, Anchors) {
  Check({
      {"^abc", "abc", {"abc"}},
      {"^abc", "xabc", {}},
      {"abc$", "xabc", {"abc"}},
      {"abc$", "abc\n", {}},           // the very end only
      {"^$", "", {""}},
      {"\\Aabc", "abc", {"abc"}},
      {"abc\\Z", "abc\n", {}},
      {"a\\Z", "ba", {"a"}},
      {"(?m)^b", "a\nb", {"b"}},
      {"(?m)a$", "a\nb", {"a"}},
      {"(?m)^b", "a\rb", {"b"}},       // a line starts after a lone CR
      {"(?m)a$", "a\r\nb", {"a"}},     // and ends before a CR
      {"(?m)\\r$", "a\r\nb", {}},      // not between CR and LF
      {"(?m)^\\n", "\r\n", {}},
      {"(?m)^\\n", "\n\n", {"\n"}},
      {"\\bfoo\\b", "a foo b", {"foo"}},
      {"\\bfoo\\b", "afoob", {}},
      {"\\bfoo", "foo", {"foo"}},
      {"\\Bo\\B", "foo", {"o"}},
      {"\\Bo\\B", "fo", {}},
      {"\\Gabc", "xabc", {"abc"}},     // \G is ignored without (?g)
      {"(?g)\\Gabc", "xabc", {}},
      {"(?g)\\Gabc", "abc", {"abc"}},
  });
}

TEST(PatternTable, SetsAndClasses) {
  Check({
      {".", "\n", {}},
      {"(?s).", "\n", {"\n"}},
      {".", "\r", {"\r"}},
      {"\\d+", "a123b", {"123"}},
      {"\\D", "1a", {"a"}},
      {"\\w+", "a_1-", {"a_1"}},
      {"\\W", "ab-", {"-"}},
      {"\\s+", "x \t\r\ny", {" \t\r\n"}},
      {"\\s", "\f\v", {}},             // not FF or VT
      {"\\S", " x", {"x"}},
      {"[abc]+", "xcbay", {"cba"}},
      {"[^abc]+", "abxyc", {"xy"}},
      {"[a-c]+", "dabce", {"abc"}},
      {"[z-a]", "m", {}},              // an upside-down range is empty
      {"[a-]+", "a-a", {"a-a"}},
      {"[-a]+", "-a", {"-a"}},
      {"[\\d.]+", "x1.5y", {"1.5"}},
      {"[\\w-]+", "a-b c", {"a-b"}},
      {"[a-\\d]+", "a-1", {"a-1"}},    // no range before a class
      {"[]", "a", {}},
      {"[]", "", {}},
      {"[]a]", "]a", {}},              // [] then "a]"
      {"[^]", "\n", {"\n"}},           // any byte
      {"[\\]]", "]", {"]"}},
      {"[\\b]", "\b", {"\b"}},
      {"[\\n]", "\n", {"\n"}},
      {"[\\x41-\\x43]+", "ABCD", {"ABC"}},
      {"[a\\Gb]+", "ab", {"ab"}},      // \G in a set is skipped
      {"[\\G]", "G", {}},
      {"[a[b]c]", "ac]", {"ac]"}},     // the set is {a, [, b}; "c]" follows
      {"[a[b]c]", "[c]", {"[c]"}},
      {"[\\A]", "A", {"A"}},
      // Signed byte comparison.
      {"[\\x00-\\xff]", "a", {}},
      {"[\\x00-\\xff]", "\xff", {}},
      {"[\\x80-\\xff]", "\xe9", {"\xe9"}},
      {"[\\x80-\\xff]", "a", {}},
      {"[\\x01-\\x7f]", "a", {"a"}},
      {"[a-\\x80]", "a", {}},
      {"[^\\x00-\\xff]", "a", {"a"}},
      // Sets and classes ignore (?i); literals do not.
      {"(?i)abc", "ABC", {"ABC"}},
      {"(?i)[a-c]", "B", {}},
      {"(?i)[abc]", "b", {"b"}},
      {"(?i)\\w", "A", {"A"}},
  });
}

TEST(PatternTable, NamedClasses) {
  Check({
      {"[:alpha:]+", "ab1", {"ab"}},
      {"[[:digit:]]+", "a12", {"12"}},
      {"[[:^digit:]]+", "12ab", {"ab"}},
      {"[:^alpha:]", "a1", {"1"}},
      {"[x[:digit:]]+", "x1y", {"x1"}},
      {"[:alpha]", "a", {}},           // no closing colon: never matches
      {"[:alpha:junk]", "a", {"a"}},   // names compare on six bytes
      {"[:foo:]", "f", {}},
      {"[:^foo:]", "f", {}},
      {"[[:xdigit:]]+", "xAf9g", {"Af9"}},
      {"[:blank:]", "\t", {"\t"}},
      {"[:blank:]", "\n", {}},
      {"[:space:]", "\f", {"\f"}},
      {"[:ascii:]", "\x80", {}},
      {"[:ascii:]", "\x7f", {"\x7f"}},
      {"[:cntrl:]", "\x7f", {"\x7f"}},
      {"[:punct:]", "a!", {"!"}},
      {"[:graph:]", " ", {}},
      {"[:print:]", " ", {" "}},
      {"[:upper:]", "aB", {"B"}},
      {"[:lower:]", "Ab", {"b"}},
      {"[:alnum:]", "_", {}},
      {"[:alpha:]", "\xe9", {}},       // high bytes are in no class
  });
}

TEST(PatternTable, BackReferences) {
  Check({
      {"(a)\\1", "aa", {"aa", "a"}},
      {"(a)\\1", "ab", {}},
      {"(a)?\\1", "", {}},             // a group that took no part
      {"(a)|b\\1", "b", {}},
      {"(a)(b)\\2\\1", "abba", {"abba", "a", "b"}},
      {"ab\\0", "abab", {"abab"}},     // the text matched so far
      {"(a)\\g1", "aa", {"aa", "a"}},
      {"(a)\\k1", "aa", {"aa", "a"}},
      {"(a)\\k<1>", "aa", {"aa", "a"}},
      {"(?<n>a)\\k<n>", "aa", {"aa", "a"}},
      {"(?<n>a)\\k'n'", "aa", {"aa", "a"}},
      {"(?<n>a)\\g<n>", "aa", {"aa", "a"}},
      {"(?<n>a)\\g'n'", "aa", {"aa", "a"}},
      {"(?<n>a)\\k<N>", "aa", {"aa", "a"}},  // names ignore case
      {"a\\k<zz>", "a", {}},           // an unknown name never matches
      {"\\g", "g", {"g"}},             // neither digits nor a name: the letter
      {"\\kx", "kx", {"kx"}},
      {"(?i)(a)\\1", "aA", {"aA", "a"}},
      {"(a)\\10", "a", {}},            // group 10 does not exist
      {"(a\\1)", "aa", {"aa", "aa"}},  // inside its group: the text so far
      {"(a)(?<=\\1)", "a", {"a", "a"}},
  });
}

TEST(PatternTable, Groups) {
  Check({
      {"(?:ab)+", "abab", {"abab"}},
      {"(a)|b", "b", {"b", kNone}},
      {"(a)(b)?", "a", {"a", "a", kNone}},
      {"(?<y>a)(?<Y>b)", "ab", {"ab", "b"}},      // one number for both
      {"(?<n>a)(b)", "ab", {"ab", "b", "a"}},    // named after plain
      {"(?'n'a)(?P<m>b)", "ab", {"ab", "a", "b"}},
      {"(?<2>a)(b)", "ab", {"ab", "b", "a"}},    // a number as name
      {"(?< 3 >a)", "a", {"a", kNone, kNone, "a"}},
      {"(?<x>a)(?<y>b)(?<x>c)", "abc", {"abc", "c", "b"}},
      {"(abc", "abc", {"abc", "abc"}},            // ')' supplied
      {"abc)def", "xabcx", {"abc"}},              // the rest is ignored
      {"(", "x", {"", ""}},
      {")", "x", {""}},
      {"(a|b|)c", "c", {"c", ""}},
  });
}

TEST(PatternTable, Assertions) {
  Check({
      {"a(?=b)", "ab", {"a"}},
      {"a(?!b)", "ab", {}},
      {"a(?!b)", "ac", {"a"}},
      {"^(?!x)", "xyz", {}},
      {"^(?!x)", "yz", {""}},
      {"(?<=a)b", "ab", {"b"}},
      {"(?<=a)b", "cb", {}},
      {"(?<!a)b", "cb", {"b"}},
      {"(?<!a)b", "ab", {}},
      {"(?<=ab|c)d", "xabd", {"d"}},
      {"(?<=a+)b", "aaab", {"b"}},               // any length
      {"(?<=^a*)b", "aab", {"b"}},
      {"(?<=(a))b", "ab", {"b", "a"}},           // captures stay set
      {"(?=(a))a", "a", {"a", "a"}},
      {"(?!(a))b", "b", {"b", kNone}},
      {"(?<=\\d{3})x", "12x123x", {"x"}},
  });
}

TEST(PatternTable, AtomicGroups) {
  Check({
      {"(?>a|ab)c", "abc", {}},
      {"(a|ab)c", "abc", {"abc", "ab"}},
      {"(?>a+)b", "aab", {"aab"}},
      {"(?>a*)a", "aa", {}},
      {"(?>(a))b", "ab", {"ab", "a"}},
      {"(?>x|y|z)+w", "xyzw", {"xyzw"}},
  });
}

TEST(PatternTable, Conditionals) {
  Check({
      {"(a)?(?(1)b|c)", "ab", {"ab", "a"}},
      {"(a)?(?(1)b|c)", "c", {"c", kNone}},
      {"(a)?(?(1)b)", "c", {"", kNone}},          // no no-branch: empty
      {"(?(1)a|b)", "b", {"b"}},                  // no group 1
      {"(?(?=a)ab|cd)", "ab", {"ab"}},
      {"(?(?=a)ab|cd)", "cd", {"cd"}},
      {"(?(?!a)cd|ab)", "ab", {"ab"}},
      {"(?(?<=a)b|c)", "ab", {"b"}},
      {"(?(?<=a)b|c)", "c", {"c"}},
      {"(?<n>a)?(?(n)b|c)", "ab", {"ab", "a"}},
      {"(?<n>a)?(?(n)b|c)", "c", {"c", kNone}},
      {"(?(xy)xyz|q)", "xyz", {"xyz"}},           // not a group: a lookahead
      {"(?(xy)xyz|q)", "q", {"q"}},
      {"(?(xy)xyz|q)", "xy", {}},
      {"(?(1)a|b|c)", "c", {"c"}},                // the no-branch is "b|c"
      {"(?( 1 )a|b)(x)", "bx", {"bx", "x"}},
      {"(?(1)a|b)(x)", "bx", {"bx", "x"}},
      {"^(?(?=\\.?[0-9])\\.)5", "5", {}},     // a digit follows: the dot is needed
      {"^(?(?=\\.?[0-9])\\.)5", ".5", {".5"}},
      {"^(?(?=\\.?[0-9])\\.)$", "", {""}},
  });
}

TEST(PatternTable, Recursion) {
  Check({
      {"a(?R)?b", "aaabbb", {"aaabbb"}},
      {"a(?0)?b", "aabb", {"aabb"}},
      {"(a(?1)?b)", "aabb", {"aabb", "aabb"}},
      {"(a(?R1)?b)", "aabb", {"aabb", "aabb"}},
      {"(?<n>a(?R<n>)?b)", "aabb", {"aabb", "aabb"}},
      {"(?<n>a(?R'n')?b)", "aabb", {"aabb", "aabb"}},
      {"x(?5)y", "xy", {"xy"}},                   // unknown target: empty
      {"x(?R<zz>)y", "xy", {"xy"}},
      {"^(\\((?1)*\\))$", "(()(()))", {"(()(()))", "(()(()))"}},
      {"^(\\((?1)*\\))$", "(()", {}},
  });
}

TEST(PatternTable, Modes) {
  Check({
      {"a(?i)bc", "aBC", {"aBC"}},
      {"a(?i)bc", "ABC", {}},
      {"(a(?i)b)c", "aBc", {"aBc", "aB"}},
      {"(a(?i)b)c", "aBC", {}},                   // ends with the group
      {"(?i:a)b", "Ab", {"Ab"}},
      {"(?i:a)b", "AB", {}},
      {"(?i)a(?-i)b", "Ab", {"Ab"}},
      {"(?i)a(?-i)b", "AB", {}},
      {"(?I)abc", "ABC", {"ABC"}},                // either case
      {"(?:(?i)a|b)", "B", {"B"}},                // on to the next alternative
      {"(?x)a b", "a b", {"a b"}},                // other letters are ignored
      {"(?s-s).", "\n", {}},
      {"(?m)^b$", "a\nb\nc", {"b"}},
      {"(?ms)^b.c$", "a\nb\nc", {"b\nc"}},
  });
}

TEST(PatternTable, Outcome) {
  RegExp re;
  re.CompilePattern("(?<=(ab))c", 0);
  MatchOutcome m = re.Search("xabc", 0);
  ASSERT_TRUE(m.Matched());
  const std::vector<int32_t> expected = {1, 1, 3, 4, 1, 3};  // built backward, smaller first
  EXPECT_EQ(m.Values(), expected);

  re.CompilePattern("\\Bo\\B", 0);
  m = re.Search("foo", 0);
  ASSERT_TRUE(m.Matched());
  EXPECT_EQ(m.Start(0), 1);  // the first o, not the last

  re.CompilePattern("(a)|(b)", 0);
  m = re.Search("b", 0);
  EXPECT_EQ(m.Values(), (std::vector<int32_t>{1, 2, 0, 1, -1, -1, 0, 1}));
  EXPECT_TRUE(re.Search("", 0).Values().empty());

  // A start position; a negative one means 0.
  re.CompilePattern("a", 0);
  EXPECT_EQ(re.Search("aba", 1).Start(0), 2);
  EXPECT_EQ(re.Search("aba", -5).Start(0), 0);
  EXPECT_FALSE(re.Search("aba", 4).Matched());
  re.CompilePattern("^a", 0);
  EXPECT_TRUE(re.AnchoredAtStart());
  EXPECT_FALSE(re.Search("aa", 1).Matched());

  // No tree: no match.
  RegExp empty;
  EXPECT_FALSE(empty.HasTree());
  EXPECT_FALSE(empty.Search("abc", 0).Matched());
}

TEST(PatternTable, CompileFlags) {
  struct FlagCase {
    const char* pattern;
    int32_t flags;
    const char* subject;
    bool matches;
  };
  const FlagCase cases[] = {
      {"A.C", CaseInsensitive | DotMatchesNewline, "a\nc", true},
      {"^b", LineAnchors, "a\nb", true},
      {"\\Gb", AllowStartOfSearch, "ab", false},
      {"a b # comment\n c", FreeSpacing, "abc", true},
      {"[ ]", FreeSpacing, " ", true},             // not inside a set
      {"a\\ b", FreeSpacing, "a b", true},         // an escaped blank is a literal
  };
  for (const FlagCase& c : cases) {
    RegExp re;
    re.CompilePattern(c.pattern, c.flags);
    EXPECT_EQ(re.Search(c.subject, 0).Matched(), c.matches) << c.pattern;
  }
}

TEST(PatternTable, RecompileReplacesTheTree) {
  RegExp re;
  re.CompilePattern("(a)(b)", 0);
  EXPECT_EQ(re.HighestGroup(), 2);
  re.CompilePattern("c", 0);
  EXPECT_EQ(re.HighestGroup(), 0);
  EXPECT_FALSE(re.Search("ab", 0).Matched());
  EXPECT_TRUE(re.Search("c", 0).Matched());
}

}  // namespace
