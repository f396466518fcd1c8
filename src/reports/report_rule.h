#pragma once
// ReportRule: one rule of a run as the summary of an HTML execution report
// lists it, a plain value. The run fills it from its own per-rule counters
// at the run end (not from the records, which a report may leave out), so
// the counts are complete whatever the report lists.

#include <cstdint>
#include <string>

struct ReportRule {
  int32_t number = 0;       // 1-based among the rules of the run's kind
  std::string table;        // the rule's table
  std::string column;       // the rule's column
  std::string description;  // its note, or its readable description
  int64_t rowsChecked = 0;  // rows the rule was decided on
  int64_t wrongRows = 0;    // rows it found wrong (verification) or acted on (cleaning)
  // Why the rule could not run ("column 'mgp' not found in table 'cars'");
  // empty when it ran.
  std::string failure;
  bool couldNotRun = false;
};
