/*
 * Checks where FormulaTokens splits a formula. Reset gives it the text, then Next returns one
 * token after another and an empty one at the end. A table fixes the boundaries; the other tests
 * cover stepping back by one token and tokens beyond the length limit.
 */
#include "values/formula_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty token can only mean the end, because even a newline or a zero byte comes out as a token
// of one character.
std::vector<std::string> Tokens(std::string_view formula) {
  FormulaTokens tokens;
  tokens.Reset(formula);
  std::vector<std::string> out;
  for (std::string_view t = tokens.Next(); !t.empty(); t = tokens.Next()) out.emplace_back(t);
  return out;
}

// A number takes one point and one exponent and cannot start with the point, so 1.2.3 gives "1.2",
// "." and "3". Doubled && and || come out as one sign, so &&& gives two tokens. A doubled
// apostrophe is no escape: it ends one text and starts the next.
TEST(FormulaTokensTest, Table) {
  using List = std::vector<std::string>;
  const struct {
    std::string formula;
    List tokens;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"1+2", {"1", "+", "2"}},
      {"  \t12.5e-3x", {"12.5e-3", "x"}},
      {"1.2.3", {"1.2", ".", "3"}},
      {"1e5e", {"1e5", "e"}},
      {"1E+5-2", {"1E+5", "-", "2"}},
      {"1-e", {"1", "-", "e"}},
      {"1.e5.", {"1.e5", "."}},
      {".5", {".", "5"}},
      {"@'a b'+1", {"@'a b'", "+", "1"}},
      {"@'abc", {"@'abc"}},
      {"@'", {"@'"}},
      {"@x", {"@", "x"}},
      {"@", {"@"}},
      {"@@'n'+1", {"@@'n'", "+", "1"}},
      {"@@n'", {"@@n'"}},
      {"@@", {"@@"}},
      {"$$(a(b)c)d", {"$$(a(b)c)", "d"}},
      {"$x", {"$x"}},
      {"$)(", {"$)("}},
      {"'it''s'", {"'it'", "'s'"}},
      {"'open", {"'open"}},
      {"'a b'", {"'a b'"}},
      {"<=>=!===!<>", {"<=", ">=", "!=", "==", "!", "<", ">"}},
      {"&&||&|&&&", {"&", "|", "&", "|", "&", "&"}},
      {"a\nb", {"a", "\n", "b"}},
      {std::string("1\0" "2", 3), {"1", std::string(1, '\0'), "2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.formula), c.tokens) << "formula '" << c.formula << "'";
}

TEST(FormulaTokensTest, PushBackReturnsTheSameToken) {
  FormulaTokens tokens;
  tokens.Reset("1 + 2");
  EXPECT_EQ(tokens.Next(), "1");
  EXPECT_EQ(tokens.Next(), "+");
  tokens.PushBack();
  EXPECT_EQ(tokens.Next(), "+");
  EXPECT_EQ(tokens.Next(), "2");
  EXPECT_EQ(tokens.Next(), "");
  // Asking again after the end is allowed and stays empty.
  EXPECT_EQ(tokens.Next(), "");
}

TEST(FormulaTokensTest, LongTokensAreCutAndSkippedWhole) {
  constexpr size_t kMax = FormulaTokens::kMaxTokenLength;
  const struct {
    std::string token;  // followed by "+1" in the formula
  } cases[] = {
      {std::string(1 << 20, '7')},
      {"'" + std::string(1 << 20, 'x') + "'"},
      {"@'" + std::string(1 << 20, 'n') + "'"},
      {"$(" + std::string(1 << 20, '(') + std::string(1 << 20, ')') + ")"},
  };
  for (const auto& c : cases) {
    FormulaTokens tokens;
    const std::string formula = c.token + "+1";
    tokens.Reset(formula);
    EXPECT_EQ(tokens.Next(), std::string_view(c.token).substr(0, kMax));
    EXPECT_TRUE(tokens.Cut());
    // Position counts the whole token and not the part that was kept, so the next token is the "+"
    // and not the cut-off rest.
    EXPECT_EQ(tokens.Position(), c.token.size());
    EXPECT_EQ(tokens.Next(), "+");
    // Cut speaks of the latest token alone and falls back to false with the next short one.
    EXPECT_FALSE(tokens.Cut());
    EXPECT_EQ(tokens.Next(), "1");
  }
  // Exactly at the limit nothing is cut.
  FormulaTokens tokens;
  // The two apostrophes count towards the limit, so this token is exactly kMax long.
  const std::string exact = "'" + std::string(kMax - 2, 'x') + "'";
  tokens.Reset(exact);
  EXPECT_EQ(tokens.Next(), exact);
  EXPECT_FALSE(tokens.Cut());
}

}  // namespace
