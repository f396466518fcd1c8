#pragma once
// The check of a project's rules against the database, without running
// them: what would make a rule fail, or silently decide nothing, is found
// before a scheduled run meets it.
//
// For each enabled rule of either kind, in collection order:
//   - the table can be read ("select * from T where 1=0") and has the column;
//   - the row filter is one expression (no statement separator, as the
//     session's dialect reads it) and runs: "select * from T where (F) and
//     1=0", which reads no row (on an ODBC session inside a transaction
//     that is rolled back);
//   - a lookup query ("Compare with query result", "In query result set")
//     is one statement, its column references name columns of the table, and
//     it runs as "select * from (Q) sub where 1=0" with every reference
//     replaced by NULL. A subquery in FROM can only read (neither SQLite nor
//     PostgreSQL let a data-changing statement stand there), and on an ODBC
//     session it also runs inside a transaction that is rolled back;
//   - a "$$(...)" formula among the operands evaluates without error, an
//     "@'NAME'" operand names a column of the table;
//   - a pattern ("Matches pattern", a `like` comparison) compiles within the
//     pattern limits;
//   - the check type, comparison, action, well-known data and value library
//     codes exist, and a value library list can be read;
//   - a literal operand of "Compare with value" and the bounds of "Is in
//     range" read as the column's class: a whole number for an integer
//     column, a number for a real one, a date laid out as the session's
//     date format (GetDateFormatA) for a date or timestamp column. A SQLite
//     column without a declared type compares by each value's own class and
//     is not checked.
// Nothing here changes data or runs a statement the rules hold as written.
//
// Errors are problems in the result; nothing throws. Single-threaded.

#include <cstdint>
#include <string>
#include <vector>

#include "common/db.h"
#include "regex/regexp.h"

class RuleCollection;
class VLibrary;

// One problem of one rule.
struct RuleProblem {
  int32_t kind = 0;    // 0 verification, 1 cleaning
  int32_t number = 0;  // 1-based among the rules of its kind
  std::string table;
  std::string column;
  std::string text;
};

// "rule 3 (cars.mpg): TEXT" for a verification rule, "cleaning rule 2
// (cars.mpg): TEXT" for a cleaning rule.
std::string ProblemLine(const RuleProblem& p);

// What the check reads. Everything is borrowed for the call.
struct ProjectCheckSources {
  const RuleCollection* rules = nullptr;
  // The connected session the tables are read on (and lookup queries of
  // rules without a connection of their own). Required.
  CDB* db = nullptr;
  // The value library, opened; null: library lists are not read.
  VLibrary* library = nullptr;
  RegExpLimits patternLimits;
};

// The problems of the enabled rules, in rule order.
std::vector<RuleProblem> CheckProjectRules(const ProjectCheckSources& sources);

// True when `text` is laid out as the date mask `mask` ("YYYY-MM-DD",
// "DD.MM.YYYY", "DD-MON-YY" ...): a digit at every place of YYYY, YY, MM,
// DD and C, a month name at MON, every other character of the mask as it
// stands, month 1..12 and day 1..31. After the date a text may go on with a
// blank or a "T" (a timestamp's time).
bool LooksLikeDate(std::string_view text, std::string_view mask);
