#include "values/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A row as the engine keeps it: names and types per table, texts and NULL
// flags per row, all in the caller's own lists.
struct Row {
  std::vector<std::string> names;
  std::vector<int32_t> types;
  std::vector<std::string> values;
  std::vector<int32_t> nulls;
  RowView view{&names, &types, &values, &nulls};

  void Add(std::string name, int32_t type, std::string value, int32_t null = 0) {
    names.push_back(std::move(name));
    types.push_back(type);
    values.push_back(std::move(value));
    nulls.push_back(null);
  }
};

class ExpressionTest : public ::testing::Test {
 protected:
  ExpressionTest() {
    row_.Add("QTY", 4, "7");
    row_.Add("PRICE", 8, "2.5");
    row_.Add("NAME", 12, "Jones");
    row_.Add("CODE", 12, "'X'");
    row_.Add("Hired", kSqlTypeDate, "28.02.2007");
    row_.Add("Left", kSqlTypeTimestamp, "31.01.2008 10:00:00");
    row_.Add("EMPTY", 12, "99", 1);  // NULL: the stale text must not show
    row_.Add("a b", 12, "5");
    row_.Add("'q", 12, "6");  // reached by @@'q'
    row_.Add("QTY", 4, "1000");  // a second column of the same name is never reached
    evaluator_.Attach("DD.MM.YYYY", &row_.view);
  }

  Row row_;
  Expression evaluator_;
};

TEST_F(ExpressionTest, Results) {
  const struct {
    std::string formula;
    std::string result;
    int32_t error;
  } cases[] = {
      {"2 + 3 * 4", "14", 0},
      {"2 * 3 + 4", "10", 0},
      {"10 / 4", "2", 0},
      {"10.0 / 4", "2.5", 0},
      {"1 < 2 + 3", "4", 0},  // one precedence: (1 < 2) + 3
      {"(1 < 2) & (3 < 4)", "1", 0},
      {"1 < 2 & 3 < 4", "1", 0},
      {"2 - 3 - 4", "-5", 0},  // left to right
      {"8 / 2 / 2", "2", 0},
      {"1 = 1 = 1", "1", 0},
      {"3 ! 4", "1", 0},  // "!" alone is not equal
      {"3 != 3", "0", 0},
      {"3 == 3", "1", 0},
      {"2 >= 3 <= 0", "1", 0},
      {"1 && 0 || 1", "1", 0},
      {"'abc' = 'abc'", "1", 0},
      {"'abc'", "abc", 0},
      {"'abc' < 'abd'", "1", 0},
      {"-5 + 2", "-3", 0},
      {"- 5", "-5", 0},
      {"+5", "5", 0},
      {"-(5)", "(", 0},      // the minus takes the next token alone
      {"-@'QTY'", "@'QTY'", 0},
      {"-", "0", 0},
      {"1 2", "1", 0},       // the rest is ignored
      {"(1))", "1", 0},
      {"", "0", 0},
      {"   ", "0", 0},
      {"1 +", "1", 0},       // a missing operand pops as 0... 0 + 1
      {"2 -", "-2", 0},      // 0 - 2
      {"2147483647 + 1", "-2147483648", 0},
      {"(-2147483647 - 1) / -1", "-2147483648", 0},
      {"99999999999999999999", "2147483647", 0},
      {"1e999 + 1", "inf", 0},
      {"@'QTY' * 2", "14", 0},
      {"@'PRICE' * @'QTY'", "17.5", 0},
      {"@'NAME'", "0", 0},   // Jones holds an e: Real 0
      {"@'CODE'", "X", 0},   // a column text in apostrophes reads as quoted text
      {"@'NOPE' + 1", "1", 0},
      {"@'qty'", "0", 0},    // names compare with case
      {"@'EMPTY' + 1", "1", 0},
      {"@'a b' + 1", "6", 0},
      {"@@'q' + 1", "7", 0},
      {"@'Hired' + 1", "01.03.2007", 0},
      {"@'Hired' - @'Hired'", "0", 0},
      {"@'Hired' - 59", "31.12.2006", 0},
      {"1 + @'Hired'", "01.03.2007", 0},
      {"@'Left' > @'Hired'", "1", 0},
      {"@'Left' - @'Hired'", "338", 0},  // 365 + trunc(30.5 * -1) + 3
      {"(1", "1", 80},
      {"(1 2) + 5", "1", 80},  // the 2 is consumed in place of the ")", which ends it
      {"((((", "0", 80},
      {")", "0", 81},
      {")))", "0", 81},
      {"@", "0", 81},
      {"@ + 1", "1", 81},
      {"*", "0", 81},
      {"1 + $$(x)", "1", 81},
      {"abc", "0", 81},
      {"!5", "0", 81},
      // The ")" is no value (81) and is consumed, so the "(" stays open (80,
      // the last error); 2 * (nothing) pops 1 * 2.
      {"1 + (2 * )", "2", 80},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evaluator_.Evaluate(c.formula), c.result) << "formula '" << c.formula << "'";
    EXPECT_EQ(evaluator_.ErrorCode(), c.error) << "formula '" << c.formula << "'";
  }
}

