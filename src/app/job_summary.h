#pragma once
// JobSummary: what one console run did, for the files that machines read
// (a scheduled job's monitor, a CI server): "--summary FILE.json" and
// "--junit FILE.xml". The console run fills it as it goes and writes the
// files at its end, also when it fails.
//
// JSON (SummaryJson): one object
//   version       the program's version
//   project       the project file's path as named, also when it is
//                 missing ("" when none was named or found)
//   started, ended  the run's start and end, ISO 8601 in UTC
//                 ("2026-12-18T20:15:59Z")
//   connection    the connection's description without any password
//   result        the result code (the exit status)
//   messages      every failure told on standard error, in order
//   runs          one object per run that took place:
//     kind        "verification" or "cleaning"
//     result      the result code of this run alone
//     connectionError, stopped
//     rules       one object per rule taking part: number, check (the check
//                 type's code), kind (its name), table, column,
//                 description (the note, or the rule's description),
//                 rowsChecked, wrongRows (for cleaning: rows acted on),
//                 firstWrongValues (at most five, as read), status ("ok" or
//                 "failed") and, when failed, reason
//     totals      rules, rowsRead, wrongRows, rulesWithHits, failedRules
//     report      asked, written, path, error
//     statements  (cleaning only) made, executed, refused, firstRefusal,
//                 rolledBack, executionSkipped
// Text that is no valid UTF-8 is written with U+FFFD in place of the bad
// bytes.
//
// JUnit XML (SummaryJUnit): <testsuites> with one <testsuite> per run and
// table (named "KIND.TABLE") and one <testcase> per rule (named "rule N
// (COLUMN): DESCRIPTION"). A verification rule that found wrong rows has a
// <failure> whose message gives the count and the first five wrong values;
// a rule that could not run has an <error> with the reason. A failure of the
// job outside any rule (no project, no connection, a report not written, a
// refused statement, a rolled back execution, a stop) is an <error> of a
// testcase in the suite "veldra". Every value goes through XmlEscape
// (common/utf8_text.h): the file is well-formed whatever the database holds.

#include <chrono>
#include <string>
#include <vector>

#include "engine/run_outcome.h"

struct JobSummary {
  std::string version;
  std::string project;
  std::string connection;
  std::chrono::system_clock::time_point started;
  std::chrono::system_clock::time_point ended;
  int result = 0;
  std::vector<std::string> messages;
  struct Run {
    RunOutcome outcome;
    int result = 0;
  };
  std::vector<Run> runs;
};

// `t` as ISO 8601 in UTC, to the second: "2026-12-18T20:15:59Z".
std::string IsoTime(std::chrono::system_clock::time_point t);

// The files' texts (above).
std::string SummaryJson(const JobSummary& job);
std::string SummaryJUnit(const JobSummary& job);

// Writes `text` to `path` atomically (a temporary file beside it, synced and
// renamed over it: reports/report_file.h). False, with the cause in
// `error`, when it cannot be written; an earlier file at `path` is then
// left as it was.
bool WriteSummaryFile(const std::string& path, const std::string& text, std::string& error);
