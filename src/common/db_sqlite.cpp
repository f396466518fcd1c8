// The SQLite session. One sqlite3 connection; each numbered statement holds at
// most one prepared statement, stepped once by Execute so that errors of the
// first row show at Execute and a data change is done when Execute returns;
// that first row is handed out by the first Fetch. Bound statements without
// a result (ExecuteBound) stay prepared by their text for the next execution.

#include "common/db_sqlite.h"

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "common/conn_string.h"
#include "common/db.h"
#include "common/sql_identifier.h"
#include "common/sql_types.h"

namespace {

bool IsTrue(const std::string& v) {
  return v == "1" || strcasecmp(v.c_str(), "yes") == 0 || strcasecmp(v.c_str(), "true") == 0;
}

int32_t ClampLength(size_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

// Room for the decimal text of any 64-bit integer ("-9223372036854775808").
constexpr size_t kDigitsRoom = 24;

// Writes `value` in decimal (a '-' before a negative one, no leading zeros),
// as SQLite writes an integer's text, at `out`; returns the end. Two digits
// a step, from the end.
char* WriteDecimal(int64_t value, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The magnitude as unsigned: INT64_MIN has no positive counterpart.
  uint64_t x = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char temp[kDigitsRoom];
  char* p = temp + sizeof temp;
  while (x >= 100) {
    const size_t pair = static_cast<size_t>(x % 100) * 2;
    x /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (x >= 10) {
    const size_t pair = static_cast<size_t>(x) * 2;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  } else {
    *--p = static_cast<char>('0' + x);
  }
  if (value < 0) *--p = '-';
  const size_t n = static_cast<size_t>(temp + sizeof temp - p);
  std::memcpy(out, p, n);
  return out + n;
}

class SqliteDB final : public CDB {
 public:
  ~SqliteDB() override { DoDisconnect(); }
  int32_t DsType() const override { return DS_SQLITE; }
  bool InTransaction() const override { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

 protected:
  DbStatus DoConnect(const CONN_INFO& info) override;
  void DoDisconnect() override;
  DbStatus DoExecute(const std::string& sql, StmtId stmt) override;
  DbStatus DoExecuteOne(const std::string& sql, StmtId stmt) override;
  DbStatus DoExecuteParams(const std::string& sql,
                           const std::vector<std::optional<std::string>>& params,
                           StmtId stmt) override;
  DbStatus DoExecuteBound(const std::string& sql, const std::vector<DbParam>& params,
                          StmtId stmt) override;
  DbStatus DoFetch(StmtId stmt) override;
  DbStatus DoGetData(int32_t column, std::string& out, int32_t& length, StmtId stmt) override;
  DbStatus DoGetDataInt(int32_t column, int32_t& out, StmtId stmt) override;
  DbStatus DoGetValue(int32_t column, std::string& out, int32_t& length, DbValueClass& cls,
                      double& real, StmtId stmt) override;
  DbStatus DoGetRow(DbRow& row, StmtId stmt) override;
  DbStatus DoNumResultColumns(int32_t& count, StmtId stmt) override;
  DbStatus DoDescribeColumn(int32_t column, FLD_DESC& out, StmtId stmt) override;
  DbStatus DoCloseCursor(StmtId stmt) override;
  DbStatus DoRowsAffected(int64_t& count, StmtId stmt) override {
    count = stmts_[stmt].affected;
    return DbStatus::kOk;
  }
  DbStatus DoAllocStatement(StmtId& out) override;
  DbStatus DoFreeStatement(StmtId stmt) override;
  bool ValidStatement(StmtId stmt) const override {
    return stmt >= 0 && static_cast<size_t>(stmt) < stmts_.size() && stmts_[stmt].used;
  }
  DbStatus DoGetPrimaryKeys(std::vector<PK_DESC>& out, const std::string& owner,
                            const std::string& table) override;
  DbStatus DoGetTables(std::vector<TABLE_DESC>& out, const std::string& owner, int32_t kind) override;
  DbStatus DoGetColumns(std::vector<ColumnEntry>& out, const std::string& owner,
                        const std::string& table) override;
  DbStatus DoBegin() override;
  DbStatus DoEndTransaction(bool commit) override { return DoInternal(commit ? "COMMIT" : "ROLLBACK"); }
  DbStatus DoInternal(const std::string& sql) override;

 private:
  struct Stmt {
    bool used = false;
    sqlite3_stmt* st = nullptr;
    bool pending = false;  // Execute's first row not yet handed out
    bool row = false;      // a row is current
    int64_t affected = -1;  // RowsAffected of the last execution
    // Whether the database keeps its texts in UTF-8, so that GetRow can
    // take a text's bytes as they are stored (the bytes SQLite's own text
    // gives, without the copy it makes to end them with a NUL); -1 until
    // the first GetRow of the result asks. Known once a table exists: a
    // database takes its encoding with its first table.
    int8_t utf8 = -1;
  };

  static void Close(Stmt& s) {
    if (s.st != nullptr) sqlite3_finalize(s.st);
    s.st = nullptr;
    s.pending = s.row = false;
    s.affected = -1;
    s.utf8 = -1;
  }
  // True when the database's texts are UTF-8 (PRAGMA encoding).
  bool Utf8Database() const;
  // The rows `st`, just stepped to its end, changed: sqlite3_changes counts
  // the last INSERT, UPDATE or DELETE that completed, which is this one only
  // when it changed anything (`total_before` is the connection's total
  // before the step); a statement of another kind changes nothing.
  int64_t Affected(sqlite3_stmt* st, sqlite3_int64 total_before) const {
    if (sqlite3_column_count(st) > 0) return -1;
    return sqlite3_total_changes64(db_) != total_before ? sqlite3_changes64(db_) : 0;
  }
  DbStatus SqlFail() { return Fail(db_ != nullptr ? sqlite3_errmsg(db_) : "SQLite error"); }
  bool RowReady(const Stmt& s, int32_t column);
  // Prepares `sql`, which must be one statement with `markers` parameter
  // markers, into `st` (null when the text holds only blanks or comments).
  DbStatus PrepareSingle(const std::string& sql, size_t markers, sqlite3_stmt*& st);
  // Steps the bound `st` once and leaves its result open on `s` (or
  // finalizes it); on failure `st` is finalized.
  DbStatus StepBound(Stmt& s, sqlite3_stmt* st);

  sqlite3* db_ = nullptr;
  std::vector<Stmt> stmts_;
  // Bound statements without a result, kept prepared by their text: a
  // cleaning run makes thousands of statements of a few texts (one per table
  // and column), which differ only in their values. The oldest goes when
  // the cache is full.
  static constexpr size_t kBoundCache = 16;
  std::vector<std::pair<std::string, sqlite3_stmt*>> bound_;
  // The session's own statements (savepoints), prepared once: a statement
  // execution takes a savepoint around every statement it runs.
  std::vector<std::pair<std::string, sqlite3_stmt*>> internal_;
};

DbStatus SqliteDB::DoConnect(const CONN_INFO& info) {
  std::string path, read_only;
  if (!connstr::Find(info.connectionString, {"Database"}, path) || path.empty())
    return Fail("No database file given: the connection string needs Database=PATH");
  const bool ro = connstr::Find(info.connectionString, {"ReadOnly"}, read_only) && IsTrue(read_only);

  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Fail("Database file not found: " + path);
    return Fail("Cannot open database file " + path + ": " + std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) return Fail("Not a database file (a folder): " + path);

  // A name starting with "file:" would be read as a URI by a library built to
  // accept them (and a URI can ask for a new file); "./" keeps it a path.
  const std::string open_path = path.compare(0, 5, "file:") == 0 ? "./" + path : path;
  const int flags = (ro ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(open_path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    DoDisconnect();
    return Fail("Cannot open database file " + path + ": " + why);
  }
  sqlite3_busy_timeout(db_, lock_wait_ms_);
  // SQLite reads the file lazily; read the schema now so that a file that is
  // not a database fails here and not at the first query.
  char* err = nullptr;
  if (sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, &err) != SQLITE_OK) {
    const std::string why = err != nullptr ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    DoDisconnect();
    return Fail("Cannot open database file " + path + ": " + why);
  }
  stmts_.assign(1, Stmt{});
  stmts_[0].used = true;
  return DbStatus::kOk;
}

void SqliteDB::DoDisconnect() {
  for (Stmt& s : stmts_) Close(s);
  stmts_.clear();
  for (auto& entry : internal_) sqlite3_finalize(entry.second);
  internal_.clear();
  for (auto& entry : bound_) sqlite3_finalize(entry.second);
  bound_.clear();
  if (db_ != nullptr) sqlite3_close_v2(db_);  // rolls back an open transaction
  db_ = nullptr;
}

DbStatus SqliteDB::DoExecute(const std::string& sql, StmtId stmt) {
  Stmt& s = stmts_[stmt];
  Close(s);
  const char* p = sql.c_str();
  const char* const end = p + sql.size();
  sqlite3_stmt* cur = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, p, static_cast<int>(end - p) + 1, &cur, &tail) != SQLITE_OK) return SqlFail();
  while (cur != nullptr) {
    const sqlite3_int64 total_before = sqlite3_total_changes64(db_);
    const int rc = sqlite3_step(cur);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      const DbStatus failed = SqlFail();
      sqlite3_finalize(cur);
      return failed;
    }
    // Is there another statement after this one? Prepared only now, after
    // this one ran, so that it may use what this one created.
    sqlite3_stmt* next = nullptr;
    if (tail != nullptr && tail < end &&
        sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail) + 1, &next, &tail) != SQLITE_OK) {
      const DbStatus failed = SqlFail();
      sqlite3_finalize(cur);
      return failed;
    }
    if (next == nullptr) {
      // The last statement: its result stays open.
      if (rc == SQLITE_DONE) s.affected = Affected(cur, total_before);
      if (rc == SQLITE_ROW) {
        s.st = cur;
        s.pending = true;
      } else if (sqlite3_column_count(cur) > 0) {
        s.st = cur;  // an empty result still has its columns
      } else {
        sqlite3_finalize(cur);
      }
      return DbStatus::kOk;
    }
    sqlite3_finalize(cur);
    cur = next;
  }
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoExecuteOne(const std::string& sql, StmtId stmt) {
  Stmt& s = stmts_[stmt];
  Close(s);
  const char* const end = sql.c_str() + sql.size();
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, &st, &tail) != SQLITE_OK)
    return SqlFail();
  if (st == nullptr) return DbStatus::kOk;  // only blanks or comments
  // What follows the statement must hold no other: SQLite itself says where
  // the next one would start (blanks, comments and semicolons prepare to
  // nothing). A rest that does not prepare counts as a statement too.
  while (tail != nullptr && tail < end) {
    sqlite3_stmt* next = nullptr;
    const char* rest = tail;
    const int rc = sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest) + 1, &next, &tail);
    if (rc != SQLITE_OK || next != nullptr) {
      sqlite3_finalize(next);
      sqlite3_finalize(st);
      return Fail("The text holds more than one statement: " + sql);
    }
    if (tail == rest) break;
  }
  return StepBound(s, st);
}