TEST_F(ExpressionTest, ErrorTexts) {
  evaluator_.Evaluate("(1");
  EXPECT_EQ(evaluator_.ErrorText(), "Expression: factor error: expect ')'");
  evaluator_.Evaluate("1 + $$(x)");
  EXPECT_EQ(evaluator_.ErrorText(), "Expression: Factor error: expect value instead of '$$(x)'");
  evaluator_.Evaluate("1 + 1");
  EXPECT_EQ(evaluator_.ErrorCode(), 0);
  EXPECT_EQ(evaluator_.ErrorText(), "");
}

TEST_F(ExpressionTest, FollowsTheRowBuffers) {
  // The engine refills its buffers for each row; the attached evaluator
  // sees every row without being attached again.
  const std::string formula = "@'QTY' * 2 + @'PRICE'";
  EXPECT_EQ(evaluator_.Evaluate(formula), "16.5");
  row_.values[0] = "10";
  row_.values[1] = "0.5";
  EXPECT_EQ(evaluator_.Evaluate(formula), "20.5");
  row_.nulls[0] = 1;
  EXPECT_EQ(evaluator_.Evaluate(formula), "0.5");
  // A new table: other columns, same lists.
  row_.names = {"X"};
  row_.types = {4};
  row_.values = {"3"};
  row_.nulls = {0};
  EXPECT_EQ(evaluator_.Evaluate("@'X' + @'QTY'"), "3");
}

TEST(ExpressionNoRowTest, WithoutRowAndDateFormat) {
  Expression evaluator;
  EXPECT_EQ(evaluator.Evaluate("@'A' + 2"), "2");
  std::vector<std::string> names = {"D", "T"};
  std::vector<int32_t> types = {kSqlTypeDate, kSqlTypeTimestamp};
  std::vector<std::string> values = {"28.02.2007"};  // shorter than the names
  const RowView row(&names, &types, &values, nullptr);
  evaluator.Attach("", &row);  // no date format: date columns read as literals
  EXPECT_EQ(evaluator.Evaluate("@'D'"), "28.02");
  EXPECT_EQ(evaluator.Evaluate("@'T' + 1"), "1");
  evaluator.Attach("HH:MM:SS", &row);  // a time mask for a date column makes a Time
  values[0] = "23:59:59";
  EXPECT_EQ(evaluator.Evaluate("@'D' + 1"), "00:00:00");
}

TEST_F(ExpressionTest, NestingIsBounded) {
  const int limit = Expression::kMaxNesting;
  const auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '(') + "1" + std::string(static_cast<size_t>(depth), ')');
  };
  EXPECT_EQ(evaluator_.Evaluate(nested(limit)), "1");
  EXPECT_EQ(evaluator_.ErrorCode(), 0);
  for (int depth : {limit + 1, 10000, 1 << 20}) {
    EXPECT_EQ(evaluator_.Evaluate(nested(depth)), "0") << depth;
    const int32_t code = evaluator_.ErrorCode();
    EXPECT_TRUE(code == 80 || code == 81) << depth << " gave " << code;
  }
  EXPECT_EQ(evaluator_.Evaluate(std::string(10000, '(')), "0");
  EXPECT_EQ(evaluator_.Evaluate(std::string(10000, ')')), "0");
  // Deep right operands fill the stack as far as the nesting allows.
  std::string chain;
  for (int i = 0; i < limit; ++i) chain += "1+(";
  chain += "1" + std::string(static_cast<size_t>(limit), ')');
  EXPECT_EQ(evaluator_.Evaluate(chain), std::to_string(limit + 1));
}

TEST_F(ExpressionTest, HostileTokens) {
  const std::string mb(1 << 20, 'x');
  // A quoted text keeps 127 characters after its apostrophe, and ParseText
  // drops the last of them.
  EXPECT_EQ(evaluator_.Evaluate("'" + mb + "'"), std::string(126, 'x'));
  EXPECT_EQ(evaluator_.Evaluate("'" + mb), std::string(126, 'x'));
  EXPECT_EQ(evaluator_.Evaluate(std::string(1 << 20, '9') + " + 1"), "-2147483648");
  EXPECT_EQ(evaluator_.Evaluate("1 + @'" + mb + "'"), "1");
  EXPECT_EQ(evaluator_.Evaluate("1 + @@" + mb), "1");
  EXPECT_EQ(evaluator_.Evaluate("1 + $" + std::string(1 << 20, '(')), "1");
  EXPECT_EQ(evaluator_.ErrorCode(), 81);
  EXPECT_EQ(evaluator_.ErrorText().size(), std::string("Expression: Factor error: expect value instead of ''").size() +
                                               FormulaTokens::kMaxTokenLength);
  EXPECT_EQ(evaluator_.Evaluate(std::string("1\0+2", 4)), "1");
  EXPECT_EQ(evaluator_.Evaluate(std::string(1 << 20, '-')), "0");
  EXPECT_EQ(evaluator_.Evaluate(std::string(1 << 20, '@')), "0");
}

TEST_F(ExpressionTest, CutColumnReferencesNameNoColumn) {
  // The longest name that fits the token limit still matches; a longer one
  // is cut and matches nothing, not even a column named by its first part.
  const size_t fits = FormulaTokens::kMaxTokenLength - 3;
  row_.Add(std::string(fits, 'n'), 4, "5");
  EXPECT_EQ(evaluator_.Evaluate("@'" + std::string(fits, 'n') + "' + 1"), "6");
  row_.Add(std::string(fits, 'm'), 4, "5");
  EXPECT_EQ(evaluator_.Evaluate("@'" + std::string(fits + 10, 'm') + "' + 1"), "1");
}

}  // namespace
