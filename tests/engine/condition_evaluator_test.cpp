// The condition evaluator on a row of the test's own, with no run around
// it: NULLs under NullIsNull written into the owner's row, column references
// and formulas, the type of a SQLite column without a declared type, a
// rule's memo kept from row to row, undecided searches, and the failures it
// tells its host once per rule.

#include "engine/condition_evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/sql_types.h"
#include "engine_fixture.h"
#include "project/rule.h"
#include "support/scripted_ui.h"

namespace {

using enginetest::MakeRule;

struct Failure {
  std::string column;
  int32_t number;
  RuleFailureCause cause;
  std::string reason;
};

// A row of three columns: id integer, s text, u (no declared type).
struct Fixture {
  explicit Fixture(RegExpLimits limits = RegExpLimits()) {
    for (const auto& [name, type, typeName] :
         {std::tuple{"id", sqltype::kInteger, "INTEGER"}, std::tuple{"s", sqltype::kVarchar, "TEXT"},
          std::tuple{"u", sqltype::kLongVarBinary, ""}}) {
      FLD_DESC& d = columns.emplace_back(nullptr, "", name);
      d.sqlType = type;
      d.typeName = typeName;
    }
    ConditionHost host;
    host.ui = &ui;
    host.patternLimits = limits;
    host.recordFailure = [this](const Rule& rule, int32_t number, RuleFailureCause cause,
                                const std::string& reason) {
      failures.push_back({rule.column, number, cause, reason});
    };
    ConditionRow row;
    row.columns = &columns;
    row.values = &values;
    row.nulls = &nulls;
    row.classes = &classes;
    row.integers = &integers;
    row.hasIntegers = &hasIntegers;
    row.sqlite = &sqlite;
    evaluator = std::make_unique<ConditionEvaluator>(std::move(host), row);
  }

  // Sets the row: each value with its NULL flag and storage class.
  void Row(std::vector<std::string> texts_in, std::vector<int32_t> nulls_in,
           std::vector<DbValueClass> classes_in) {
    texts = std::move(texts_in);
    values.assign(texts.begin(), texts.end());
    nulls = std::move(nulls_in);
    classes = std::move(classes_in);
  }

  void Start(int32_t null_is_null = 0) {
    ConditionSettings settings;
    settings.nullIsNull = null_is_null;
    settings.dateFormat = "YYYY-MM-DD";
    evaluator->StartRun(settings);
  }

  int32_t Check(const Rule& rule, int32_t c) {
    std::string_view v = values[c];
    return evaluator->CheckCondition(v, nulls[c], rule, evaluator->ValueTypeCode(c));
  }

