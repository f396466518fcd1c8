/*
 * Checks a project file and its rules without running them, and reports what it finds as lines of
 * text. Causes that make a check impossible end early through Fail. After that, findings are
 * gathered in two lists: finished lines for the project as a whole, and rule problems that are
 * sorted before they become lines. Nothing is printed until the gathering is over, and whether the
 * list of lines is empty decides the exit status.
 */
#include "app/project_check_run.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/node_sessions.h"
#include "common/conn_info.h"
#include "common/db.h"
#include "common/log.h"
#include "common/sysreg.h"
#include "engine/project_check.h"
#include "library/vlibrary.h"
#include "project/enums.h"
#include "project/project_file.h"
#include "project/project_keys.h"
#include "project/rule_collection.h"

namespace {

// Writes `text` as one line: a driver's message of several records has a
// line break between them, which becomes a blank.
void Line(std::FILE* to, std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Each break character becomes its own blank, so a "\r\n" inside the text leaves two.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::fwrite(text.data(), 1, text.size(), to);
  std::fputc('\n', to);
  std::fflush(to);
}

// Returns the exit status 2, so that the caller can report and leave in one statement.
int Fail(std::FILE* err, const std::string& text) {
  const std::string line = "veldra: " + text;
  Line(err, line);
  theLog.Bug(line.c_str(), "Project check", nullptr, 0);
  return 2;
}

// The rule a "Rule<n>" section holds, as the check numbers it: its kind and
// its number among the rules of that kind.
RuleProblem RuleOfSection(const RuleCollection& rules, int32_t section) {
  RuleProblem p;
  // One counter per kind. The loop runs up to and including the wanted section, so the last rule
  // visited is the answer: with kinds 0, 0, 1 and section 3 the result is kind 1, number 1.
  int32_t numbers[2] = {0, 0};
  for (size_t i = 0; i < rules.Count() && static_cast<int32_t>(i) < section; ++i) {
    const Rule& r = rules.At(i);
    p.kind = r.isVeldra == 1 ? 1 : 0;
    p.number = ++numbers[p.kind];
    p.table = r.table;
    p.column = r.column;
  }
  return p;
}

}  // namespace

int RunProjectCheck(const std::string& project_path, const std::string& library_path,
                    std::FILE* out, std::FILE* err) {
  // With an error code the file test does not throw; a path that cannot be examined is reported as
  // not found.
  std::error_code ec;
  if (project_path.empty()) return Fail(err, "--check needs a project file (see --help)");
  if (!std::filesystem::is_regular_file(project_path, ec))
    return Fail(err, "project file not found: " + project_path);

  ProjectProperties properties;
  RuleCollection rules;
  const LoadedProject file = LoadProjectFile(project_path, true, properties, rules);
  if (file.unreadable) return Fail(err, "the project file cannot be read: " + project_path);
  {
    CSysReg store(project_path);
    // A file without [General] still counts as a project if it holds a connection. One with
    // [General] but no connection gets the more exact message below.
    if (!store.HasSection("General") && !file.hasConnection)
      return Fail(err, "not a project file (no [General] section, no connection): " +
                           project_path);
  }
  if (!file.hasConnection)
    return Fail(err, "the project holds no connection: " + project_path);

  const std::string folder = std::filesystem::path(project_path).parent_path().string();
  const CONN_INFO info = file.connection.ResolvedAgainst(folder);
  std::unique_ptr<CDB> db = CDB::newDB(info.dsType);
  if (!db) return Fail(err, "unknown data-source type " + std::to_string(info.dsType));
  if (!CDB::isOK(db->Connect(info)))
    return Fail(err, "cannot connect to the database (" + info.ConInfo(1, 0) + "): " + db->LastError);

  std::vector<std::string> lines;
  std::vector<RuleProblem> problems;
  if (file.damagedLines > 0)
    lines.push_back("project: " + std::to_string(file.damagedLines) +
                    " lines of the file are neither entries nor sections and are skipped");
  for (const UnknownProjectKey& k : FindUnknownProjectKeys(project_path)) {
    // RuleOfSection would answer with the last rule for a number past the end, so only sections
    // that match a loaded rule go there. Other keys are reported for the project.
    if (k.ruleNumber > 0 && static_cast<size_t>(k.ruleNumber) <= rules.Count()) {
      RuleProblem p = RuleOfSection(rules, k.ruleNumber);
      p.text = DescribeUnknownKey(k);
      problems.push_back(std::move(p));
    } else {
      lines.push_back("project: " + DescribeUnknownKey(k));
    }
  }

  // The cluster nodes: their entries, and each node that cannot be reached.
  for (const std::string& problem : file.nodeProblems) lines.push_back("project: " + problem);
  if (!file.nodes.Empty()) {
    // A copy, because the paths are rewritten against the project's folder, as was done for the
    // main connection.
    ClusterNodes nodes = file.nodes;
    if (info.dsType == 0)
      for (std::string& node : nodes.nodes) node = ResolveDatabasePath(node, folder);
    // The constructor does the probing, so the messages are complete at once. No worker session is
    // opened from it.
    const NodeSessions probe(info, nodes);
    for (const std::string& message : probe.Messages()) lines.push_back("project: " + message);
  }

  VLibrary library;
  // A library that does not open is not fatal: the rules are checked with a null library, and the
  // failure is reported further down if an enabled rule needs it.
  const bool library_open = library.Open(library_path, &theLog, nullptr) == 0;
  ProjectCheckSources sources;
  sources.rules = &rules;
  sources.db = db.get();
  sources.library = library_open ? &library : nullptr;
  for (RuleProblem& p : CheckProjectRules(sources)) problems.push_back(std::move(p));
  // Rule by rule, verification rules first, as the project file holds them.
  std::stable_sort(problems.begin(), problems.end(), [](const RuleProblem& a, const RuleProblem& b) {
    // Problems of the same rule compare equal, and the stable sort keeps their order: unknown
    // keys, added first, stay ahead of the findings of CheckProjectRules.
    return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
  });
  for (const RuleProblem& p : problems) lines.push_back(ProblemLine(p));
  if (!library_open) {
    // Only a problem for the rules that need the library.
    for (const Rule& r : rules.Rules())
      if (r.enabled != 0 && r.colCheck == kCheckInLibrary) {
        lines.push_back("project: the value library cannot be opened: " + library_path);
        // One line is enough, however many rules need the library.
        break;
      }
  }
  db->Disconnect();

  for (const std::string& line : lines) {
    Line(out, line);
    theLog.Bug(line.c_str(), "Project check", nullptr, 0);
  }
  if (lines.empty()) Line(out, "No problems found in " + project_path);
  // Problems found and a check that could not start both give 2; only the stream written to tells
  // them apart.
  return lines.empty() ? 0 : 2;
}
