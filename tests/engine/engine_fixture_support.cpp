/*
 * Builds the surroundings in which the engine tests run rules: SQLite files on disk, connected
 * sessions, a redirected program log and a Runner wired to all of it. A Bench opens two sessions
 * on one connection string, one for the scan and one for lookups, and hands the Runner pointers to
 * its own members. A scan goes in a fixed order: rules are filled in, Start begins the run,
 * Prepare opens a table, and NextRow loads the row that Check and CheckPlanned then judge.
 */
#include "engine_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/log.h"
#include "support/test_env.h"

namespace enginetest {

void SqliteExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

std::string SqliteValue(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  // Read-only, so a mistyped path is not created as an empty database. A failed open, a bad query,
  // no row and a NULL all give "".
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      if (t) out = reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(st);
  }
  // Comes after the finalize, because sqlite3_close refuses a connection that still has
  // statements. It also runs after a failed open, which can still leave a handle to release.
  sqlite3_close(db);
  return out;
}

std::unique_ptr<CDB> Connect(int32_t dsType, const std::string& connection_string) {
  std::unique_ptr<CDB> db = CDB::newDB(dsType);
  CONN_INFO info;
  info.dsType = dsType;
  info.mode = 1;
  info.connectionString = connection_string;
  if (!CDB::isOK(db->Connect(info))) ADD_FAILURE() << "connect: " << db->LastError;
  return db;
}

Rule MakeRule(const std::string& table, const std::string& column, int32_t check,
              const std::string& value, int32_t op) {
  Rule r;
  r.table = table;
  r.column = column;
  r.colCheck = check;
  r.value = value;
  r.opCode = op;
  return r;
}

LogCapture::LogCapture() : old_(theLog.FilePath()) { theLog.SetFilePath(dir_.File("test.log")); }

// The body runs before dir_ is destroyed, so the log has left the temporary directory by the time
// that goes.
LogCapture::~LogCapture() { theLog.SetFilePath(old_); }

std::string LogCapture::Text() const { return ReadFile(dir_.File("test.log")); }

size_t LogCapture::Count(const std::string& text) const {
  const std::string log = Text();
  size_t n = 0;
  // Moving on by one character counts overlapping matches too: "aa" is found twice in "aaa".
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

std::string LibraryFile() { return testenv::BinaryDir() + "/bin/lib_vld.db"; }

Bench::Bench(int32_t dsType, const std::string& connection_string)
    : main(Connect(dsType, connection_string)),
      lookup(Connect(dsType, connection_string)),
      libraryPath(LibraryFile()) {
  settings.Add("NullIsNull", 1, 0, "0");
  settings.Add("DateConversion", 0, 0, "");
  Reset();
}

// The host points into this Bench, so the Bench must stay at its address while the Runner lives.
// The session lambdas read main and lookup when called, so a replaced session is picked up without
// a Reset.
void Bench::Reset() {
  RunnerHost host;
  host.rules = &rules;
  host.mainSession = [this] { return main.get(); };
  host.lookupSession = [this] { return lookup.get(); };
  host.ui = &ui;
  host.settings = &settings;
  host.consoleMode = &console;
  host.libraryPath = libraryPath;
  host.patternLimits = patternLimits;
  // The bench checks rules of its own on rows that a scan prepared for
  // other rules: every column must be there.
  host.readEveryColumn = readEveryColumn;
  runner = std::make_unique<Runner>(std::move(host));
}

void Bench::Start(int32_t kind, int32_t null_is_null, int32_t log_level) {
  settings.setInt("NullIsNull", null_is_null);
  settings.setInt("LogLevel", log_level);
  runner->StartRun(&page, kind);
}

int32_t Bench::Prepare(const std::string& table) {
  for (size_t i = 0; i < runner->tables.size(); ++i)
    if (runner->tables[i] == table) return runner->PrepareTable(static_cast<int32_t>(i));
  return 0;
}

// Result i belongs to plan entry i, which relies on the plan keeping the order of the list. A rule
// that holds on rows 1 and 3 grows from "" to "1" to "1,3".
std::vector<std::string> Bench::HeldRows(const std::vector<Rule>& list, const std::string& table) {
  rules.RemoveAll();
  for (const Rule& r : list) rules.Append(r);
  Start();
  std::vector<std::string> held(list.size());
  if (Prepare(table) != 1) {
    ADD_FAILURE() << "cannot read " << table << ": " << main->LastError;
    return held;
  }
  int row = 0;
  while (NextRow()) {
    ++row;
    for (size_t i = 0; i < runner->plan.size(); ++i)
      if (runner->CheckPlanned(runner->plan[i]) == 1) {
        if (!held[i].empty()) held[i] += ',';
        held[i] += std::to_string(row);
      }
  }
  main->CloseCursor(0);
  return held;
}

// Any fetch that is not OK ends the scan, so an error looks like the last row.
bool Bench::NextRow() {
  if (!CDB::isOK(main->Fetch(0))) return false;
  runner->ReadRow(1);
  return true;
}

int32_t Bench::Column(const std::string& name) const {
  for (size_t c = 0; c < runner->columns.size(); ++c)
    if (runner->columns[c].Name() == name) return static_cast<int32_t>(c);
  return -1;
}

// Needs a row loaded by NextRow. An unknown column fails the test and gives -1.
int32_t Bench::Check(const Rule& rule, const std::string& column) {
  const int32_t c = Column(column);
  if (c < 0) {
    ADD_FAILURE() << "no column " << column;
    return -1;
  }
  return runner->Conditions().CheckCondition(runner->rowValues[c], runner->rowNull[c], rule,
                                             runner->columns[c].sqlType);
}

std::vector<std::string> Bench::Messages(const std::string& caption) const {
  std::vector<std::string> out;
  for (const auto& m : ui.messages)
    if (m.caption == caption) out.push_back(m.text);
  return out;
}

}  // namespace enginetest