  std::vector<FLD_DESC> columns;
  std::vector<std::string> texts;
  std::vector<std::string_view> values;
  std::vector<int32_t> nulls;
  std::vector<DbValueClass> classes;
  std::vector<int64_t> integers;
  bool hasIntegers = false;
  bool sqlite = true;
  ScriptedUi ui;
  std::vector<Failure> failures;
  std::unique_ptr<ConditionEvaluator> evaluator;
};

constexpr DbValueClass kInt = DbValueClass::kInteger, kText = DbValueClass::kText,
                       kNull = DbValueClass::kNull, kReal = DbValueClass::kReal;

TEST(ConditionEvaluatorTest, NullsReadAsTheTextNullUnderNullIsNull) {
  Fixture f;
  f.Row({"7", "", "x"}, {0, 1, 0}, {kInt, kNull, kText});
  const Rule is_null = MakeRule("T", "s", kCheckIsNull);
  const Rule equals_null = MakeRule("T", "s", kCheckCompareValue, "NULL", kOpEqual);
  RuleMemo memo;
  struct Case {
    int32_t nullIsNull;
    int32_t isNull;
    int32_t equalsNull;
    const char* rowText;  // the row's view of s afterwards
  } cases[] = {
      {0, 1, 0, ""},
      {1, 0, 1, "NULL"},
  };
  for (const Case& c : cases) {
    f.Row({"7", "", "x"}, {0, 1, 0}, {kInt, kNull, kText});
    f.Start(c.nullIsNull);
    EXPECT_EQ(f.evaluator->CheckColumn(is_null, 1, memo, 1), c.isNull) << c.nullIsNull;
    EXPECT_EQ(f.values[1], c.rowText) << c.nullIsNull;
    EXPECT_EQ(f.evaluator->CheckColumn(equals_null, 1, memo, 2), c.equalsNull) << c.nullIsNull;
    // A text of the caller's own becomes "NULL" the same way.
    std::string own;
    f.evaluator->CheckCondition(own, 1, is_null, sqltype::kVarchar);
    EXPECT_EQ(own, c.nullIsNull ? "NULL" : "") << c.nullIsNull;
  }
  // A column outside the row decides nothing.
  EXPECT_EQ(f.evaluator->CheckColumn(is_null, 3, memo, 1), 0);
  EXPECT_EQ(f.evaluator->CheckColumn(is_null, -1, memo, 1), 0);
}

TEST(ConditionEvaluatorTest, ReferencesAndFormulasReadTheRowItIsGiven) {
  Fixture f;
  f.Start();
  f.Row({"7", "green", "14"}, {0, 0, 0}, {kInt, kText, kInt});
  EXPECT_EQ(f.Check(MakeRule("T", "u", kCheckCompareValue, "@'id'", kOpGreater), 2), 1);
  EXPECT_EQ(f.evaluator->Compared(), 1);
  EXPECT_EQ(f.evaluator->ComparisonValue(), "7");
  EXPECT_EQ(f.Check(MakeRule("T", "u", kCheckCompareValue, "$$(@'id'*2)", kOpEqual), 2), 1);
  EXPECT_EQ(f.evaluator->ComparisonValue(), "14");
  // The next row: the same rules read its values.
  f.Row({"20", "red", "14"}, {0, 0, 0}, {kInt, kText, kInt});
  EXPECT_EQ(f.Check(MakeRule("T", "u", kCheckCompareValue, "@'id'", kOpGreater), 2), 0);
  EXPECT_EQ(f.evaluator->ComparisonValue(), "20");
  // A written operand compares nothing found.
  EXPECT_EQ(f.Check(MakeRule("T", "s", kCheckCompareValue, "red", kOpEqual), 1), 1);
  EXPECT_EQ(f.evaluator->Compared(), 0);
  // A NULL column referenced reads as NULL.
  f.Row({"20", "", "14"}, {0, 1, 0}, {kInt, kNull, kInt});
  f.Check(MakeRule("T", "id", kCheckCompareValue, "@'s'", kOpEqual), 0);
  EXPECT_EQ(f.evaluator->ComparisonValue(), "NULL");
  // A column that is not in the row: shown once per rule and run.
  const Rule missing = MakeRule("T", "id", kCheckCompareValue, "@'nope'", kOpEqual);
  for (int i = 0; i < 3; ++i) f.Check(missing, 0);
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text, "Could not resolve referenece to column: nope");
  f.Start();
  f.Check(missing, 0);
  EXPECT_EQ(f.ui.messages.size(), 2u);
}

// A SQLite column without a declared type compares by each value's storage
// class; elsewhere such a column is binary.
TEST(ConditionEvaluatorTest, AnUntypedSqliteColumnComparesByItsValuesClass) {
  struct Case {
    bool sqlite;
    DbValueClass cls;
    int32_t type;
  } cases[] = {
      {true, kInt, sqltype::kBigInt},         {true, kReal, sqltype::kDouble},
      {true, kText, sqltype::kVarchar},       {true, kNull, sqltype::kVarchar},
      {true, DbValueClass::kBlob, sqltype::kLongVarBinary},
      {false, kInt, sqltype::kLongVarBinary},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.sqlite = c.sqlite;
    f.Row({"1", "a", "10"}, {0, 0, 0}, {kInt, kText, c.cls});
    EXPECT_EQ(f.evaluator->ValueTypeCode(2), c.type) << c.sqlite << static_cast<int>(c.cls);
    EXPECT_EQ(f.evaluator->ValueTypeCode(0), sqltype::kInteger);
  }
  // 10 > 9 as numbers, not as texts.
  Fixture f;
  f.Start();
  f.Row({"1", "a", "10"}, {0, 0, 0}, {kInt, kText, kInt});
  EXPECT_EQ(f.Check(MakeRule("T", "u", kCheckCompareValue, "9", kOpGreater), 2), 1);
  f.Row({"1", "a", "10"}, {0, 0, 0}, {kInt, kText, kText});
  EXPECT_EQ(f.Check(MakeRule("T", "u", kCheckCompareValue, "9", kOpGreater), 2), 0);
}

