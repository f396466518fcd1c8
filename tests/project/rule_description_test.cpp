/*
 * Checks the one-line text a Rule gives for itself by comparing Describe() with exact strings. Two
 * builders make a plain condition or a condition with an action, a helper changes a copy of it in
 * place, and one table pairs each resulting rule with its expected text. A second test calls
 * KnownDataText() and LevelText() directly, for codes inside and outside their tables. The rules
 * live in memory only, so a case depends on no file and on no other case.
 */
#include <gtest/gtest.h>

#include <functional>

#include "project/rule.h"

namespace {

// Leaves the level at a new rule's 2, without which Describe() drops the condition, and isVeldra
// at 0, so that the text is the bare condition with no IF and THEN around it.
Rule Base(int32_t check) {
  Rule r;
  r.table = "T";
  r.column = "C";
  r.colCheck = check;
  return r;
}

// Setting isVeldra to 1 is what makes Describe() wrap the condition as "IF ... THEN ..." and add
// the phrase for the action. The condition itself reads the same as for Base(check).
Rule Clean(int32_t check, int32_t action) {
  Rule r = Base(check);
  r.isVeldra = 1;
  r.Action = action;
  return r;
}

// Takes the rule by value, so a temporary from Base or Clean can be passed straight in and the
// change touches this copy alone. That lets each table row state just the fields in which it
// departs from its builder.
template <typename F>
Rule With(Rule r, F change) {
  change(r);
  return r;
}

// The text is matched in full, blanks and brackets included. The what member plays no part in the
// comparison and only names the row when it fails.
struct Case {
  const char* what;
  Rule rule;
  const char* text;
};

TEST(RuleDescriptionTest, EveryCheckActionAndSuffix) {
  // The parts join in a fixed order: condition, action, then the where text. For "clean with
  // where" that is "IF T.C is NULL", " THEN delete the row" and " [on a=1 ]". The parts keep their
  // blanks when a neighbour is empty, hence the leading blank in " [on x ]" and the two blanks in
  // "IF  THEN set to NULL". A set not_ puts "not (...)" around the condition, even an empty one,
  // but adds nothing at level 0. IgnoreCase shows for the value, query and substring checks here,
  // not for regex, range or value list.
  const Case cases[] = {
      // The examples of the descriptions table.
      {"is null", Base(kCheckIsNull), "T.C is NULL"},
      {"negated", With(Base(kCheckIsNull), [](Rule& r) { r.not_ = 1; }), "not (T.C is NULL)"},
      {"where", With(Base(kCheckIsNull), [](Rule& r) { r.where = "id > 5"; }),
       "T.C is NULL [on id > 5 ]"},
      {"clean compare ignore case",
       With(Clean(kCheckCompareValue, kActSetNull),
            [](Rule& r) {
              // The opCode is left at a new rule's 0, which is printed as "=", so this row needs
              // only the value and the case flag.
              r.value = "x";
              r.IgnoreCase = 1;
            }),
       "IF T.C = 'x', ignore case sensitivity THEN set to NULL"},
      {"clean negated empty", With(Clean(kCheckIsEmpty, kActDeleteRow), [](Rule& r) { r.not_ = 1; }),
       "IF not (T.C is empty) THEN delete the row"},

      // Every check type.
      {"compare >=", With(Base(kCheckCompareValue), [](Rule& r) { r.opCode = kOpGreaterEqual; r.value = "5"; }),
       "T.C >= '5'"},
      {"compare like", With(Base(kCheckCompareValue), [](Rule& r) { r.opCode = kOpLike; r.value = "a%"; }),
       "T.C like 'a%'"},
      {"query result", With(Base(kCheckCompareQuery), [](Rule& r) { r.opCode = kOpNotEqual; r.value = "select 1"; }),
       "T.C != 'select 1'"},
      {"query result ignore case",
       With(Base(kCheckCompareQuery), [](Rule& r) { r.value = "q"; r.IgnoreCase = 1; }),
       "T.C = 'q', ignore case sensitivity"},
      {"regex", With(Base(kCheckMatchRegex), [](Rule& r) { r.value = "^[0-9]+$"; }), "T.C match '^[0-9]+$'"},
      {"regex ignores case flag", With(Base(kCheckMatchRegex), [](Rule& r) { r.value = "a"; r.IgnoreCase = 1; }),
       "T.C match 'a'"},
      {"is empty", Base(kCheckIsEmpty), "T.C is empty"},
      {"range", With(Base(kCheckInRange), [](Rule& r) { r.from = "1"; r.to = "9"; }), "T.C between 1 and 9"},
      {"range has no case suffix", With(Base(kCheckInRange), [](Rule& r) { r.from = "a"; r.to = "z"; r.IgnoreCase = 1; }),
       "T.C between a and z"},
      {"range empty bounds", Base(kCheckInRange), "T.C between  and "},
      {"contains", With(Base(kCheckContains), [](Rule& r) { r.value = "ab"; r.IgnoreCase = 1; }),
       "T.C contains substring 'ab', ignore case sensitivity"},
      {"unconditional", Base(kCheckUnconditional), "[always for T.C]"},
      {"value list", With(Base(kCheckInValueList), [](Rule& r) { r.value = "a,b"; r.IgnoreCase = 1; }),
       "T.C value in list 'a,b'"},
      {"result set", With(Base(kCheckInQueryResult), [](Rule& r) { r.value = "select x from y"; }),
       "T.C value in result set of 'select x from y'"},
      {"known data email", With(Base(kCheckKnownData), [](Rule& r) { r.KnownData = kKnownEmail; }),
       "T.C value is e-mail address"},
      {"known data intl phone", With(Base(kCheckKnownData), [](Rule& r) { r.KnownData = kKnownIntlPhone; }),
       "T.C value is international phone +N (NNN) NNN-NNNN"},
      {"known data current e-mail", With(Base(kCheckKnownData), [](Rule& r) { r.KnownData = kKnownEmailCurrent; }),
       "T.C value is e-mail address (current form)"},
      {"known data http or https URL", With(Base(kCheckKnownData), [](Rule& r) { r.KnownData = kKnownUrlHttp; }),
       "T.C value is URL (http or https)"},
      {"known data out of table", With(Base(kCheckKnownData), [](Rule& r) { r.KnownData = 9; }), "T.C value "},
      {"library", With(Base(kCheckInLibrary), [](Rule& r) { r.KnownData = kLibUsStateCode2; }),
       "T.C in value library 'US State Code 2'"},
      {"library Canadian province", With(Base(kCheckInLibrary), [](Rule& r) { r.KnownData = kLibCaProvinceCode; }),
       "T.C in value library 'Canadian Province Code'"},
      {"library language", With(Base(kCheckInLibrary), [](Rule& r) { r.KnownData = kLibLanguageCode2; }),
       "T.C in value library 'Language Code 2'"},
      {"check type out of table", Base(12), ""},
      {"check type out of table negated", With(Base(-1), [](Rule& r) { r.not_ = 1; }), "not ()"},

      // Every action.
      {"replace", With(Clean(kCheckIsEmpty, kActReplaceValue), [](Rule& r) { r.ActParams = "n/a"; }),
       "IF T.C is empty THEN replace to 'n/a'"},
      {"do nothing", Clean(kCheckIsEmpty, kActDoNothing), "IF T.C is empty THEN do nothing"},
      {"replace first", With(Clean(kCheckIsEmpty, kActReplaceFirst), [](Rule& r) { r.ActParams = "b"; }),
       "IF T.C is empty THEN replace first substring to 'b'"},
      {"replace all", With(Clean(kCheckIsEmpty, kActReplaceAll), [](Rule& r) { r.ActParams = "c"; }),
       "IF T.C is empty THEN replace all substrings to 'c'"},
      {"sql", With(Clean(kCheckIsEmpty, kActCustomSql), [](Rule& r) { r.ActParams = "delete from x"; }),
       "IF T.C is empty THEN run SQL script"},
      {"trim right", Clean(kCheckIsEmpty, kActTrimRight), "IF T.C is empty THEN trim right spaces"},
      {"trim left", Clean(kCheckIsEmpty, kActTrimLeft), "IF T.C is empty THEN trim left spaces"},
      {"trim both", Clean(kCheckIsEmpty, kActTrimBoth), "IF T.C is empty THEN trim left and right spaces"},
      {"log", With(Clean(kCheckIsEmpty, kActWriteLog), [](Rule& r) { r.ActParams = "found"; }),
       "IF T.C is empty THEN write to log found"},
      {"action out of table", Clean(kCheckIsEmpty, 11), "IF T.C is empty THEN "},
      {"clean with where", With(Clean(kCheckIsNull, kActDeleteRow), [](Rule& r) { r.where = "a=1"; }),
       "IF T.C is NULL THEN delete the row [on a=1 ]"},

      // Level other than field: no condition at all.
      {"level 0 verification", With(Base(kCheckIsNull), [](Rule& r) { r.level = 0; r.not_ = 1; }), ""},
      {"level 0 with where", With(Base(kCheckIsNull), [](Rule& r) { r.level = 0; r.where = "x"; }), " [on x ]"},
      {"level 0 cleaning", With(Clean(kCheckIsNull, kActSetNull), [](Rule& r) { r.level = 0; }),
       "IF  THEN set to NULL"},

      // Values go in as they are.
      {"quote not escaped", With(Base(kCheckCompareValue), [](Rule& r) { r.value = "O'Brien"; }),
       "T.C = 'O'Brien'"},
      {"percent is not a format", With(Base(kCheckContains), [](Rule& r) { r.value = "%s%d%n"; }),
       "T.C contains substring '%s%d%n'"},

      // Codes outside the tables: the texts chosen for them.
      {"operation out of table", With(Base(kCheckCompareValue), [](Rule& r) { r.opCode = 9; r.value = "v"; }),
       "T.C [unknown operation 9] 'v'"},
      {"library out of table", With(Base(kCheckInLibrary), [](Rule& r) { r.KnownData = 42; }),
       "T.C in value library '[unknown list 42]'"},
  };
  // EXPECT rather than ASSERT lets the loop run on after a mismatch, so one run reports every row
  // that is wrong.
  for (const Case& c : cases) EXPECT_EQ(c.rule.Describe(), c.text) << c.what;
}

TEST(RuleDescriptionTest, KnownDataTextAndLevelText) {
  // The position in this array is the KnownData code, so the order matters: index 1 must be the
  // phrase for code 1. A new phrase goes at the end, and the loop bound below has to grow with it.
  const char* phrases[] = {"is URL", "is e-mail address", "is IP address", "is phone (NNN) NNN-NNNN",
                           "is international phone +N (NNN) NNN-NNNN", "is ZIP code (USA)",
                           "is ZIP code (Canada)", "is e-mail address (current form)", "is URL (http or https)"};
  // One rule serves both loops, as nothing but KnownData changes between the calls; colCheck keeps
  // its default, so the phrase does not depend on the check type being set.
  Rule r;
  for (int32_t code = 0; code < 9; ++code) {
    r.KnownData = code;
    EXPECT_EQ(r.KnownDataText(), phrases[code]);
  }
  // Takes the first code past the table, a negative one and a distant one. Each must give an empty
  // text, which is why Describe() ends in "T.C value " for code 9.
  for (int32_t code : {-1, 9, 1000}) {
    r.KnownData = code;
    EXPECT_EQ(r.KnownDataText(), "");
  }
  // A new rule has level 2, which reads "Field". Level 0 has no name, in line with the empty
  // condition it gets in the table above.
  EXPECT_EQ(Rule().LevelText(), "Field");
  r.level = 0;
  EXPECT_EQ(r.LevelText(), "");
}

}  // namespace
