#pragma once
// Test fixtures of the engine: SQLite files made with the sqlite3 API, rules,
// and a Runner wired to a session of the test's own (never to the program's
// global sessions).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/db.h"
#include "common/settings.h"
#include "engine/exec_page.h"
#include "engine/runner.h"
#include "project/rule.h"
#include "project/rule_collection.h"
#include "regex/regexp.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace enginetest {

// Runs `sql` (several statements allowed) on the SQLite file `path`,
// creating the file when it is missing. Fails the test on an error.
void SqliteExec(const std::string& path, const std::string& sql);

// The single value of a one-row, one-column query on the SQLite file, as
// text ("" for none).
std::string SqliteValue(const std::string& path, const std::string& sql);

// A connected session of `dsType` with `connection_string`; fails the test
// (and returns a session that is not connected) when it cannot connect.
std::unique_ptr<CDB> Connect(int32_t dsType, const std::string& connection_string);

// A verification rule on `table`.`column` with check `check`.
Rule MakeRule(const std::string& table, const std::string& column, int32_t check,
              const std::string& value = "", int32_t op = 0);

// A Runner over its own sessions, settings, page and scripted UI.
struct Bench {
  explicit Bench(int32_t dsType, const std::string& connection_string);

  // Rebuilds the Runner (for a new library path or host).
  void Reset();
  // StartRun of `kind` with NullIsNull and LogLevel as given.
  void Start(int32_t kind = 0, int32_t null_is_null = 0, int32_t log_level = 0);
  // Prepares the first table whose name is `table`; returns PrepareTable's
  // result (0 when the table is not in the list).
  int32_t Prepare(const std::string& table);
  // Fetches the next row and reads it; false at the end.
  bool NextRow();
  // Replaces the rules by `rules`, starts a run, scans `table` and gives for
  // each planned rule the rows (from 1) on which its condition held, joined
  // as "1,3" (an undecided condition does not hold). Fails the test when
  // the table cannot be read.
  std::vector<std::string> HeldRows(const std::vector<Rule>& rules, const std::string& table);
  // The position of column `name` in runner.columns, or -1.
  int32_t Column(const std::string& name) const;
  // The runner's ConditionEvaluator::CheckCondition of `rule` on column
  // `column` of the current row.
  int32_t Check(const Rule& rule, const std::string& column);
  // Messages shown with the caption `caption`.
  std::vector<std::string> Messages(const std::string& caption) const;

  std::unique_ptr<CDB> main;
  std::unique_ptr<CDB> lookup;
  RuleCollection rules;
  Settings settings;
  ScriptedUi ui;
  ExecutionPage page;
  int32_t console = 0;
  std::string libraryPath;
  // The bounds of the Runner's pattern searches (Reset applies a change).
  RegExpLimits patternLimits;
  // Whether a scan reads every column (Reset applies a change). On by
  // default: Check and CheckCondition try rules of their own on rows that
  // were read for the bench's rules.
  bool readEveryColumn = true;
  std::unique_ptr<Runner> runner;
};

// Points the program log at a file of its own for the life of the object.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // The number of log entries that contain `text`.
  size_t Count(const std::string& text) const;
  std::string Text() const;

 private:
  TempDir dir_;
  std::string old_;
};

// The path of the value library file in the build tree.
std::string LibraryFile();

}  // namespace enginetest
