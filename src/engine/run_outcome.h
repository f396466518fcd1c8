#pragma once
// RunOutcome: what one run ended with, for its caller to judge and to tell
// the user: the rules that could not run and why, the totals, the report and,
// for a cleaning run, what became of its statements.
//
// The Runner fills it during the run (Runner::outcome) and leaves it as it is
// until the next run starts. A rule's failure is recorded once, at its first
// occurrence, never per row.
//
// A plain value type: copies are independent.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Why a rule could not run (or ran without meaning).
enum class RuleFailureCause {
  kTableNotFound,   // its table cannot be found (the select of it fails)
  kTableUnreadable,  // its table is there, but reading its rows failed
  kColumnNotFound,  // its column is not among the table's columns
  kRowFilter,       // its row filter failed in the database
  kFilterRefused,   // its row filter holds a statement separator
  kFormula,         // a $$ formula of its values does not evaluate
  kLookup,          // its lookup query failed or had no session
  kDateValue,       // a compared value is not a date in the session's format
  kScanBroken,      // its table's scan failed before its end (a lost connection)
};

struct RuleFailure {
  int32_t number = 0;  // 1-based, among the rules of the run's kind
  std::string table;
  std::string column;
  RuleFailureCause cause = RuleFailureCause::kTableNotFound;
  // The database's, the evaluator's or the check's own words ("" when
  // nothing more is known).
  std::string reason;
};

// What one rule of the run did: the rows it was decided on, the rows it
// found wrong (verification) or acted on (cleaning), and the first of those
// rows' values as read ("NULL" for a NULL), at most kFirstWrongValues.
struct RuleResult {
  static constexpr size_t kFirstWrongValues = 5;
  int32_t number = 0;  // 1-based, among the rules of the run's kind
  int32_t check = 0;   // the rule's check type (colCheck)
  std::string table;
  std::string column;
  // The rule's note, or its readable description when it has none.
  std::string description;
  int64_t rowsChecked = 0;
  int64_t wrongRows = 0;
  std::vector<std::string> firstWrongValues;
};

struct RunOutcome {
  int32_t kind = 0;  // 0 verification, 1 cleaning

  // The run had no usable database session: its message ("" when it had).
  std::string connectionError;
  // The stop request ended the run early.
  bool stopped = false;
  // In the order found; one entry per rule at most.
  std::vector<RuleFailure> failures;
  // Every rule taking part, in the order of the rules, filled by the row
  // loops (a rule whose table cannot be read keeps its zeros).
  std::vector<RuleResult> ruleResults;

  // Totals: the rules taking part, the rows read over all scans, the wrong
  // rows (verification) or performed actions (cleaning), and the rules that
  // found at least one.
  int64_t rules = 0;
  int64_t rowsRead = 0;
  int64_t wrongRows = 0;
  int64_t rulesWithHits = 0;

  // The report: asked for (a file name was given), written, its expanded
  // path and, when it could not be written, why.
  bool reportAsked = false;
  bool reportWritten = false;
  std::string reportPath;
  std::string reportError;

  // Cleaning: statements made, executed (and standing) and refused; the
  // first refusal's message; whether the execution was rolled back as a
  // whole (nothing it did stands); whether it was left out altogether
  // because the report could not be written.
  int64_t statementsMade = 0;
  int64_t executed = 0;
  int64_t refused = 0;
  std::string firstRefusal;
  bool rolledBack = false;
  bool executionSkipped = false;

  // True when something could not be done: no connection, a rule that could
  // not run, a report asked for and not written, a refused statement, a
  // rolled back or skipped execution.
  bool Failed() const;
  // The failure recorded for rule `number`, or null.
  const RuleFailure* FailureOf(int32_t number) const;
};

// The run's kind as the messages name it: "verification" or "cleaning".
const char* RunKindName(int32_t kind);

// One line per failure of `outcome`, naming what failed and the rules it
// affects; rules that failed for one cause on one table (and with one
// reason) share a line:
//   cannot connect to the database: MESSAGE
//   table 'carz' not found (rules 3, 4): MESSAGE
//   column 'mgp' not found in table 'cars' (rule 5)
//   rule 6: the row filter failed: MESSAGE
//   rule 7: formula error 80: TEXT
//   table 'cars' was not read to its end (rule 2): the connection (ODBC:
//     ...) was lost after row 10000: MESSAGE
// then the report and the execution (a report not written, refused
// statements, a rolled back or skipped execution).
std::vector<std::string> FailureMessages(const RunOutcome& outcome);

// The reason of one rule's failure as a report lists it ("column 'mgp' not
// found in table 'cars'").
std::string FailureReason(const RuleFailure& failure);
