// Condition evaluation on rows of a real SQLite table: every check type, NULL
// handling with and without NullIsNull, comparison by type class, like,
// column references and formulas in operands, the value library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace {

using enginetest::Bench;
using enginetest::MakeRule;
using enginetest::SqliteExec;

class ConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("cond.db");
    SqliteExec(db_, R"(
      create table V (id integer primary key, s text, n integer, r real, m numeric,
                      d date, ts timestamp, b blob, e text, price integer, qty integer);
      insert into V values (1, 'green', 7, 1.5, 2.25, '2024-03-15', '2024-03-15 10:00:00',
                            x'01', 'john.smith@example.com', 14, 7);
      insert into V values (2, null, null, null, null, null, null, null, null, null, null);
      insert into V values (3, '', 0, 0, 0, '', '', x'', '', 0, 0);
      insert into V values (4, ' ', -3, -1e10, 1, '1999-12-31', '1999-12-31 23:59:59', x'02',
                            'a@b', 5, 2);
    )");
    bench_ = std::make_unique<Bench>(0, "Database=" + db_);
    bench_->rules.Append(MakeRule("V", "s", kCheckIsNull));
  }

  // Starts a run and moves to row `row` (from 1) of V.
  void GoToRow(int row, int null_is_null = 0) {
    bench_->Start(0, null_is_null);
    ASSERT_EQ(bench_->Prepare("V"), 1);
    for (int i = 0; i < row; ++i) ASSERT_TRUE(bench_->NextRow());
  }

  TempDir dir_;
  std::string db_;
  std::unique_ptr<Bench> bench_;
};

struct CheckCase {
  int row;
  const char* column;
  int32_t check;
  const char* value;
  int32_t op;
  int32_t ignore_case;
  int32_t want;
};

Rule RuleOf(const CheckCase& c) {
  Rule r = MakeRule("V", c.column, c.check, c.value, c.op);
  r.IgnoreCase = c.ignore_case;
  return r;
}

