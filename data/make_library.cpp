// make_library: builds the value library file from its text sources.
//
//   make_library OUT.db TABLE[:KEY]=FILE.tsv [TABLE[:KEY]=FILE.tsv ...]
//
// Each source is a tab-separated UTF-8 file whose first line names the
// columns; every later line is one row with exactly that many fields. Every
// column is TEXT; an empty field is stored as NULL. A table given with a KEY
// column is stored in the order of that column (a table without row ids,
// KEY its primary key): a list of distinct values of it then reads in one
// pass over the table, without sorting. Its values must be there and
// distinct; an empty or repeated one fails the build. The file is written under
// a temporary name, stamped with a checksum of its content (so that opening
// it can check it quickly, library/library_stamp.h), and renamed over OUT.db
// only when complete, so a failed build never leaves a half-written library
// behind. Exit status 0 on
// success, 1 with a message on standard error otherwise.

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "library/library_stamp.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Table and column names go into SQL: only plain identifiers are taken.
bool IsIdentifier(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

class Builder {
 public:
  explicit Builder(sqlite3* db) : db_(db) {}

  bool Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "make_library: %s: %s\n", sql.c_str(), err ? err : "?");
      sqlite3_free(err);
      return false;
    }
    return true;
  }

  // Creates `table` from the source file `path` and fills it; with a `key`
  // column, as a table ordered by that column.
  bool AddTable(const std::string& table, const std::string& key, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "make_library: cannot read %s\n", path.c_str());
      return false;
    }
    std::string line;
    if (!ReadLine(in, line)) {
      std::fprintf(stderr, "make_library: %s is empty\n", path.c_str());
      return false;
    }
    std::vector<std::string> columns = SplitTabs(line);
    if (!IsIdentifier(table)) return Fail(path, 0, "bad table name '" + table + "'");
    std::string create = "CREATE TABLE \"" + table + "\" (";
    std::string insert = "INSERT INTO \"" + table + "\" VALUES (";
    bool key_found = false;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!IsIdentifier(columns[i])) return Fail(path, 1, "bad column name '" + columns[i] + "'");
      const bool is_key = columns[i] == key;
      key_found = key_found || is_key;
      create += (i ? ", \"" : "\"") + columns[i] + (is_key ? "\" TEXT NOT NULL" : "\" TEXT");
      insert += i ? ", ?" : "?";
    }
    if (!key.empty() && !key_found) return Fail(path, 1, "no column '" + key + "'");
    create += key.empty() ? ")" : ", PRIMARY KEY (\"" + key + "\")) WITHOUT ROWID";
    if (!Exec(create)) return false;

    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, (insert + ")").c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      return Fail(path, 0, sqlite3_errmsg(db_));
    }
    bool ok = true;
    int line_no = 1;
    int rows = 0;
    while (ok && ReadLine(in, line)) {
      ++line_no;
      std::vector<std::string> fields = SplitTabs(line);
      if (fields.size() != columns.size()) {
        ok = Fail(path, line_no, "expected " + std::to_string(columns.size()) + " fields, found " +
                                     std::to_string(fields.size()));
        break;
      }
      for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].empty()) {
          sqlite3_bind_null(stmt, static_cast<int>(i + 1));
        } else {
          sqlite3_bind_text(stmt, static_cast<int>(i + 1), fields[i].data(),
                            static_cast<int>(fields[i].size()), SQLITE_TRANSIENT);
        }
      }
      if (sqlite3_step(stmt) != SQLITE_DONE) ok = Fail(path, line_no, sqlite3_errmsg(db_));
      sqlite3_reset(stmt);
      ++rows;
    }
    sqlite3_finalize(stmt);
    if (ok) std::printf("make_library: %s: %d rows\n", table.c_str(), rows);
    return ok;
  }

 private:
  // One line without its line break (a CR before the LF is dropped too).
  static bool ReadLine(std::ifstream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  static bool Fail(const std::string& path, int line, const std::string& what) {
    std::fprintf(stderr, "make_library: %s:%d: %s\n", path.c_str(), line, what.c_str());
    return false;
  }

  sqlite3* db_;
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the stamp (library/library_stamp.h) into the finished file at
// `path` and reads it back: the checksum of its content, and the change
// counter the stamping leaves, in one transaction that changes the header
// alone.
bool Stamp(const std::string& path) {
  const std::string before = ReadWhole(path);
  const uint32_t counter = library_stamp::HeaderField(before, library_stamp::kChangeCounterAt);
  const uint32_t sum = library_stamp::Checksum(before);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
  if (ok) {
    // The pragmas take signed 32-bit numbers: the same bits.
    const std::string sql =
        "BEGIN; PRAGMA application_id = " + std::to_string(static_cast<int32_t>(counter + 1)) +
        "; PRAGMA user_version = " + std::to_string(static_cast<int32_t>(sum)) + "; COMMIT";
    ok = Builder(db).Exec(sql);
  }
  if (sqlite3_close(db) != SQLITE_OK) ok = false;
  const std::string after = ok ? ReadWhole(path) : std::string();
  if (ok && !(library_stamp::IsStamped(after) && library_stamp::StampHolds(after))) {
    std::fprintf(stderr, "make_library: the stamp of %s does not hold\n", path.c_str());
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: make_library OUT.db TABLE[:KEY]=FILE.tsv [TABLE[:KEY]=FILE.tsv ...]\n");
    return 1;
  }
  const std::string out = argv[1];
  const std::string tmp = out + ".tmp";
  std::error_code ec;
  std::filesystem::remove(tmp, ec);

  sqlite3* db = nullptr;
  if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "make_library: cannot create %s: %s\n", tmp.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  Builder builder(db);
  bool ok = builder.Exec("BEGIN");
  for (int i = 2; ok && i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "make_library: expected TABLE=FILE, got '%s'\n", arg.c_str());
      ok = false;
      break;
    }
    std::string table = arg.substr(0, eq);
    std::string key;
    const size_t colon = table.find(':');
    if (colon != std::string::npos) {
      key = table.substr(colon + 1);
      table.resize(colon);
      if (!IsIdentifier(key)) {
        std::fprintf(stderr, "make_library: bad key column name '%s'\n", key.c_str());
        ok = false;
        break;
      }
    }
    ok = builder.AddTable(table, key, arg.substr(eq + 1));
  }
  ok = ok && builder.Exec("COMMIT");
  if (sqlite3_close(db) != SQLITE_OK) ok = false;
  ok = ok && Stamp(tmp);
  if (ok) {
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
      std::fprintf(stderr, "make_library: cannot rename %s to %s: %s\n", tmp.c_str(), out.c_str(),
                   ec.message().c_str());
      ok = false;
    }
  }
  if (!ok) std::filesystem::remove(tmp, ec);
  return ok ? 0 : 1;
}
