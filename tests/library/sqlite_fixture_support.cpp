/*
 * Runs SQL scripts on database files through the plain SQLite API and filters log text by line.
 * Each script gets a connection of its own, closed before the function returns, so another
 * connection can see the changes.
 */
#include "library/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

void SqliteExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed assertion leaves only this function; the calling test goes on unless it checks for
  // the failure.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in: " << sql;
  // SQLite accepts null here, so the success path needs no test.
  sqlite3_free(err);
  sqlite3_close(db);
}

std::vector<std::string> LogLinesWith(const std::string& log_text, const std::string& needle) {
  std::vector<std::string> lines;
  std::istringstream in(log_text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(needle) != std::string::npos) lines.push_back(line);
  }
  return lines;
}