DbStatus SqliteDB::PrepareSingle(const std::string& sql, size_t markers, sqlite3_stmt*& st) {
  st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, &st, &tail) != SQLITE_OK)
    return SqlFail();
  if (st == nullptr) return DbStatus::kOk;  // only blanks or comments
  while (tail != nullptr && (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';'))
    ++tail;
  if (tail != nullptr && *tail != '\0') {
    sqlite3_finalize(st);
    st = nullptr;
    return Fail("A statement with parameters must be a single statement");
  }
  if (sqlite3_bind_parameter_count(st) != static_cast<int>(markers)) {
    const int have = sqlite3_bind_parameter_count(st);
    sqlite3_finalize(st);
    st = nullptr;
    return Fail("The statement has " + std::to_string(have) + " parameter markers for " +
                std::to_string(markers) + " values");
  }
  return DbStatus::kOk;
}

DbStatus SqliteDB::StepBound(Stmt& s, sqlite3_stmt* st) {
  const sqlite3_int64 total_before = sqlite3_total_changes64(db_);
  const int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    const DbStatus failed = SqlFail();
    sqlite3_finalize(st);
    return failed;
  }
  if (rc == SQLITE_DONE) s.affected = Affected(st, total_before);
  if (rc == SQLITE_ROW) {
    s.st = st;
    s.pending = true;
  } else if (sqlite3_column_count(st) > 0) {
    s.st = st;
  } else {
    sqlite3_finalize(st);
  }
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoExecuteParams(const std::string& sql,
                                   const std::vector<std::optional<std::string>>& params,
                                   StmtId stmt) {
  Stmt& s = stmts_[stmt];
  Close(s);
  sqlite3_stmt* st = nullptr;
  if (PrepareSingle(sql, params.size(), st) != DbStatus::kOk) return DbStatus::kError;
  if (st == nullptr) return DbStatus::kOk;
  for (size_t i = 0; i < params.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    const int rc = params[i] ? sqlite3_bind_text64(st, at, params[i]->data(), params[i]->size(),
                                                   SQLITE_TRANSIENT, SQLITE_UTF8)
                             : sqlite3_bind_null(st, at);
    if (rc != SQLITE_OK) {
      const DbStatus failed = SqlFail();
      sqlite3_finalize(st);
      return failed;
    }
  }
  return StepBound(s, st);
}

