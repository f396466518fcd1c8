#pragma once
// The summary line of one console run: what it did, in one line for a
// person at the console (standard error, after the run's failures).
//
//   verification: 31 rules, 99,000 rows, 9,806 wrong values in 24 rules, 0 errors, 3.8 s; report PATH
//   cleaning: 2 rules, 3 rows, 6 changes in 2 rules, 6 statements: 5 executed, 1 refused, 1 error, 0.1 s; report PATH
//
// Counts carry "," between groups of three digits and seconds one decimal
// ".", whatever the locale. "errors" are the failure lines the run gave
// (FailureMessages in engine/run_outcome.h). A cleaning run says
// "rolled back, nothing was changed" or "not executed" instead of its
// executed and refused counts when its execution was rolled back or left
// out. A run ended by the stop request says "stopped" before its time. The tail is "; report PATH" for a written report, "; report not
// written" for one asked for and missing, and nothing without one.

#include <cstdint>
#include <string>

#include "engine/run_outcome.h"

// `n` with "," between groups of three digits ("-1,234,567").
std::string GroupedNumber(int64_t n);

// The line for `outcome`, which took `seconds`; no line end.
std::string SummaryLine(const RunOutcome& outcome, double seconds);
