// The summary line of a console run, from run outcomes as the Runner leaves
// them.
#include "app/console_summary_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>

namespace {

// Checks the text that GroupedNumber and SummaryLine build from plain values, without running the
// program. The first test fixes the number format under a foreign locale; the second fills
// RunOutcome objects by hand, deriving the failing variants from two good ones so that a changed
// field can be matched to its change in the line.
TEST(ConsoleSummaryLineTest, NumbersAreGroupedByThreesWhateverTheLocale) {
  // A locale with another thousands separator and decimal point must not
  // change the line (when the system has one).
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  // INT64_MIN is the hard case: its magnitude does not fit into int64_t, so simply negating it
  // would overflow.
  const struct {
    int64_t n;
    const char* text;
  } cases[] = {{0, "0"},           {7, "7"},
               {999, "999"},       {1000, "1,000"},
               {99000, "99,000"},  {1234567, "1,234,567"},
               {-1000, "-1,000"},  {INT64_MIN, "-9,223,372,036,854,775,808"},
               {INT64_MAX, "9,223,372,036,854,775,807"}};
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.n), c.text) << c.n;
  RunOutcome o;
  // One rule must read "1 rule" while a count of zero takes the plural. The seconds keep their
  // point, although German writes 3,8.
  o.rules = 1;
  EXPECT_EQ(SummaryLine(o, 3.84), "verification: 1 rule, 0 rows, 0 wrong values in 0 rules, 0 errors, 3.8 s");
  // The locale belongs to the whole process, so it is set back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

TEST(ConsoleSummaryLineTest, EachRunSaysWhatItDidAndWhereItsReportIs) {
  RunOutcome verification;
  verification.rules = 31;
  verification.rowsRead = 99000;
  verification.wrongRows = 9806;
  verification.rulesWithHits = 24;
  verification.reportAsked = verification.reportWritten = true;
  verification.reportPath = "examples/out/verification-report.html";

  // The line shows 3 errors: the two rules added here and the report that was asked for but not
  // written.
  RunOutcome failing = verification;
  failing.failures.push_back({3, "carz", "mpg", RuleFailureCause::kTableNotFound, ""});
  failing.failures.push_back({5, "cars", "mgp", RuleFailureCause::kColumnNotFound, ""});
  failing.reportWritten = false;

  RunOutcome cleaning;
  cleaning.kind = 1;
  cleaning.rules = 2;
  cleaning.rowsRead = 3;
  cleaning.wrongRows = 6;
  cleaning.rulesWithHits = 2;
  cleaning.statementsMade = 6;
  cleaning.executed = 5;
  cleaning.refused = 1;
  cleaning.reportAsked = cleaning.reportWritten = true;
  cleaning.reportPath = "out/clean.html";

  // The copy keeps refused at 1, which still counts as one of the 2 errors, while the line gives
  // the rollback in place of the executed and refused counts.
  RunOutcome rolledBack = cleaning;
  rolledBack.rolledBack = true;
  rolledBack.executed = 0;
  rolledBack.stopped = true;

  // No refusal is left here; the 2 errors are the skipped execution and the missing report.
  RunOutcome skipped = cleaning;
  skipped.executed = skipped.refused = 0;
  skipped.executionSkipped = true;
  skipped.reportWritten = false;

  const struct {
    const char* name;
    const RunOutcome* outcome;
    double seconds;
    const char* line;
  } cases[] = {
      {"verification", &verification, 3.8,
       "verification: 31 rules, 99,000 rows, 9,806 wrong values in 24 rules, 0 errors, 3.8 s; "
       "report examples/out/verification-report.html"},
      {"rules that could not run, no report", &failing, 0.04,
       "verification: 31 rules, 99,000 rows, 9,806 wrong values in 24 rules, 3 errors, 0.0 s; "
       "report not written"},
      {"cleaning with a refusal", &cleaning, 12.25,
       "cleaning: 2 rules, 3 rows, 6 changes in 2 rules, 6 statements: 5 executed, 1 refused, "
       "1 error, 12.2 s; report out/clean.html"},
      {"rolled back by a stop", &rolledBack, 1,
       "cleaning: 2 rules, 3 rows, 6 changes in 2 rules, 6 statements: rolled back, nothing was "
       "changed, 2 errors, stopped, 1.0 s; report out/clean.html"},
      {"not executed without its report", &skipped, 0.5,
       "cleaning: 2 rules, 3 rows, 6 changes in 2 rules, 6 statements: not executed, 2 errors, "
       "0.5 s; report not written"},
  };
  // 12.25 is held exactly in binary and lies halfway between two results; the expected 12.2 is the
  // one with the even last digit. A run of 0.04 s shows as 0.0 s.
  for (const auto& c : cases) EXPECT_EQ(SummaryLine(*c.outcome, c.seconds), c.line) << c.name;
}

}  // namespace