TEST(ConditionEvaluatorTest, APlannedRuleKeepsItsPatternInItsMemo) {
  Fixture f;
  f.Start();
  const Rule regex = MakeRule("T", "s", kCheckMatchRegex, "^gr");
  RuleMemo memo;
  EXPECT_FALSE(memo.pattern.Ready());
  f.Row({"1", "green", ""}, {0, 0, 1}, {kInt, kText, kNull});
  EXPECT_EQ(f.evaluator->CheckColumn(regex, 1, memo, 1), 1);
  EXPECT_TRUE(memo.pattern.Ready());
  f.Row({"2", "red", ""}, {0, 0, 1}, {kInt, kText, kNull});
  EXPECT_EQ(f.evaluator->CheckColumn(regex, 1, memo, 1), 0);
  // Decided directly, the rule reads its pattern anew: the same answers.
  EXPECT_EQ(f.Check(regex, 1), 0);
  // A like written in the rule is translated once, into the memo.
  const Rule like = MakeRule("T", "s", kCheckCompareValue, "r_d", kOpLike);
  RuleMemo like_memo;
  EXPECT_EQ(f.evaluator->CheckColumn(like, 1, like_memo, 2), 1);
  EXPECT_TRUE(like_memo.pattern.Ready());
}

TEST(ConditionEvaluatorTest, AStoppedSearchIsUndecidedAndNotTurnedByNot) {
  RegExpLimits few;
  few.step_budget = 20;
  few.steps_per_byte = 0;
  Fixture f(few);
  f.Start();
  f.Row({"1", std::string(40, 'x') + "a", ""}, {0, 0, 1}, {kInt, kText, kNull});
  Rule r = MakeRule("T", "s", kCheckMatchRegex, "(x+x+)+y|a");
  RuleMemo memo;
  EXPECT_EQ(f.evaluator->CheckColumn(r, 1, memo, 1), ConditionEvaluator::kUndecided);
  EXPECT_EQ(f.evaluator->UndecidedLimit(), SearchStatus::kStepLimit);
  EXPECT_EQ(f.evaluator->UndecidedText(), "Undecided (pattern search stopped: step limit)");
  r.not_ = 1;
  EXPECT_EQ(f.Check(r, 1), ConditionEvaluator::kUndecided);
  // A search that ends within the limits decides.
  f.Row({"1", "a", ""}, {0, 0, 1}, {kInt, kText, kNull});
  EXPECT_EQ(f.Check(r, 1), 0);
}

// A failure is told once per planned rule, with the number the owner gave;
// a rule decided directly is told with number 0.
TEST(ConditionEvaluatorTest, FailuresAreToldOncePerRule) {
  Fixture f;
  f.Start();
  f.Row({"1", "green", "2"}, {0, 0, 0}, {kInt, kText, kInt});
  const Rule formula = MakeRule("T", "id", kCheckCompareValue, "$$((1+2)", kOpEqual);
  const Rule lookup = MakeRule("T", "s", kCheckCompareQuery, "select 1", kOpEqual);
  const Rule set = MakeRule("T", "s", kCheckInQueryResult, "select 1");
  RuleMemo formula_memo, lookup_memo, set_memo;
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(f.evaluator->CheckColumn(formula, 0, formula_memo, 4), 0);
    // No lookup session: the queries fail.
    EXPECT_EQ(f.evaluator->CheckColumn(lookup, 1, lookup_memo, 5), 0);
    EXPECT_EQ(f.evaluator->CheckColumn(set, 1, set_memo, 6), 0);
  }
  ASSERT_EQ(f.failures.size(), 3u);
  EXPECT_EQ(f.failures[0].number, 4);
  EXPECT_EQ(f.failures[0].cause, RuleFailureCause::kFormula);
  EXPECT_EQ(f.failures[1].number, 5);
  EXPECT_EQ(f.failures[1].cause, RuleFailureCause::kLookup);
  EXPECT_EQ(f.failures[1].reason, "the lookup session is not connected");
  EXPECT_EQ(f.failures[2].number, 6);
  EXPECT_EQ(f.failures[2].cause, RuleFailureCause::kLookup);
  f.failures.clear();
  f.Check(formula, 0);
  ASSERT_EQ(f.failures.size(), 1u);
  EXPECT_EQ(f.failures[0].number, 0);
  // Without a library, its lists are empty.
  Rule library = MakeRule("T", "s", kCheckInLibrary);
  library.KnownData = 0;
  EXPECT_EQ(f.Check(library, 1), 0);
}

}  // namespace