DbStatus SqliteDB::DoExecuteBound(const std::string& sql, const std::vector<DbParam>& params,
                                  StmtId stmt) {
  Stmt& s = stmts_[stmt];
  Close(s);
  sqlite3_stmt* st = nullptr;
  size_t cached = bound_.size();
  for (size_t i = 0; i < bound_.size(); ++i)
    if (bound_[i].first == sql) {
      cached = i;
      st = bound_[i].second;
      break;
    }
  if (st != nullptr && sqlite3_bind_parameter_count(st) != static_cast<int>(params.size()))
    return Fail("The statement has " + std::to_string(sqlite3_bind_parameter_count(st)) +
                " parameter markers for " + std::to_string(params.size()) + " values");
  if (st == nullptr) {
    if (PrepareSingle(sql, params.size(), st) != DbStatus::kOk) return DbStatus::kError;
    if (st == nullptr) return DbStatus::kOk;
  }
  // A statement without a result is kept for the next execution of the same
  // text; one with a result is handed to `s` as usual.
  const bool keep = sqlite3_column_count(st) == 0;
  if (keep && cached == bound_.size()) {
    if (bound_.size() == kBoundCache) {
      sqlite3_finalize(bound_.front().second);
      bound_.erase(bound_.begin());
    }
    bound_.emplace_back(sql, st);
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    const DbParam& p = params[i];
    int rc = SQLITE_OK;
    switch (p.cls) {
      case DbValueClass::kNull:
        rc = sqlite3_bind_null(st, at);
        break;
      case DbValueClass::kInteger:
        rc = sqlite3_bind_int64(st, at, p.integer);
        break;
      case DbValueClass::kReal:
        rc = sqlite3_bind_double(st, at, p.real);
        break;
      case DbValueClass::kBlob:
        // A zero-length blob is still a blob (a null pointer would bind NULL).
        rc = sqlite3_bind_blob64(st, at, p.text.empty() ? "" : p.text.data(), p.text.size(),
                                 SQLITE_TRANSIENT);
        break;
      case DbValueClass::kText:
        rc = sqlite3_bind_text64(st, at, p.text.data(), p.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    if (rc != SQLITE_OK) {
      const DbStatus failed = SqlFail();
      if (keep) {
        sqlite3_clear_bindings(st);
      } else {
        sqlite3_finalize(st);
      }
      return failed;
    }
  }
  if (!keep) return StepBound(s, st);
  const int rc = sqlite3_step(st);
  const DbStatus status = rc == SQLITE_DONE || rc == SQLITE_ROW ? DbStatus::kOk : SqlFail();
  // Ready for the next execution; no value is held on to.
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return status;
}

DbStatus SqliteDB::DoFetch(StmtId stmt) {
  Stmt& s = stmts_[stmt];
  if (s.st == nullptr) {
    s.row = false;
    return DbStatus::kNoData;
  }
  if (s.pending) {
    s.pending = false;
    s.row = true;
    return DbStatus::kOk;
  }
  if (!s.row && sqlite3_stmt_busy(s.st) == 0) return DbStatus::kNoData;  // finished before
  const int rc = sqlite3_step(s.st);
  if (rc == SQLITE_ROW) {
    s.row = true;
    return DbStatus::kOk;
  }
  s.row = false;
  if (rc == SQLITE_DONE) {
    sqlite3_reset(s.st);  // ends the read; the columns stay describable
    return DbStatus::kNoData;
  }
  const DbStatus failed = SqlFail();
  sqlite3_reset(s.st);
  return failed;
}

bool SqliteDB::RowReady(const Stmt& s, int32_t column) {
  if (s.st == nullptr || !s.row) {
    Fail("No current row");
    return false;
  }
  if (column < 1 || column > sqlite3_column_count(s.st)) {
    Fail("Column " + std::to_string(column) + " out of range");
    return false;
  }
  return true;
}

DbStatus SqliteDB::DoGetData(int32_t column, std::string& out, int32_t& length, StmtId stmt) {
  DbValueClass cls;
  double real = 0;
  return DoGetValue(column, out, length, cls, real, stmt);
}

DbStatus SqliteDB::DoGetValue(int32_t column, std::string& out, int32_t& length, DbValueClass& cls,
                              double& real, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  if (!RowReady(s, column)) {
    out.clear();
    length = -1;
    return DbStatus::kError;
  }
  const int c = column - 1;
  // The class first: reading a value as text converts it.
  switch (sqlite3_column_type(s.st, c)) {
    case SQLITE_NULL:
      cls = DbValueClass::kNull;
      out.clear();
      length = -1;
      return DbStatus::kOk;
    case SQLITE_BLOB: {
      cls = DbValueClass::kBlob;
      static const char kHex[] = "0123456789ABCDEF";
      const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(s.st, c));
      const size_t n = static_cast<size_t>(sqlite3_column_bytes(s.st, c));
      out.resize(2 * n);
      for (size_t i = 0; i < n; ++i) {
        out[2 * i] = kHex[b[i] >> 4];
        out[2 * i + 1] = kHex[b[i] & 15];
      }
      length = ClampLength(out.size());
      return DbStatus::kOk;
    }
    case SQLITE_INTEGER:
      cls = DbValueClass::kInteger;
      break;
    case SQLITE_FLOAT:
      cls = DbValueClass::kReal;
      real = sqlite3_column_double(s.st, c);
      break;
    default:
      cls = DbValueClass::kText;
      break;
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.st, c));
  const size_t n = static_cast<size_t>(sqlite3_column_bytes(s.st, c));
  if (t == nullptr && n > 0) return Fail("Out of memory reading column " + std::to_string(column));
  out.assign(t != nullptr ? t : "", n);
  length = ClampLength(n);
  return DbStatus::kOk;
}

