/*
 * Drives one SQLite connection from Begin, through Exec, PrepareInsert and Insert, to Finish.
 * Begin comes first because it opens db_ and the transaction that Finish commits, and Insert needs
 * a prepared statement. A non-empty temp_ marks a file still to be removed, which lets Abandon
 * serve both the destructor and the failure paths of Finish. After other failures the connection
 * stays open until the destructor runs.
 */
#include "sqlite_out.h"

#include <unistd.h>

#include <cstdio>

SqliteOut::~SqliteOut() { Abandon(); }

void SqliteOut::Abandon() {
  // The statement goes first, since sqlite3_close refuses with SQLITE_BUSY while one is open.
  if (insert_ != nullptr) sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    ::unlink((temp_ + "-journal").c_str());
  }
  temp_.clear();
}

bool SqliteOut::Fail(const std::string& what) {
  // Keeps an error already set, so the first cause is not hidden by a later one; Exec and the
  // rename in Finish overwrite it instead.
  if (error_.empty()) {
    error_ = what;
    if (db_ != nullptr) error_ += ": " + std::string(sqlite3_errmsg(db_));
  }
  return false;
}

bool SqliteOut::Begin(const std::string& path) {
  path_ = path;
  temp_ = path + ".part" + std::to_string(::getpid());
  ::unlink(temp_.c_str());
  // A failed open usually still leaves a handle, which Fail reads for its message and Abandon
  // closes.
  if (sqlite3_open_v2(temp_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    return Fail("cannot create " + temp_);
  // A file being built needs no crash safety of its own: it is renamed into
  // place only when whole.
  return Exec("pragma journal_mode=off; pragma synchronous=off; begin");
}

bool SqliteOut::Exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    error_ = (message != nullptr ? message : "error") + std::string(" in: ") + sql;
    sqlite3_free(message);
    return false;
  }
  return true;
}

bool SqliteOut::PrepareInsert(const std::string& sql) {
  if (insert_ != nullptr) sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert_, nullptr) != SQLITE_OK)
    return Fail("cannot prepare " + sql);
  return true;
}

bool SqliteOut::Insert(const Row& row) {
  for (size_t i = 0; i < row.size(); ++i) {
    // SQLite numbers parameters from 1, so row[0] fills parameter 1.
    const int n = static_cast<int>(i) + 1;
    const Cell& c = row[i];
    switch (c.kind) {
      case Cell::kNull:
        sqlite3_bind_null(insert_, n);
        break;
      case Cell::kText:
        // SQLITE_STATIC means SQLite does not copy the bytes; row outlives the step, and the
        // bindings are cleared before returning.
        sqlite3_bind_text(insert_, n, c.text.data(), static_cast<int>(c.text.size()),
                          SQLITE_STATIC);
        break;
      case Cell::kInt:
        sqlite3_bind_int64(insert_, n, c.i);
        break;
      case Cell::kReal:
        sqlite3_bind_double(insert_, n, c.r);
        break;
      case Cell::kBlob:
        sqlite3_bind_blob(insert_, n, c.text.data(), static_cast<int>(c.text.size()),
                          SQLITE_STATIC);
        break;
    }
  }
  const int rc = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  return rc == SQLITE_DONE || Fail("insert failed");
}

int64_t SqliteOut::Count(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    Fail("cannot prepare " + sql);
    return -1;
  }
  int64_t n = -1;
  if (sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  else
    Fail("query failed: " + sql);
  sqlite3_finalize(st);
  return n;
}

bool SqliteOut::Finish() {
  if (insert_ != nullptr) sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (!Exec("commit")) {
    Abandon();
    return false;
  }
  if (sqlite3_close(db_) != SQLITE_OK) {
    Fail("cannot close");
    db_ = nullptr;
    Abandon();
    return false;
  }
  db_ = nullptr;
  // On POSIX, rename replaces an existing file at path_ in one step.
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    error_ = "cannot rename " + temp_ + " to " + path_;
    Abandon();
    return false;
  }
  // Tells the destructor that nothing is left to remove.
  temp_.clear();
  return true;
}
