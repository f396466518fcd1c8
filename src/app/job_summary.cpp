// The JSON summary of a console run, and what both summaries share: the
// time stamps and the atomic file write.
#include "app/job_summary.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "project/enums.h"
#include "reports/report_file.h"

namespace {

using nlohmann::json;

// Builds one rule's entry with a status of "ok" or "failed"; "reason" is present only when it
// failed. The rule's own failure is looked up by number first, so its specific reason wins over
// the connection error shared by the whole run.
json RuleJson(const RuleResult& r, const RunOutcome& outcome) {
  json rule = {
      {"number", r.number},
      {"check", r.check},
      {"kind", CheckTypeName(r.check)},
      {"table", r.table},
      {"column", r.column},
      {"description", r.description},
      {"rowsChecked", r.rowsChecked},
      {"wrongRows", r.wrongRows},
      {"firstWrongValues", r.firstWrongValues},
  };
  const RuleFailure* failure = outcome.FailureOf(r.number);
  if (failure != nullptr) {
    rule["status"] = "failed";
    rule["reason"] = FailureReason(*failure);
  } else if (!outcome.connectionError.empty()) {
    // Without a connection no rule ran.
    rule["status"] = "failed";
    rule["reason"] = "cannot connect to the database: " + outcome.connectionError;
  } else {
    rule["status"] = "ok";
  }
  return rule;
}

json RunJson(const JobSummary::Run& run) {
  const RunOutcome& o = run.outcome;
  // Made an array explicitly, so a run without rule results gives [] and not null.
  json rules = json::array();
  for (const RuleResult& r : o.ruleResults) rules.push_back(RuleJson(r, o));
  json out = {
      {"kind", RunKindName(o.kind)},
      {"result", run.result},
      {"connectionError", o.connectionError},
      {"stopped", o.stopped},
      {"rules", std::move(rules)},
      {"totals",
       {{"rules", o.rules},
        {"rowsRead", o.rowsRead},
        {"wrongRows", o.wrongRows},
        {"rulesWithHits", o.rulesWithHits},
        {"failedRules", o.failures.size()}}},
      {"report",
       {{"asked", o.reportAsked},
        {"written", o.reportWritten},
        {"path", o.reportPath},
        {"error", o.reportError}}},
  };
  // Only a cleaning run has "statements", so a reader of the summary has to allow for the key
  // being absent.
  if (o.kind == 1)
    out["statements"] = {{"made", o.statementsMade},       {"executed", o.executed},
                         {"refused", o.refused},           {"firstRefusal", o.firstRefusal},
                         {"rolledBack", o.rolledBack},     {"executionSkipped", o.executionSkipped}};
  return out;
}

}  // namespace

// Gives UTC in whole seconds, which is what the closing Z states. gmtime_r fills the local struct
// instead of a buffer shared between calls. A four-digit year makes 20 characters, well within the
// array.
std::string IsoTime(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The json type keeps object keys sorted, so the output starts with "connection" whatever order
// the fields are listed in here. The runs keep their order because they are an array. Text is
// indented by two spaces and non-ASCII characters are written as they are, not as escapes.
std::string SummaryJson(const JobSummary& job) {
  json runs = json::array();
  for (const JobSummary::Run& run : job.runs) runs.push_back(RunJson(run));
  const json doc = {
      {"version", job.version},
      {"project", job.project},
      {"started", IsoTime(job.started)},
      {"ended", IsoTime(job.ended)},
      {"connection", job.connection},
      {"result", job.result},
      {"messages", job.messages},
      {"runs", std::move(runs)},
  };
  // Database values may be any bytes: bad UTF-8 becomes U+FFFD instead of
  // an exception.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Returns true only after Commit succeeds; writing to the stream alone doesn't complete the file.
// On failure error takes the file's own message, and on success it is left untouched, so the
// caller should go by the return value.
bool WriteSummaryFile(const std::string& path, const std::string& text, std::string& error) {
  ReportFile file;
  if (!file.Create(path)) {
    error = file.Error();
    return false;
  }
  file.Stream() << text;
  if (!file.Commit()) {
    error = file.Error();
    return false;
  }
  return true;
}
