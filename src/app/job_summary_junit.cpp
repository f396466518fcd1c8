// The JUnit XML summary of a console run (app/job_summary.h).
#include <string>
#include <vector>

#include "app/job_summary.h"
#include "common/utf8_text.h"

namespace {

// The rules of one run on one table, in the order of the rules.
struct Suite {
  std::string table;
  // The pointers refer into the run's ruleResults, so a suite is usable only while that RunOutcome
  // lives and its vector is unchanged.
  std::vector<const RuleResult*> rules;
};

// Tables come out in the order of their first rule, and rules of one table are gathered even when
// they don't follow each other: tables A, B, A give suite A with the first and third rule, then
// suite B with the second.
std::vector<Suite> SuitesOf(const RunOutcome& outcome) {
  std::vector<Suite> suites;
  for (const RuleResult& r : outcome.ruleResults) {
    Suite* suite = nullptr;
    for (Suite& s : suites)
      if (s.table == r.table) suite = &s;
    // The suite is looked up afresh for each rule because emplace_back may move the vector's
    // elements, which would leave a pointer kept from an earlier rule dangling.
    if (!suite) {
      suite = &suites.emplace_back();
      suite->table = r.table;
    }
    suite->rules.push_back(&r);
  }
  return suites;
}

// Why rule `r` did not run, "" when it ran.
std::string ErrorOf(const RuleResult& r, const RunOutcome& outcome) {
  // The rule's own failure wins over the run's connection error, which otherwise stands for every
  // rule of that run. Callers take an empty text to mean that the rule ran.
  if (const RuleFailure* f = outcome.FailureOf(r.number)) return FailureReason(*f);
  if (!outcome.connectionError.empty())
    return "cannot connect to the database: " + outcome.connectionError;
  return "";
}

// "3 wrong rows; first values: 'a', 'b'".
std::string FailureMessage(const RuleResult& r) {
  // One wrong row with the value x gives "1 wrong row; first values: 'x'". Without stored values
  // the text ends after the count.
  std::string text = std::to_string(r.wrongRows) + (r.wrongRows == 1 ? " wrong row" : " wrong rows");
  for (size_t i = 0; i < r.firstWrongValues.size(); ++i) {
    text += i == 0 ? "; first values: '" : ", '";
    // The value goes in raw: Attribute escapes the finished message, and escaping here as well
    // would do it twice.
    text += r.firstWrongValues[i];
    text += '\'';
  }
  return text;
}

// Starts with a blank, so calls can follow the tag name and each other directly. Only the value is
// escaped; the name must already be a valid XML name.
void Attribute(std::string& out, const char* name, const std::string& value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += XmlEscape(value);
  out += '"';
}

// Counts given as int literals land here too. Even a literal 0, which could become a string by way
// of a null pointer, prefers the plain integer conversion.
void Attribute(std::string& out, const char* name, long long value) {
  Attribute(out, name, std::to_string(value));
}

void WriteSuite(std::string& out, const RunOutcome& outcome, const Suite& suite) {
  const std::string kind = RunKindName(outcome.kind);
  long long failures = 0, errors = 0;
  // The counts are attributes of the opening tag, so they need a pass of their own before the
  // testcases are written. A rule with an error is not also counted as a failure. The same two
  // conditions choose the elements below and feed the totals in SummaryJUnit; the three places
  // must stay in step.
  for (const RuleResult* r : suite.rules) {
    if (!ErrorOf(*r, outcome).empty())
      ++errors;
    else if (outcome.kind == 0 && r->wrongRows > 0)
      ++failures;
  }
  out += "  <testsuite";
  Attribute(out, "name", kind + "." + suite.table);
  Attribute(out, "tests", static_cast<long long>(suite.rules.size()));
  Attribute(out, "failures", failures);
  Attribute(out, "errors", errors);
  out += ">\n";
  for (const RuleResult* r : suite.rules) {
    out += "    <testcase";
    Attribute(out, "classname", kind + "." + suite.table);
    Attribute(out, "name",
              "rule " + std::to_string(r->number) + " (" + r->column + "): " + r->description);
    out += ">\n";
    const std::string error = ErrorOf(*r, outcome);
    if (!error.empty()) {
      out += "      <error";
      Attribute(out, "message", error);
      Attribute(out, "type", "could not run");
      // For a cleaning run (kind other than 0) wrongRows is the number of rows acted on, so hits
      // there leave the testcase passed.
      out += "/>\n";
    } else if (outcome.kind == 0 && r->wrongRows > 0) {
      out += "      <failure";
      Attribute(out, "message", FailureMessage(*r));
      Attribute(out, "type", "wrong rows");
      out += "/>\n";
    }
    // Written for every rule, also one that failed or could not run, so the row counts are there
    // whatever the status.
    out += "      <system-out>";
    out += XmlEscape(std::to_string(r->rowsChecked) + " rows checked, " +
                     std::to_string(r->wrongRows) +
                     (outcome.kind == 0 ? " wrong" : " acted on"));
    out += "</system-out>\n";
    out += "    </testcase>\n";
  }
  out += "  </testsuite>\n";
}

// The job itself: an error when the result code says that something could
// not be done or the run was stopped.
void WriteJobSuite(std::string& out, const JobSummary& job) {
  // Results 0 and 1 leave this testcase passed, so wrong rows alone show only in the suites of the
  // runs; 2 or 130, for example, make it an error.
  const bool failed = job.result == 2 || job.result >= 128;
  out += "  <testsuite";
  Attribute(out, "name", "veldra");
  Attribute(out, "tests", 1);
  Attribute(out, "failures", 0);
  Attribute(out, "errors", failed ? 1 : 0);
  out += ">\n    <testcase";
  Attribute(out, "classname", "veldra");
  Attribute(out, "name", "console run of " + (job.project.empty() ? "no project" : job.project));
  out += ">\n";
  if (failed) {
    // With result 2 and the messages "a" and "b" this gives "result code 2; a; b".
    std::string message = "result code " + std::to_string(job.result);
    for (const std::string& m : job.messages) message += "; " + m;
    out += "      <error";
    Attribute(out, "message", message);
    Attribute(out, "type", "result code");
    out += "/>\n";
  }
  out += "    </testcase>\n  </testsuite>\n";
}

}  // namespace

std::string SummaryJUnit(const JobSummary& job) {
  // The job's own testcase is counted from the start, with the same condition as in WriteJobSuite.
  // Two rules, one of which could not run, in a job with result 2 give tests 3 and errors 2.
  long long tests = 1, failures = 0, errors = job.result == 2 || job.result >= 128 ? 1 : 0;
  std::string suites;
  for (const JobSummary::Run& run : job.runs)
    for (const Suite& suite : SuitesOf(run.outcome)) {
      WriteSuite(suites, run.outcome, suite);
      for (const RuleResult* r : suite.rules) {
        ++tests;
        if (!ErrorOf(*r, run.outcome).empty())
          ++errors;
        else if (run.outcome.kind == 0 && r->wrongRows > 0)
          ++failures;
      }
    }
  // The suites are collected in their own string because the totals belong in the opening tag that
  // precedes them. The job's suite comes last, and is the only one when no run took place.
  WriteJobSuite(suites, job);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites";
  Attribute(out, "name", "veldra");
  Attribute(out, "tests", tests);
  Attribute(out, "failures", failures);
  Attribute(out, "errors", errors);
  Attribute(out, "timestamp", IsoTime(job.started));
  out += ">\n" + suites + "</testsuites>\n";
  return out;
}
