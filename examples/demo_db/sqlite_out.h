#pragma once
// SqliteOut: the generators' way into a new SQLite file. The file is built
// under a temporary name in one transaction and renamed to its name only
// when complete, so an interrupted run never leaves a half database where a
// script would take it for a finished one.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

// One value to insert.
struct Cell {
  enum Kind { kNull, kText, kInt, kReal, kBlob };
  Kind kind = kNull;
  std::string text;  // kText, kBlob
  int64_t i = 0;     // kInt
  double r = 0;      // kReal

  static Cell Null() { return {}; }
  static Cell Text(std::string s) { return {kText, std::move(s), 0, 0}; }
  static Cell Int(int64_t v) { return {kInt, {}, v, 0}; }
  static Cell Real(double v) { return {kReal, {}, 0, v}; }
  static Cell Blob(std::string bytes) { return {kBlob, std::move(bytes), 0, 0}; }
};
using Row = std::vector<Cell>;

class SqliteOut {
 public:
  SqliteOut() = default;
  ~SqliteOut();  // an unfinished file is removed
  SqliteOut(const SqliteOut&) = delete;
  SqliteOut& operator=(const SqliteOut&) = delete;

  // Starts a new database that will become `path`, and opens a transaction.
  // False (with Error()) when the temporary file cannot be made.
  bool Begin(const std::string& path);

  // Runs statements without results (table definitions).
  bool Exec(const std::string& sql);

  // Prepares the insert statement for the Insert calls that follow;
  // finishes the one before.
  bool PrepareInsert(const std::string& sql);
  // Inserts one row with the prepared statement.
  bool Insert(const Row& row);

  // The first column of the first row of a query, as an integer; -1 (with
  // Error()) when the query fails.
  int64_t Count(const std::string& sql);

  // Commits, closes and renames the file to its name. False on failure; the
  // temporary file is then removed.
  bool Finish();

  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& what);
  void Abandon();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::string path_, temp_, error_;
};
