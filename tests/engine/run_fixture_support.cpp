/*
 * Runs verifications and cleanings in tests. The bench holds two database sessions, the rules,
 * settings, flags and page, and Rebuild passes access to them to a new Runner. A test sets the
 * rules, calls Verify or Clean, then compares the report file, the page or what the scripted
 * reviewer recorded.
 */
#include "run_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine_fixture.h"
#include "project/enums.h"

namespace runtest {

ReviewChoice ScriptedReviewer::ChooseStatements(StatementReview& review, ExecutionPage*) {
  ++calls;
  // These lists describe the latest review only, while calls and doneCalls keep adding up across
  // runs.
  shown.clear();
  statuses.clear();
  positions.clear();
  for (int32_t i = 0; i < review.Count(); ++i) shown.push_back(review.Statement(i));
  // With no script set, the review is answered with kExecute.
  return script ? script(review) : ReviewChoice::kExecute;
}

void ScriptedReviewer::ExecutionProgress(const std::string& status, int32_t position) {
  statuses.push_back(status);
  positions.push_back(position);
}

void ScriptedReviewer::ExecutionDone(const ExecCounts& done) {
  ++doneCalls;
  counts = done;
}

Rule CleanRule(const std::string& table, const std::string& column, int32_t check,
               const std::string& value, int32_t action, const std::string& params) {
  Rule r = enginetest::MakeRule(table, column, check, value);
  r.isVeldra = 1;
  r.Action = action;
  r.ActParams = params;
  return r;
}

std::vector<std::string> Texts(const std::vector<BoundStatement>& statements) {
  std::vector<std::string> out;
  for (const BoundStatement& st : statements) out.push_back(st.text);
  return out;
}

RunBench::RunBench(int32_t dsType, const std::string& connection_string)
    : main(enginetest::Connect(dsType, connection_string)),
      lookup(enginetest::Connect(dsType, connection_string)) {
  settings.Add("NullIsNull", 1, 0, "0");
  settings.Add("DateConversion", 0, 0, "");
  settings.Add("OpenReport", 1, 0, "0");
  Rebuild(nullptr);
}

// Replaces only the runner: sessions, rules and settings stay. The host points at the bench's own
// members, so later SetRules calls need no rebuild, but values set on the old runner, such as
// scanPageRows, are lost.
void RunBench::Rebuild(TableProgressFn display, bool every_column, bool integers_as_text) {
  RunnerHost host;
  host.rules = &rules;
  host.mainSession = [this] { return main.get(); };
  host.lookupSession = [this] { return lookup.get(); };
  host.ui = &ui;
  host.settings = &settings;
  host.consoleMode = &console;
  host.stopRequested = &stop;
  host.libraryPath = enginetest::LibraryFile();
  host.reviewer = &reviewer;
  host.tableProgress = std::move(display);
  host.readEveryColumn = every_column;
  host.workerSession = workerSession;
  host.integersAsText = integers_as_text;
  runner = std::make_unique<Runner>(std::move(host));
}

int32_t RunBench::Verify(const std::string& report, int32_t format, int32_t run_one) {
  // The runner takes run_one before format, the reverse of this signature; both are int32_t, so a
  // swap would compile.
  return runner->RunVerification(&page, run_one, format, report);
}

int32_t RunBench::Clean(const std::string& report, int32_t format, int32_t run_one) {
  return runner->RunCleaning(&page, run_one, format, report);
}

void RunBench::SetRules(const std::vector<Rule>& list) {
  rules.RemoveAll();
  for (const Rule& r : list) rules.Append(r);
}

std::vector<std::string> RunBench::ReportLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    // Drops one carriage return, so "a\r\n" and "a\n" both give "a".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string RunBench::PageLine(int32_t line) const {
  return page.Text(line, 1) + "|" + page.Text(line, 2) + "|" + page.Text(line, 3) + "|" +
         page.Text(line, 4);
}

}  // namespace runtest