bool SqliteDB::Utf8Database() const {
  sqlite3_stmt* st = nullptr;
  bool utf8 = false;
  if (sqlite3_prepare_v2(db_, "PRAGMA encoding", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    utf8 = t != nullptr && std::strcmp(t, "UTF-8") == 0;
  }
  sqlite3_finalize(st);
  return utf8;
}

DbStatus SqliteDB::DoGetRow(DbRow& row, StmtId stmt) {
  Stmt& s = stmts_[stmt];
  const int count = s.st != nullptr ? sqlite3_column_count(s.st) : 0;
  const size_t n = static_cast<size_t>(count);
  if (row.cells.size() != n) row.cells.resize(n);
  if (row.nulls.size() != n) row.nulls.resize(n);
  if (row.classes.size() != n) row.classes.resize(n);
  if (row.reals.size() != n) row.reals.resize(n);
  if (row.integers.size() != n) row.integers.resize(n);
  const bool numbers = !row.integersAsText;
  row.hasIntegers = numbers;
  if (s.st == nullptr || !s.row) return Fail("No current row");
  if (s.utf8 < 0) s.utf8 = Utf8Database() ? 1 : 0;
  const bool stored_text = s.utf8 == 1;
  // Room for every column's digits, so that no cell's view moves while the
  // row is read.
  if (row.digits.size() < kDigitsRoom * n) row.digits.resize(kDigitsRoom * n);
  // Each cell through its value object: one look-up of the column instead
  // of one per call. The object is the statement's own result register; it
  // is used on this thread only (the connection has no mutex, see
  // DoConnect), which is what the value calls need of it.
  for (int c = 0; c < count; ++c) {
    const size_t i = static_cast<size_t>(c);
    sqlite3_value* v = sqlite3_column_value(s.st, c);
    row.reals[i] = 0;
    row.integers[i] = 0;
    row.nulls[i] = 0;
    // The class first: reading a value as text converts it.
    switch (sqlite3_value_type(v)) {
      case SQLITE_NULL:
        row.classes[i] = DbValueClass::kNull;
        row.nulls[i] = 1;
        row.cells[i] = std::string_view();
        continue;
      case SQLITE_BLOB: {
        // Hex digits, which only a copy can hold.
        row.classes[i] = DbValueClass::kBlob;
        if (row.copies.size() < n) row.copies.resize(n);
        std::string& hex = row.copies[i];
        static const char kHex[] = "0123456789ABCDEF";
        const auto* b = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        const size_t bytes = static_cast<size_t>(sqlite3_value_bytes(v));
        hex.resize(2 * bytes);
        for (size_t k = 0; k < bytes; ++k) {
          hex[2 * k] = kHex[b[k] >> 4];
          hex[2 * k + 1] = kHex[b[k] & 15];
        }
        row.cells[i] = hex;
        continue;
      }
      case SQLITE_INTEGER: {
        // Read as the number; its text is the plain decimal form SQLite
        // would give, written here without the value's own conversion.
        row.classes[i] = DbValueClass::kInteger;
        if (!numbers) break;
        const int64_t value = sqlite3_value_int64(v);
        row.integers[i] = value;
        char* at = row.digits.data() + kDigitsRoom * i;
        row.cells[i] = std::string_view(at, static_cast<size_t>(WriteDecimal(value, at) - at));
        continue;
      }
      case SQLITE_FLOAT:
        row.classes[i] = DbValueClass::kReal;
        row.reals[i] = sqlite3_value_double(v);
        break;
      default:
        row.classes[i] = DbValueClass::kText;
        if (stored_text) {
          // The stored bytes themselves: SQLite's text of a UTF-8 value is
          // these bytes, copied to add a terminating NUL.
          const auto* t = static_cast<const char*>(sqlite3_value_blob(v));
          const size_t bytes = static_cast<size_t>(sqlite3_value_bytes(v));
          if (t == nullptr && bytes > 0) return Fail("Out of memory reading column " + std::to_string(c + 1));
          row.cells[i] = t != nullptr ? std::string_view(t, bytes) : std::string_view();
          continue;
        }
        break;
    }
    // SQLite keeps the text (a number's too, once asked for) until the
    // statement steps on or ends.
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const size_t bytes = static_cast<size_t>(sqlite3_value_bytes(v));
    if (t == nullptr && bytes > 0) return Fail("Out of memory reading column " + std::to_string(c + 1));
    row.cells[i] = t != nullptr ? std::string_view(t, bytes) : std::string_view();
  }
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoGetDataInt(int32_t column, int32_t& out, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  if (!RowReady(s, column)) return DbStatus::kError;
  const sqlite3_int64 v = sqlite3_column_int64(s.st, column - 1);
  out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoNumResultColumns(int32_t& count, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  count = s.st != nullptr ? sqlite3_column_count(s.st) : 0;
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoDescribeColumn(int32_t column, FLD_DESC& out, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  if (s.st == nullptr) return Fail("No result to describe");
  if (column < 0 || column >= sqlite3_column_count(s.st))
    return Fail("Column " + std::to_string(column) + " out of range");
  const char* name = sqlite3_column_name(s.st, column);
  const char* decl = sqlite3_column_decltype(s.st, column);
  out.SetName(name != nullptr ? name : "");
  out.sqlType = sqltype::FromSqliteDeclType(decl);
  out.typeName = decl != nullptr ? decl : "";
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoCloseCursor(StmtId stmt) {
  Close(stmts_[stmt]);
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoAllocStatement(StmtId& out) {
  for (size_t i = 1; i < stmts_.size(); ++i) {
    if (!stmts_[i].used) {
      stmts_[i].used = true;
      out = static_cast<StmtId>(i);
      return DbStatus::kOk;
    }
  }
  stmts_.push_back(Stmt{});
  stmts_.back().used = true;
  out = static_cast<StmtId>(stmts_.size() - 1);
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoFreeStatement(StmtId stmt) {
  Close(stmts_[stmt]);
  stmts_[stmt].used = false;
  return DbStatus::kOk;
}

DbStatus SqliteDB::DoGetPrimaryKeys(std::vector<PK_DESC>& out, const std::string& owner,
                                    const std::string& table) {
  // The table-valued pragma takes the names as bound values: no quoting.
  const char* sql = owner.empty()
                        ? "select name, pk from pragma_table_info(?1) where pk > 0 order by pk"
                        : "select name, pk from pragma_table_info(?1, ?2) where pk > 0 order by pk";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return SqlFail();
  sqlite3_bind_text(st, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  if (!owner.empty()) sqlite3_bind_text(st, 2, owner.data(), static_cast<int>(owner.size()), SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    PK_DESC pk(this, owner, name != nullptr ? name : "");
    pk.keySeq = sqlite3_column_int(st, 1);
    pk.table = table;
    out.push_back(std::move(pk));
  }
  const DbStatus status = rc == SQLITE_DONE ? DbStatus::kOk : SqlFail();
  sqlite3_finalize(st);
  return status;
}

DbStatus SqliteDB::DoGetTables(std::vector<TABLE_DESC>& out, const std::string& owner, int32_t kind) {
  const std::string sql = "select name from " + QuoteIdentifier(owner.empty() ? "main" : owner, "\"") +
                          ".sqlite_master where type = ?1 and name not like 'sqlite\\_%' escape '\\'";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return SqlFail();
  sqlite3_bind_text(st, 1, kind == 0 ? "table" : "view", -1, SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    TABLE_DESC t(this, owner, name != nullptr ? name : "");
    t.kind = kind;
    out.push_back(std::move(t));
  }
  const DbStatus status = rc == SQLITE_DONE ? DbStatus::kOk : SqlFail();
  sqlite3_finalize(st);
  return status;
}

DbStatus SqliteDB::DoGetColumns(std::vector<ColumnEntry>& out, const std::string& owner,
                                 const std::string& table) {
  // table_xinfo also lists generated columns, which "select *" reads; its
  // hidden 1 marks the hidden columns of a virtual table, which it does not.
  // The names go in as bound values: no quoting.
  const char* sql = owner.empty()
                        ? "select cid, name, type, \"notnull\" from pragma_table_xinfo(?1) where hidden <> 1"
                        : "select cid, name, type, \"notnull\" from pragma_table_xinfo(?1, ?2) where hidden <> 1";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return SqlFail();
  sqlite3_bind_text(st, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  if (!owner.empty()) sqlite3_bind_text(st, 2, owner.data(), static_cast<int>(owner.size()), SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    ColumnEntry e;
    e.column = FLD_DESC(this, owner, name != nullptr ? name : "");
    e.column.sqlType = sqltype::FromSqliteDeclType(decl);
    e.column.typeName = decl != nullptr ? decl : "";
    e.column.nullable = sqlite3_column_int(st, 3) != 0 ? 0 : 1;
    e.ordinal = sqlite3_column_int64(st, 0);
    out.push_back(std::move(e));
  }
  const DbStatus status = rc == SQLITE_DONE ? DbStatus::kOk : SqlFail();
  sqlite3_finalize(st);
  return status;
}

DbStatus SqliteDB::DoBegin() {
  // The write lock now, under the busy timeout: statements that would each
  // wait for it, and fail one by one while the others commit, never start.
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return DbStatus::kOk;
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    Fail("The database is locked: another connection kept its write lock for " +
         std::to_string(lock_wait_ms_) + " ms (" + sqlite3_errmsg(db_) + ")");
    return DbStatus::kLocked;
  }
  return SqlFail();
}

DbStatus SqliteDB::DoInternal(const std::string& sql) {
  // A savepoint statement is kept prepared (a few distinct texts per session).
  if (sql.rfind("SAVEPOINT ", 0) == 0 || sql.rfind("RELEASE SAVEPOINT ", 0) == 0 ||
      sql.rfind("ROLLBACK TO SAVEPOINT ", 0) == 0) {
    sqlite3_stmt* st = nullptr;
    for (auto& entry : internal_)
      if (entry.first == sql) st = entry.second;
    if (st == nullptr && internal_.size() < 16) {
      if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) !=
          SQLITE_OK)
        return SqlFail();
      internal_.emplace_back(sql, st);
    }
    if (st != nullptr) {
      const int rc = sqlite3_step(st);
      const DbStatus status = rc == SQLITE_DONE || rc == SQLITE_ROW ? DbStatus::kOk : SqlFail();
      sqlite3_reset(st);
      return status;
    }
  }
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return DbStatus::kOk;
  const std::string why = err != nullptr ? err : sqlite3_errmsg(db_);
  sqlite3_free(err);
  return Fail(why);
}

}  // namespace

std::unique_ptr<CDB> NewSqliteSession() { return std::make_unique<SqliteDB>(); }