TEST_F(ConditionsTest, EveryCheckTypeDecidesOnTheCurrentRow) {
  const CheckCase cases[] = {
      // 0 Compare with value, by the column's type class.
      {1, "s", kCheckCompareValue, "green", kOpEqual, 0, 1},
      {1, "s", kCheckCompareValue, "GREEN", kOpEqual, 1, 1},
      {1, "s", kCheckCompareValue, "GREEN", kOpEqual, 0, 0},
      {1, "s", kCheckCompareValue, "h", kOpLess, 0, 1},
      {1, "n", kCheckCompareValue, "007", kOpEqual, 0, 1},
      {1, "n", kCheckCompareValue, "7abc", kOpEqual, 0, 1},
      {1, "n", kCheckCompareValue, "6", kOpGreater, 0, 1},
      {1, "r", kCheckCompareValue, "1.500001", kOpEqual, 0, 1},
      {1, "r", kCheckCompareValue, "1.0", kOpNotEqual, 0, 1},
      {1, "m", kCheckCompareValue, "2.25", kOpEqual, 0, 1},
      {1, "d", kCheckCompareValue, "2024-03-15", kOpEqual, 0, 1},
      {1, "d", kCheckCompareValue, "2024-03-16", kOpLess, 0, 1},
      {1, "ts", kCheckCompareValue, "2024-03-15 23:00:00", kOpEqual, 0, 1},  // by date
      {1, "b", kCheckCompareValue, "01", kOpEqual, 0, 0},                    // other class
      {1, "s", kCheckCompareValue, "green", 7, 0, 0},                         // unknown op
      // 6 like: only on text, unanchored, case-sensitive.
      {1, "s", kCheckCompareValue, "gr%", kOpLike, 0, 1},
      {1, "s", kCheckCompareValue, "%ee_", kOpLike, 0, 1},
      {1, "s", kCheckCompareValue, "ee", kOpLike, 0, 1},
      {1, "s", kCheckCompareValue, "GR%", kOpLike, 1, 0},
      {1, "s", kCheckCompareValue, "g.e%", kOpLike, 0, 0},
      {1, "n", kCheckCompareValue, "7", kOpLike, 0, 0},
      // 1 Match regular expression, case-sensitive.
      {1, "s", kCheckMatchRegex, "^gr[e]+n$", 0, 0, 1},
      {1, "s", kCheckMatchRegex, "^GR", 0, 1, 0},
      {1, "s", kCheckMatchRegex, "", 0, 0, 1},
      // 3 Is NULL, 4 Is empty.
      {1, "s", kCheckIsNull, "", 0, 0, 0},
      {2, "s", kCheckIsNull, "", 0, 0, 1},
      {3, "s", kCheckIsEmpty, "", 0, 0, 1},
      {4, "s", kCheckIsEmpty, "", 0, 0, 0},
      {1, "s", kCheckIsEmpty, "", 0, 0, 0},
      // 6 Contains substring.
      {1, "s", kCheckContains, "ree", 0, 0, 1},
      {1, "s", kCheckContains, "REE", 0, 1, 1},
      {1, "s", kCheckContains, "REE", 0, 0, 0},
      {3, "s", kCheckContains, "", 0, 0, 1},
      // 7 Unconditional.
      {1, "s", kCheckUnconditional, "", 0, 0, 1},
      {2, "s", kCheckUnconditional, "", 0, 0, 1},
      // 8 In value list.
      {1, "s", kCheckInValueList, "red,green,blue", 0, 0, 1},
      {1, "s", kCheckInValueList, "red,gre,blue", 0, 0, 0},
      {1, "s", kCheckInValueList, "RED,GREEN", 0, 1, 1},
      {1, "s", kCheckInValueList, "red, green", 0, 0, 0},
      {3, "s", kCheckInValueList, "a,,b", 0, 0, 1},
      // 10 Is well known data.
      {1, "e", kCheckKnownData, "", 0, 0, 1},
      {4, "e", kCheckKnownData, "", 0, 0, 0},
      // Codes outside their tables.
      {1, "s", 12, "", 0, 0, 0},
      {1, "s", -1, "", 0, 0, 0},
  };
  for (int row = 1; row <= 4; ++row) {
    GoToRow(row);
    for (const CheckCase& c : cases) {
      if (c.row != row) continue;
      Rule r = RuleOf(c);
      if (c.check == kCheckKnownData) r.KnownData = kKnownEmail;
      EXPECT_EQ(bench_->Check(r, c.column), c.want)
          << "row " << row << " " << c.column << " check " << c.check << " '" << c.value
          << "' op " << c.op;
      r.not_ = 1;
      EXPECT_EQ(bench_->Check(r, c.column), 1 - c.want) << "not, row " << row << " check " << c.check;
    }
    bench_->main->CloseCursor(0);
  }
}

