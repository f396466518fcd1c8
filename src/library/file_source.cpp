#include "library/file_source.h"

#include <sqlite3.h>

// Interim: speaks to SQLite directly until the common database sessions are
// available; the steps are those the session version will take.

FileSource::FileSource() = default;

FileSource::~FileSource() { Close(); }

std::string FileSource::ConnectionString(const std::string& file_name, int read_only) {
  std::string text = "Database=" + file_name;
  if (read_only == 1) text += ";ReadOnly=1";
  return text;
}

int FileSource::Open(const std::string& file_name, int read_only) {
  Close();
  int flags = read_only == 1 ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (sqlite3_open_v2(file_name.c_str(), &session, flags, nullptr) != SQLITE_OK) {
    errorText = session ? sqlite3_errmsg(session) : "out of memory";
    Close();
    return 0;
  }
  connected = true;
  if (!CheckFile()) {
    Close();
    return 0;
  }
  return 1;
}

bool FileSource::CheckFile() {
  // SQLite opens a file lazily and reads a page only when a query needs it.
  // Check the whole file now, so that a damaged one fails here, once, and not
  // on every later list; the check reads the file in a few milliseconds.
  std::vector<std::string> rows;
  if (Query("pragma quick_check", &rows) != 0) return false;
  if (rows.size() != 1 || rows[0] != "ok") {
    std::string first = rows.empty() ? std::string("no result") : rows[0];
    for (char& c : first) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    errorText = "the file is damaged: " + first;
    return false;
  }
  // An empty file is a valid database without tables: as a library it is as
  // damaged as any.
  if (Query("select count(*) from sqlite_master", &rows) != 0) return false;
  if (rows.empty() || rows[0] == "0") {
    errorText = "the file holds no tables";
    return false;
  }
  return true;
}

void FileSource::Close() {
  if (session) sqlite3_close(session);
  session = nullptr;
  connected = false;
}

std::string FileSource::DistinctStatement(const std::string& table, const std::string& column,
                                          const std::string& where) {
  std::string sql = "select distinct " + column + " from " + table + " where " + column +
                    " is not null";
  if (!where.empty()) sql += " and " + where;
  return sql;
}

int FileSource::LoadDistinct(const std::string& table, const std::string& column,
                             const std::string& where, std::vector<std::string>& list) {
  return Query(DistinctStatement(table, column, where), &list);
}

int FileSource::Query(const std::string& sql, std::vector<std::string>* list) {
  if (list) list->clear();
  if (!connected) {
    errorText = "not connected";
    return 1;
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(session, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      if (text && list) {
        list->emplace_back(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      }
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) errorText = sqlite3_errmsg(session);
  sqlite3_finalize(stmt);
  return rc == SQLITE_OK ? 0 : 1;
}
