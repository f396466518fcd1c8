#include "library/file_source.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "common/conn_string.h"
#include "common/db.h"
#include "library/library_stamp.h"

FileSource::FileSource() : session(CDB::newDB(DS_SQLITE)) {}

FileSource::~FileSource() { Close(); }

std::string FileSource::ConnectionString(const std::string& file_name, int read_only) {
  // Append writes a path holding ';', '=' or braces in braces, so no file
  // name can add attributes of its own.
  std::string text = connstr::Append("", "Database", file_name);
  if (read_only == 1) text = connstr::Append(text, "ReadOnly", "1");
  return text;
}

std::string FileSource::DistinctStatement(const std::string& table, const std::string& column,
                                          const std::string& where) {
  std::string sql = "select distinct " + column + " from " + table + " where " + column +
                    " is not null";
  if (!where.empty()) sql += " and " + where;
  return sql;
}

int FileSource::Open(const std::string& file_name, int read_only) {
  if (!session) session = CDB::newDB(DS_SQLITE);  // reopened after Close
  if (!session) {
    errorText = "No SQLite session";
    return 0;
  }
  CONN_INFO info;
  info.dsType = DS_SQLITE;
  info.mode = 1;
  info.connectionString = ConnectionString(file_name, read_only);
  if (!CDB::isOK(session->Connect(info))) {
    errorText = session->LastError;
    return 0;
  }
  if (!CheckFile(file_name)) {
    session->Disconnect();
    return 0;
  }
  return 1;
}

bool FileSource::CheckFile(const std::string& file_name) {
  // SQLite opens a file lazily and reads a page only when a query needs it.
  // Check the whole file now, so that a damaged one fails here, once, and not
  // on every later list. A file stamped by the build is read once and its
  // checksum compared, which finds any changed byte; any other file gets
  // SQLite's check of its structure, which costs several times as much.
  std::vector<std::string> rows;
  std::string content;
  {
    std::ifstream in(file_name, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size > 0) {
      content.resize(static_cast<size_t>(size));
      in.seekg(0);
      if (!in.read(content.data(), size)) content.clear();  // unreadable: the structure check
    }
  }
  if (library_stamp::IsStamped(content)) {
    if (!library_stamp::StampHolds(content)) {
      errorText = "The file is damaged: its content differs from the checksum it was built with";
      return false;
    }
  } else if (Query("pragma quick_check", &rows) != 0) {
    return false;
  } else if (rows.size() != 1 || rows[0] != "ok") {
    std::string first = rows.empty() ? std::string("no result") : rows[0];
    for (char& c : first) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    errorText = "The file is damaged: " + first;
    return false;
  }
  // An empty file is a valid database without tables: as a library it is as
  // damaged as any.
  if (Query("select count(*) from sqlite_master", &rows) != 0) return false;
  if (rows.empty() || rows[0] == "0") {
    errorText = "The file holds no tables";
    return false;
  }
  return true;
}

void FileSource::Close() {
  if (!session) return;
  session->Disconnect();
  session.reset();
}

int FileSource::LoadDistinct(const std::string& table, const std::string& column,
                             const std::string& where, std::vector<std::string>& list) {
  // The table's row count bounds the list: sized once, a long list is not
  // copied over and over as it grows (for 44,000 first names that halves
  // the read). A count that fails leaves the growing to the list.
  std::vector<std::string> count;
  if (Query("select count(*) from " + table, &count) == 0 && count.size() == 1) {
    constexpr unsigned long long kMostReserved = 1ull << 22;
    const unsigned long long rows = std::strtoull(count[0].c_str(), nullptr, 10);
    list.clear();
    list.reserve(static_cast<size_t>(std::min(rows, kMostReserved)));
  }
  return Query(DistinctStatement(table, column, where), &list);
}

int FileSource::Query(const std::string& sql, std::vector<std::string>* list) {
  if (list) list->clear();
  if (!session) {
    errorText = "The file data source is closed";
    return 1;
  }
  StmtId stmt = 0;
  DbStatus status = session->AllocStatement(stmt);
  if (!CDB::isOK(status)) {
    errorText = session->LastError;
    return 1;
  }
  status = session->ExecuteDirect(sql, stmt);
  if (!CDB::isOK(status)) {
    errorText = session->LastError;
  } else {
    std::string text;
    DbStatus fetched;
    while (CDB::isOK(fetched = session->Fetch(stmt))) {
      int32_t length = 512;
      status = session->GetData(1, text, length, stmt, 0);
      if (CDB::isOK(status) && list) list->push_back(text);
    }
    // A read that breaks off (a damaged page, a lost file) is a failure, not
    // a shorter list.
    if (fetched == DbStatus::kError) status = DbStatus::kError;
    if (!CDB::isOK(status)) errorText = session->LastError;
  }
  session->FreeStatement(stmt);
  if (!CDB::isOK(status) && list) list->clear();
  return CDB::isOK(status) ? 0 : 1;
}