// A pattern search that stops at a limit decides nothing: the condition is
// undecided, also under `not`, on every path that searches a pattern. A
// match found before a limit was reached still decides.
TEST_F(ConditionsTest, PatternLimitsLeaveTheConditionUndecided) {
  std::string template_subject;
  for (int i = 0; i < 30; ++i) template_subject += "\\1\\1 ";
  SqliteExec(db_, "create table L (id integer primary key, s text);"
                  "insert into L values (1, '" + std::string(40, 'x') + "a'), (2, '" +
                      std::string(60, 'a') + "'), (3, '" + template_subject +
                      "'), (4, 'john.smith@example.com'), (5, 'abc');");
  const std::string nested = std::string(600, '(') + "x" + std::string(600, ')');
  constexpr int32_t U = ConditionEvaluator::kUndecided;
  // A step budget of 20 and none per byte; a template of at most 1 KiB.
  RegExpLimits limit_sets[3];
  limit_sets[1].step_budget = 20;
  limit_sets[1].steps_per_byte = 0;
  limit_sets[2].max_template_bytes = 1024;
  struct Case {
    int row;
    int32_t check;
    const char* value;
    int32_t op;
    const char* params;  // the Match regular expression template
    int limits;          // 0 the defaults, 1 kFewSteps, 2 kSmallTemplate
    int32_t want;
    const char* limit;   // UndecidedLimit() when undecided
  } cases[] = {
      // Match regular expression: the search explodes before the 'a'
      // alternative gets its turn at the end of the value.
      {1, kCheckMatchRegex, "(x+x+)+y|a", 0, "", 0, U, "step limit"},
      {5, kCheckMatchRegex, "(x+x+)+y|a", 0, "", 0, 1, ""},
      {1, kCheckMatchRegex, "a$", 0, "", 0, 1, ""},
      {1, kCheckMatchRegex, nested.c_str(), 0, "", 0, U, "nesting limit"},
      {5, kCheckMatchRegex, "(?R)b", 0, "", 0, U, "recursion limit"},
      // The template loop doubles the template at every match until it stops
      // at its limit; the first match has decided by then.
      {3, kCheckMatchRegex, "(\\S+)", 0, "\\1", 2, 1, ""},
      // like, on the rule's value and on a query's answer.
      {2, kCheckCompareValue, "%a%a%a%a%a%a%b", kOpLike, "", 0, U, "step limit"},
      {2, kCheckCompareQuery, "select '%a%a%a%a%a%a%b'", kOpLike, "", 0, U, "step limit"},
      {5, kCheckCompareValue, "%b%", kOpLike, "", 0, 1, ""},
      // The built-in patterns need only a few steps per byte: a lowered
      // budget shows that they too are undecided at a limit.
      {4, kCheckKnownData, "", 0, "", 0, 1, ""},
      {4, kCheckKnownData, "", 0, "", 1, U, "step limit"},
      {5, kCheckKnownData, "", 0, "", 0, 0, ""},
  };
  enginetest::LogCapture log;
  for (int set = 0; set < 3; ++set) {
    bench_->patternLimits = limit_sets[set];
    bench_->Reset();
    bench_->rules.RemoveAll();
    bench_->rules.Append(MakeRule("L", "s", kCheckIsNull));
    bench_->Start();
    ASSERT_EQ(bench_->Prepare("L"), 1);
    for (int row = 1; row <= 5; ++row) {
      ASSERT_TRUE(bench_->NextRow());
      for (const Case& c : cases) {
        if (c.row != row || c.limits != set) continue;
        Rule r = MakeRule("L", "s", c.check, c.value, c.op);
        r.ActParams = c.params;
        r.KnownData = kKnownEmail;
        const std::string what = "row " + std::to_string(row) + " check " +
                                 std::to_string(c.check) + " '" + std::string(c.value).substr(0, 40) + "'";
        EXPECT_EQ(bench_->Check(r, "s"), c.want) << what;
        if (c.want == U) {
          EXPECT_STREQ(SearchStatusName(bench_->runner->Conditions().UndecidedLimit()), c.limit) << what;
        }
        r.not_ = 1;
        EXPECT_EQ(bench_->Check(r, "s"), c.want == U ? U : 1 - c.want) << "not, " << what;
      }
    }
    bench_->main->CloseCursor(0);
  }
  // The template case did reach its limit (the cache logs each trapping
  // pattern once).
  EXPECT_EQ(log.Count("\t(\\S+)\tTrap on RegExp"), 1u);
}

