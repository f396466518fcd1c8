#pragma once
// FileSource: a small read-only data source over a database file, apart from
// the project's connection. It owns its own SQLite session (common/db.h),
// opens the file with it and reads lists of values with one-column queries on
// a private statement.
// The value library (vlibrary.h) is its only user.
//
// Failures are reported only through the results and `errorText`; a
// FileSource shows nothing and logs nothing (its owner does). Single-threaded.

#include <memory>
#include <string>
#include <vector>

class CDB;

class FileSource {
 public:
  // Not open; `errorText` empty.
  FileSource();
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // The connection string for `file_name`: "Database=<file_name>", followed
  // by ";ReadOnly=1" when `read_only` is 1. A name holding ';', '=', braces
  // or blanks is written in braces, so that it cannot add attributes.
  static std::string ConnectionString(const std::string& file_name, int read_only);

  // The statement LoadDistinct runs: "select distinct <column> from <table>
  // where <column> is not null", with " and <where>" appended when `where` is
  // not empty.
  static std::string DistinctStatement(const std::string& table, const std::string& column,
                                       const std::string& where);

  // Opens the database file `file_name` (read-only when `read_only` is 1).
  // Returns 1 when connected, 0 when not: the file is missing, is not a
  // database, is damaged anywhere (the whole file is checked: against its
  // checksum when the build stamped it, library_stamp.h, else by SQLite's
  // check of its structure), or holds no tables; `errorText` then says why,
  // and every later query fails.
  int Open(const std::string& file_name, int read_only);

  // Disconnects and frees the session. Later queries fail; a later Open
  // makes a new session.
  void Close();

  // Reads the distinct non-NULL values of `column` in `table` into `list`
  // with DistinctStatement (table, column, where), after counting the
  // table's rows to size `list` once. The three texts go
  // into the statement unchanged: they must be trusted SQL, never data.
  // Returns 0 on success, 1 on failure (`errorText` says why).
  int LoadDistinct(const std::string& table, const std::string& column, const std::string& where,
                   std::vector<std::string>& list);

  // Runs `sql` and appends the first column of each row to `list` (emptied
  // first) when `list` is not null; a NULL reads as the empty text, a row
  // whose value cannot be read is left out. Returns 0 on success (no row is a
  // success), 1 on failure, also when the rows break off before the last
  // (`errorText` says why; `list` is then empty: a partial list is no list).
  int Query(const std::string& sql, std::vector<std::string>* list);

  // The text of the last failure; empty until one happens.
  std::string errorText;

 private:
  // After connecting to `file_name`: whether the file reads as a sound
  // database with at least one table; sets `errorText` when not.
  bool CheckFile(const std::string& file_name);

  std::unique_ptr<CDB> session;  // a SQLite session, owned; null after Close
};