TEST_F(ConditionsTest, IsInRangeUsesBothBoundsByTypeClass) {
  GoToRow(1);
  struct Case {
    const char* column;
    const char* from;
    const char* to;
    int32_t want;
  } cases[] = {
      {"n", "5", "10", 1}, {"n", "7", "7", 1},   {"n", "8", "10", 0},
      {"r", "1.4", "1.6", 1}, {"s", "a", "h", 1}, {"s", "h", "z", 0},
      {"d", "2024-01-01", "2024-12-31", 1}, {"d", "2024-03-16", "2024-12-31", 0},
      {"b", "", "zz", 0},
  };
  for (const Case& c : cases) {
    Rule r = MakeRule("V", c.column, kCheckInRange);
    r.from = c.from;
    r.to = c.to;
    EXPECT_EQ(bench_->Check(r, c.column), c.want) << c.column << " " << c.from << ".." << c.to;
  }
}

TEST_F(ConditionsTest, NullValuesWithAndWithoutNullIsNull) {
  GoToRow(2);
  Runner& run = *bench_->runner;
  const int32_t all_checks[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (const int32_t check : all_checks) {
    Rule r = MakeRule("V", "s", check, "NULL");
    r.from = "A";
    r.to = "Z";
    const int32_t want = check == kCheckIsNull || check == kCheckUnconditional ? 1 : 0;
    EXPECT_EQ(bench_->Check(r, "s"), want) << check;
    r.not_ = 1;
    EXPECT_EQ(bench_->Check(r, "s"), 1 - want) << "not " << check;
  }
  EXPECT_EQ(run.rowValues[bench_->Column("s")], "");
  EXPECT_EQ(bench_->Messages("Error").size(), 0u);
  bench_->main->CloseCursor(0);

  // NullIsNull: a NULL is the text NULL, which equals the operand NULL, and
  // is no longer NULL; the row keeps the text for the rest of the row.
  GoToRow(2, 1);
  const int32_t s = bench_->Column("s");
  EXPECT_EQ(bench_->Check(MakeRule("V", "s", kCheckCompareValue, "NULL", kOpEqual), "s"), 1);
  EXPECT_EQ(run.rowValues[s], "NULL");
  EXPECT_EQ(run.rowNull[s], 1);
  EXPECT_EQ(bench_->Check(MakeRule("V", "s", kCheckIsNull), "s"), 0);
  EXPECT_EQ(bench_->Check(MakeRule("V", "s", kCheckIsEmpty), "s"), 0);
  EXPECT_EQ(bench_->Check(MakeRule("V", "n", kCheckCompareValue, "0", kOpEqual), "n"), 1);
}

TEST_F(ConditionsTest, EveryTypeClassThroughCompareValues) {
  GoToRow(1);
  Runner& run = *bench_->runner;
  struct Case {
    int32_t type;
    const char* v;
    int32_t op;
    const char* o;
    int32_t want;
  } cases[] = {
      // Long and wide texts are texts; like works on them.
      {-1, "abc", kOpEqual, "abc", 1},
      {-1, "abc", kOpLike, "a%", 1},
      {-8, "b", kOpGreater, "a", 1},
      {-9, "abc", kOpEqual, "abc", 1},
      {-10, "abc", kOpNotEqual, "abd", 1},
      {1, "abc", kOpEqual, "abc", 1},
      // BIGINT and BIT are integers, read in 64 bits.
      {-5, "9000000000", kOpGreater, "8999999999", 1},
      {-5, "9000000000", kOpEqual, "410065408", 0},
      {-7, "1", kOpEqual, "01", 1},
      {-6, "3", kOpLess, "4", 1},
      {5, "3", kOpLessEqual, "3", 1},
      {4, "3x", kOpGreaterEqual, "3", 1},
      // Reals.
      {2, "1.000001", kOpEqual, "1", 1},
      {3, "2", kOpGreater, "1.5", 1},
      {6, "1.00002", kOpNotEqual, "1", 1},
      {7, "1.5", kOpEqual, "1.0", 0},
      {8, "-1", kOpLess, "0", 1},
      // Dates, ODBC 2 and 3 codes.
      {9, "2024-03-15", kOpEqual, "2024-03-15", 1},
      {11, "2024-03-15 01:00:00", kOpEqual, "2024-03-15 02:00:00", 1},
      {91, "2024-03-15", kOpLess, "2025-01-01", 1},
      {93, "2024-03-15 00:00:00", kOpGreater, "2023-12-31 00:00:00", 1},
      {9, "2024-03-15", kOpLike, "2024%", 0},
      // Everything else compares false.
      {-2, "a", kOpEqual, "a", 0},
      {-4, "a", kOpEqual, "a", 0},
      {10, "10:00:00", kOpEqual, "10:00:00", 0},
      {0, "a", kOpEqual, "a", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run.Conditions().CompareValues(c.v, c.op, c.o, c.type, 0), c.want)
        << "type " << c.type << " " << c.v << " op " << c.op << " " << c.o;
}

// SQLite lets a column be declared with any type name. Names that are not
// numbers or dates are texts: compared through a number reading, 'Alice'
// and 'Bob' would both be 0 and equal.
TEST_F(ConditionsTest, SqliteDeclaredTypesCompareByTheirClass) {
  SqliteExec(db_, R"(
    create table Y (id integer primary key, st STRING, bo BOOLEAN, js JSON, uu UUID,
                    nu NUMERIC, de DECIMAL(8,2));
    insert into Y values (1, 'Alice', 'yes', '{"a":1}', 'a0ee-01', 10, 2.5),
                         (2, 'Bob', 'no', '{"a":2}', 'b1ff-02', '10.0', '2.50'),
                         (3, '10', 'true', '[]', '0', 9.99999999, 3);
  )");
  struct Case {
    const char* column;
    int32_t op;
    const char* value;
    const char* rows;
  } cases[] = {
      {"st", kOpEqual, "Bob", "2"},
      {"st", kOpGreater, "Alice", "2"},
      {"st", kOpEqual, "10.0", ""},  // text: '10' is not '10.0'
      {"bo", kOpEqual, "no", "2"},
      {"js", kOpEqual, "{\"a\":1}", "1"},
      {"js", kOpLike, "{%", "1,2"},
      {"uu", kOpNotEqual, "0", "1,2"},
      {"nu", kOpEqual, "10", "1,2,3"},  // numbers, equal within 0.00001
      {"de", kOpEqual, "2.5", "1,2"},
      {"de", kOpGreater, "2.9", "3"},
  };
  std::vector<Rule> rules;
  for (const Case& c : cases) rules.push_back(MakeRule("Y", c.column, kCheckCompareValue, c.value, c.op));
  const std::vector<std::string> held = bench_->HeldRows(rules, "Y");
  ASSERT_EQ(held.size(), std::size(cases));
  for (size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(held[i], cases[i].rows) << cases[i].column << " op " << cases[i].op << " " << cases[i].value;
}

// A column declared without a type keeps each value in the storage class it
// was stored with, and each value compares in its own class.
TEST_F(ConditionsTest, UntypedSqliteColumnComparesEachValueByItsStorageClass) {
  SqliteExec(db_, R"(
    create table Z (id integer primary key, u);
    insert into Z values (1, 100000), (2, '1e5'), (3, 100000.0), (4, '007'), (5, 7), (6, x'07'),
                         (7, null), (8, 'abc');
  )");
  struct Case {
    int32_t check;
    int32_t op;
    const char* value;
    const char* rows;
  } cases[] = {
      // '1e5' reads as the integer 1, the real 100000 and the text '1e5'.
      {kCheckCompareValue, kOpEqual, "1e5", "2,3"},
      {kCheckCompareValue, kOpEqual, "7", "5"},        // not the text '007', not the blob
      {kCheckCompareValue, kOpEqual, "007", "4,5"},    // the text itself, and 7 as integer
      {kCheckCompareValue, kOpGreater, "5", "1,3,5,8"},  // texts by bytes: '1e5' < '5' < 'abc'
      {kCheckCompareValue, kOpLike, "00%", "4"},       // like on the text value only
      {kCheckCompareValue, kOpNotEqual, "abc", "1,2,3,4,5"},
      {kCheckInRange, 0, "", "5"},  // 6 to 8: the integer 7; the text '007' sorts before '6'
  };
  std::vector<Rule> rules;
  for (const Case& c : cases) {
    Rule r = MakeRule("Z", "u", c.check, c.value, c.op);
    r.from = "6";
    r.to = "8";
    rules.push_back(r);
  }
  const std::vector<std::string> held = bench_->HeldRows(rules, "Z");
  ASSERT_EQ(held.size(), std::size(cases));
  for (size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(held[i], cases[i].rows) << "check " << cases[i].check << " op " << cases[i].op << " "
                                      << cases[i].value;
}

TEST_F(ConditionsTest, OperandsReferenceColumnsAndFormulas) {
  GoToRow(1);
  Runner& run = *bench_->runner;
  Rule ref = MakeRule("V", "price", kCheckCompareValue, "@'price'", kOpEqual);
  EXPECT_EQ(bench_->Check(ref, "price"), 1);
  EXPECT_EQ(run.Conditions().Compared(), 1);
  EXPECT_EQ(run.Conditions().ComparisonValue(), "14");

  Rule formula = MakeRule("V", "price", kCheckCompareValue, "$$(@'qty'*2)", kOpEqual);
  EXPECT_EQ(bench_->Check(formula, "price"), 1);
  EXPECT_EQ(run.Conditions().ComparisonValue(), "14");
  formula.value = "$$(@'qty'*3)";
  EXPECT_EQ(bench_->Check(formula, "price"), 0);
  EXPECT_EQ(run.Conditions().ComparisonValue(), "21");

  // Three characters or fewer are compared as written.
  Rule short_operand = MakeRule("V", "s", kCheckCompareValue, "$$", kOpEqual);
  EXPECT_EQ(bench_->Check(short_operand, "s"), 0);
  EXPECT_EQ(run.Conditions().Compared(), 0);

  // A range with references on both ends.
  Rule range = MakeRule("V", "qty", kCheckInRange);
  range.from = "@'qty'";
  range.to = "@'price'";
  EXPECT_EQ(bench_->Check(range, "qty"), 1);
  EXPECT_EQ(run.Conditions().ComparisonValue(), "14");

  // A NULL column referenced reads as NULL.
  bench_->main->CloseCursor(0);
  GoToRow(2);
  EXPECT_EQ(bench_->Check(MakeRule("V", "id", kCheckCompareValue, "@'price'", kOpEqual), "id"), 0);
  EXPECT_EQ(run.Conditions().ComparisonValue(), "NULL");
}

TEST_F(ConditionsTest, UnresolvedReferenceIsShownOncePerRuleAndRunAndLoggedEveryRow) {
  enginetest::LogCapture log;
  bench_->rules.RemoveAll();
  bench_->rules.Append(MakeRule("V", "s", kCheckCompareValue, "@'NOPE'", kOpEqual));
  bench_->rules.Append(MakeRule("V", "s", kCheckCompareValue, "@'NOPE'", kOpNotEqual));
  Runner& run = *bench_->runner;
  for (int pass = 0; pass < 2; ++pass) {
    bench_->Start();
    ASSERT_EQ(bench_->Prepare("V"), 1);
    int rows = 0;
    int held = 0;
    while (bench_->NextRow()) {
      ++rows;
      for (Runner::PlannedRule& p : run.plan) held += run.CheckPlanned(p);
    }
    bench_->main->CloseCursor(0);
    EXPECT_EQ(rows, 4);
    // The operand stays as written: no value equals the text @'NOPE', so
    // only the != rule holds, on the three rows that are not NULL.
    EXPECT_EQ(held, 3);
  }
  // One message per rule and run: two rules, two runs.
  const auto shown = bench_->Messages("Error");
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Could not resolve referenece to column: NOPE");
  // Logged at every evaluation: 2 runs x 3 rows that are not NULL x 2 rules.
  EXPECT_EQ(log.Count("NOPE\tCould not find column or value"), 12u);
}

TEST_F(ConditionsTest, ValueLibraryListsAreLoadedOnceAndKept) {
  SqliteExec(db_, R"(
    create table P (id integer primary key, country text, code text, month text, state text,
                    province text, lang text);
    insert into P values (1, 'Germany', 'de', 'Mar', 'TX', 'QC', 'fr');
    insert into P values (2, 'Atlantis', 'XX', 'Foo', 'ZZ', 'ZZ', 'xx');
  )");
  bench_->rules.RemoveAll();
  bench_->rules.Append(MakeRule("P", "country", kCheckInLibrary));
  bench_->Start();
  ASSERT_EQ(bench_->Prepare("P"), 1);
  ASSERT_TRUE(bench_->NextRow());
  struct Case {
    const char* column;
    int32_t list;
    int32_t ignore_case;
    int32_t want;
  } row1[] = {
      {"country", kLibCountry, 0, 1},   {"code", kLibCountryCode2, 0, 0},
      {"code", kLibCountryCode2, 1, 1}, {"month", kLibMonthCode3, 0, 1},
      {"state", kLibUsStateCode2, 0, 1}, {"province", kLibCaProvinceCode, 0, 1},
      {"lang", kLibLanguageCode2, 0, 1}, {"province", kLibUsStateCode2, 0, 0},
      {"country", 42, 0, 0},
      {"country", -1, 0, 0},
  };
  for (const Case& c : row1) {
    Rule r = MakeRule("P", c.column, kCheckInLibrary);
    r.KnownData = c.list;
    r.IgnoreCase = c.ignore_case;
    EXPECT_EQ(bench_->Check(r, c.column), c.want) << c.column << " list " << c.list;
  }
  ASSERT_TRUE(bench_->NextRow());
  Rule r = MakeRule("P", "country", kCheckInLibrary);
  EXPECT_EQ(bench_->Check(r, "country"), 0);
  EXPECT_TRUE(bench_->Messages("Value Library").empty());
}

TEST_F(ConditionsTest, RulesOnMissingColumnsAndCodesOutsideTheirTablesDecideNothing) {
  bench_->rules.RemoveAll();
  bench_->rules.Append(MakeRule("V", "no_such_column", kCheckUnconditional));
  Rule known = MakeRule("V", "e", kCheckKnownData);
  known.KnownData = 99;
  bench_->rules.Append(known);
  Rule op = MakeRule("V", "n", kCheckCompareValue, "7", 99);
  bench_->rules.Append(op);
  Rule query_op = MakeRule("V", "n", kCheckCompareQuery, "select 7", -5);
  bench_->rules.Append(query_op);
  GoToRow(1);
  Runner& run = *bench_->runner;
  ASSERT_EQ(run.plan.size(), 4u);
  EXPECT_EQ(run.plan[0].column, -1);  // planned, but with no column to decide on
  for (Runner::PlannedRule& p : run.plan) EXPECT_EQ(run.CheckPlanned(p), 0) << p.ruleIndex;
}

TEST_F(ConditionsTest, MissingLibraryFileIsReportedOnceAndChecksFail) {
  bench_->libraryPath = dir_.File("no_such_library.db");
  bench_->Reset();
  bench_->rules.RemoveAll();
  bench_->rules.Append(MakeRule("V", "s", kCheckInLibrary));
  for (int run = 0; run < 3; ++run) {
    bench_->Start();
    ASSERT_EQ(bench_->Prepare("V"), 1);
    ASSERT_TRUE(bench_->NextRow());
    EXPECT_EQ(bench_->Check(bench_->rules.At(0), "s"), 0);
    bench_->main->CloseCursor(0);
  }
  EXPECT_EQ(bench_->Messages("Value Library").size(), 1u);
}

// The run loops decide planned rules with their pattern compiled and their
// written operands read once per scan; a rule decided directly reads them
// anew. Both must answer alike on every row, also where an untyped SQLite
// column changes its class from row to row and where the operands of one
// rule (range bounds) or of several rules differ.
TEST_F(ConditionsTest, PlannedChecksAnswerAsChecksDecidedDirectly) {
  SqliteExec(db_, R"(
    create table W (id integer primary key, u, i integer, r real, d date, t text);
    insert into W values (1, 5, 5, 5.0, '2024-03-15', 'abc');
    insert into W values (2, 5.5, -7, 5.000001, '1999-12-31', 'a@b.cc');
    insert into W values (3, '7x', 12, 1e3, '2033-01-01', 'http://a.bc/x');
    insert into W values (4, '2024-03-15', null, null, null, null);
    insert into W values (5, 'a@b.cc', 0, -0.5, '', '12345');
    insert into W values (6, x'00', 99, 99.5, '2024-03-16', '(123) 456-7890');
  )");
  std::vector<Rule> rules;
  const char* const columns[] = {"u", "i", "r", "d", "t"};
  for (const char* col : columns) {
    for (int32_t op = 0; op <= 5; ++op) {
      for (const char* v : {"5", " 5.5x", "2024-03-15", "abc", "@'i'", "$$(@'i'*2)"})
        rules.push_back(MakeRule("W", col, kCheckCompareValue, v, op));
    }
    for (const char* v : {"%b%", "a_c", "@'t'", "%.%"}) rules.push_back(MakeRule("W", col, kCheckCompareValue, v, kOpLike));
    const std::pair<const char*, const char*> ranges[] = {{"0", "6"}, {"5.2", "99"}, {"1999-01-01", "2024-03-15"},
                                                          {"@'i'", "100"}, {"a", "b"}, {"6", "0"}};
    for (const auto& [from, to] : ranges) {
      Rule r = MakeRule("W", col, kCheckInRange);
      r.from = from;
      r.to = to;
      rules.push_back(r);
    }
    for (const char* v : {"^a", "\\d$", "(b)|(c)"}) {
      rules.push_back(MakeRule("W", col, kCheckMatchRegex, v));
      rules.back().ActParams = "%VALUE% \\1";
    }
    for (int32_t kind = -1; kind <= 9; ++kind) {
      rules.push_back(MakeRule("W", col, kCheckKnownData));
      rules.back().KnownData = kind;
    }
  }
  bench_->rules.RemoveAll();
  for (Rule& r : rules) {
    r.IgnoreCase = static_cast<int32_t>(bench_->rules.Rules().size() % 2);
    bench_->rules.Append(r);
  }
  Runner& run = *bench_->runner;
  for (int pass = 0; pass < 2; ++pass) {
    bench_->Start();
    ASSERT_EQ(bench_->Prepare("W"), 1);
    ASSERT_EQ(run.plan.size(), rules.size());
    int row = 0;
    while (bench_->NextRow()) {
      ++row;
      for (Runner::PlannedRule& p : run.plan) {
        const int32_t c = p.column;
        if (c < 0) continue;  // a compared date that is no date: the rule does not run
        std::string value(run.rowValues[c]);
        ConditionEvaluator& conditions = run.Conditions();
        const int32_t direct =
            conditions.CheckCondition(value, run.rowNull[c], *p.rule, conditions.ValueTypeCode(c));
        const Rule& r = *p.rule;
        EXPECT_EQ(run.CheckPlanned(p), direct)
            << "row " << row << " column " << r.column << " check " << r.colCheck << " op " << r.opCode
            << " value '" << r.value << "' range " << r.from << ".." << r.to << " kind " << r.KnownData;
      }
    }
    bench_->main->CloseCursor(0);
    EXPECT_EQ(row, 6);
  }
}

}  // namespace
