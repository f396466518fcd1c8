// The native PostgreSQL session, on libpq. One connection per session; the
// numbered statements share it.
//
// Scans. A single SELECT (or WITH, VALUES, TABLE) text on a streaming
// session runs as "COPY (text) TO STDOUT" in text format: the rows arrive as
// lines that the session splits and unescapes itself, which costs far less
// than a result of the normal protocol. Its columns are described first by
// preparing the text (the unnamed statement). Inside a transaction, where a
// refused COPY would spoil the transaction, and for texts that COPY refuses,
// the rows come in libpq's single-row mode instead; a session that does not
// stream (lookups) reads each result whole.
//
// One connection runs one statement at a time. A statement that needs the
// connection while another one's rows are still arriving first reads the
// rest of those rows into memory (Claim), so every statement keeps its own
// result, as an ODBC statement handle does. Ending a streamed result early
// cancels the server's work outside a transaction; inside one the rest is
// read and dropped, since a cancel would spoil the transaction.
//
// The lines of COPY are split and unescaped by PgCopyRow (pg_copy_row.h).
//
// Values read as psqlODBC gives them to an ANSI application as text, so that
// rules behave the same on both sessions (pg_values.h); the session sets
// DateStyle ISO and extra_float_digits 2 at connect as that driver does.
// Column types, sizes and decimals are reported as that driver reports them
// with its default options (pg_types.h).
//
// Parameters: '?' markers outside literals, quoted names and comments become
// $1, $2, ... (sql_markers.h) and go as text of unknown type (the server
// infers it, as for a quoted literal); blobs go as bytea in binary form.

#include "common/db_pgsql.h"

#include <libpq-fe.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "common/db.h"
#include "common/pg_copy_row.h"
#include "common/pg_types.h"
#include "common/pg_values.h"
#include "common/sql_lexer.h"
#include "common/sql_markers.h"

namespace {

// The four parallel lists that libpq takes for a statement's values; a
// value left null is SQL NULL.
struct PgParams {
  explicit PgParams(size_t n) : values(n, nullptr), lengths(n, 0), formats(n, 0), types(n, 0) {}
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  std::vector<Oid> types;
};

// What the session knows of one result column.
struct Column {
  std::string name;
  Oid type = 0;
  int typmod = -1;
  Oid table = 0;      // the table it comes from, 0 when computed
  int table_col = 0;  // its attribute number there
  PgTextForm form = PgTextForm::kAsIs;  // how its values are handed out
};

class PgsqlDB final : public CDB {
 public:
  ~PgsqlDB() override { DoDisconnect(); }
  int32_t DsType() const override { return DS_PGSQL; }
  bool InTransaction() const override { return in_tx_; }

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
  DbStatus DoNumResultColumns(int32_t& count, StmtId stmt) override {
    count = static_cast<int32_t>(stmts_[stmt].columns.size());
    return DbStatus::kOk;
  }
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
  DbStatus DoEndTransaction(bool commit) override;
  DbStatus DoInternal(const std::string& sql) override;

 private:
  enum class Mode : uint8_t {
    kNone,    // no result
    kWhole,   // `result` holds every row
    kCopy,    // COPY lines
    kSingle,  // single-row results
    kCursor,  // batches of a server-side cursor (in a transaction)
  };
  struct Stmt {
    bool used = false;
    Mode mode = Mode::kNone;
    std::vector<Column> columns;
    int64_t affected = -1;
    bool row = false;       // a row is current
    bool streaming = false;  // rows still arrive on the connection
    // kWhole and kCursor: the result (the current batch) and its current
    // row; kCursor: whether the cursor is open and may have more.
    PGresult* result = nullptr;
    int next = 0;
    bool cursor_open = false;
    bool cursor_more = false;
    // kCopy: the current row, split and unescaped; lines read ahead by
    // Claim.
    PgCopyRow copy_row;
    std::deque<std::string> pending_lines;
    // kSingle: the current row's result; results read ahead (the first one
    // by Execute, the others by Claim).
    PGresult* row_result = nullptr;
    std::deque<PGresult*> pending_rows;
    // An error that ended the stream while Claim read ahead, given after
    // the rows read before it.
    std::string pending_error;
    bool pending_failed = false;
  };

  // Reads the rest of the rows of the statement that streams, if any, so the
  // connection is free.
  void Claim();
  // Ends the result of `s`, freeing what it holds; a stream still running is
  // stopped (see above).
  void Reset(Stmt& s);
  // Runs the simple-protocol text `sql` and opens its first result with
  // columns (several statements: their last row count counts).
  DbStatus RunSimple(Stmt& s, const std::string& sql);
  // Runs one statement with $n parameters through the extended protocol.
  DbStatus RunParams(Stmt& s, const std::string& sql, const PgParams& params);
  // COPY of a single query on `s`; false (and nothing opened, the
  // connection free) when COPY cannot serve it and the caller should run it
  // another way. `status` is set when it could.
  bool TryCopy(Stmt& s, const std::string& sql, DbStatus& status);
  // Single-row mode for one statement.
  DbStatus RunSingle(Stmt& s, const std::string& sql);
  // A server-side cursor for one query, inside a transaction: the rows come
  // in batches, and the connection stays free between them.
  DbStatus RunCursor(Stmt& s, const std::string& sql);
  DbStatus FetchBatch(Stmt& s);
  std::string CursorName(const Stmt& s) const {
    return "veldra_cursor_" + std::to_string(&s - stmts_.data());
  }
  // Takes the columns of a result (or a statement description).
  void TakeColumns(Stmt& s, const PGresult* r);
  // `sql` with '?' markers as $1..$n; false when the count is not `count`.
  bool NumberMarkers(const std::string& sql, size_t count, std::string& out);
  // The fetch of each mode.
  DbStatus FetchCopy(Stmt& s);
  DbStatus FetchSingle(Stmt& s);
  // Sets LastError from a result's or the connection's error, noticing a
  // lost connection.
  DbStatus ResultFail(const PGresult* r);
  DbStatus ConnFail(const char* what);
  // The current row's value of column `column` (from 1).
  bool Cell(const Stmt& s, int32_t column, const char*& data, int64_t& size);
  // Runs a catalog query with text parameters and hands each row's values
  // to `row`.
  DbStatus Catalog(const char* sql, const std::vector<std::string>& params,
                   const std::function<void(const PGresult*, int)>& row);

  // Whether column `table_col` of table `table` is declared NOT NULL, from
  // the catalog (cached per table until a statement that may change a
  // table's definition runs); false when it cannot be looked up now.
  bool NotNull(Oid table, int table_col);
  // Looks the NOT NULL columns of the tables of `s`'s result up while the
  // connection is free.
  void LearnNotNull(const Stmt& s);

  PGconn* conn_ = nullptr;
  std::vector<Stmt> stmts_;
  std::unordered_map<Oid, std::vector<bool>> not_null_;
  StmtId streaming_stmt_ = -1;  // the statement whose rows arrive, or -1
  bool in_tx_ = false;
};

DbStatus PgsqlDB::ConnFail(const char* what) {
  std::string text = conn_ != nullptr ? PQerrorMessage(conn_) : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = std::string("libpq call failed: ") + what;
  if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_BAD) {
    Connected = 0;
    text = "SQLSTATE 08S01: " + text;
  }
  return Fail(std::move(text));
}

DbStatus PgsqlDB::ResultFail(const PGresult* r) {
  const char* state = r != nullptr ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = r != nullptr ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (state == nullptr || primary == nullptr) {
    if (r != nullptr && *PQresultErrorMessage(r) != '\0') {
      std::string text = PQresultErrorMessage(r);
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_BAD) {
        Connected = 0;
        text = "SQLSTATE 08S01: " + text;
      }
      return Fail(std::move(text));
    }
    return ConnFail("PQexec");
  }
  std::string text = "SQLSTATE ";
  text += state;
  text += ": ";
  if (const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED)) {
    text += severity;
    text += ": ";
  }
  text += primary;
  if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)) {
    text += "\nDETAIL: ";
    text += detail;
  }
  if (const char* hint = PQresultErrorField(r, PG_DIAG_MESSAGE_HINT)) {
    text += "\nHINT: ";
    text += hint;
  }
  // A FATAL error ends the server's side of the connection.
  const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
  const bool fatal = severity != nullptr && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
  if (fatal || std::strncmp(state, "08", 2) == 0 || (conn_ != nullptr && PQstatus(conn_) == CONNECTION_BAD))
    Connected = 0;
  return Fail(std::move(text));
}

// libpq's notices (warnings of the server) go nowhere: a session reports
// failures, not advice.
void IgnoreNotice(void*, const char*) {}

DbStatus PgsqlDB::DoConnect(const CONN_INFO& info) {
  const std::string& conn = info.connectionString;
  if (conn.empty()) return Fail("No connection string given");
  if (conn.size() > 30000) return Fail("The connection string is too long");
  char* parse_error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conn.c_str(), &parse_error);
  if (options == nullptr) {
    std::string text = parse_error != nullptr ? parse_error : "out of memory";
    if (parse_error != nullptr) PQfreemem(parse_error);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return Fail("Cannot connect: the connection string cannot be read: " + text);
  }
  PQconninfoFree(options);
  // A connection attempt may take 20 s unless the text says otherwise; the
  // program's own name shows in pg_stat_activity.
  // (Given before the text, which may set them otherwise.)
  const char* keys[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
  const char* values[] = {"20", "veldra", conn.c_str(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (conn_ == nullptr) return Fail("Cannot connect: out of memory");
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string text = PQerrorMessage(conn_);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    PQfinish(conn_);
    conn_ = nullptr;
    return Fail("Cannot connect: " + (text.empty() ? std::string("the server gave no reason") : text));
  }
  PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  PGresult* r = PQexec(conn_, "SET DateStyle = 'ISO'; SET extra_float_digits = 2");
  const bool set = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!set) ResultFail(r);
  PQclear(r);
  if (!set) {
    const std::string error = LastError;
    DoDisconnect();
    return Fail("Cannot connect: " + error);
  }
  stmts_.assign(1, Stmt{});
  stmts_[0].used = true;
  streaming_stmt_ = -1;
  in_tx_ = false;
  quote_ = "\"";
  const char* scs = PQparameterStatus(conn_, "standard_conforming_strings");
  dialect_ = SqlDialectInfo::Postgres(scs == nullptr || strcasecmp(scs, "off") != 0);
  return DbStatus::kOk;
}

void PgsqlDB::DoDisconnect() {
  for (Stmt& s : stmts_) {
    s.streaming = false;  // the connection goes: nothing to stop
    Reset(s);
  }
  stmts_.clear();
  streaming_stmt_ = -1;
  if (conn_ != nullptr) PQfinish(conn_);  // the server rolls an open transaction back
  conn_ = nullptr;
  in_tx_ = false;
}

void PgsqlDB::Claim() {
  if (streaming_stmt_ < 0) return;
  Stmt& s = stmts_[streaming_stmt_];
  streaming_stmt_ = -1;
  s.streaming = false;
  if (s.mode == Mode::kCopy) {
    for (;;) {
      char* buf = nullptr;
      const int n = PQgetCopyData(conn_, &buf, 0);
      if (n > 0) {
        s.pending_lines.emplace_back(buf, static_cast<size_t>(n));
        PQfreemem(buf);
        continue;
      }
      break;
    }
    PGresult* r = nullptr;
    while ((r = PQgetResult(conn_)) != nullptr) {
      if (PQresultStatus(r) != PGRES_COMMAND_OK && !s.pending_failed) {
        ResultFail(r);
        s.pending_error = LastError;
        s.pending_failed = true;
      }
      PQclear(r);
    }
  } else if (s.mode == Mode::kSingle) {
    PGresult* r = nullptr;
    while ((r = PQgetResult(conn_)) != nullptr) {
      const ExecStatusType st = PQresultStatus(r);
      if (st == PGRES_SINGLE_TUPLE) {
        s.pending_rows.push_back(r);
        continue;
      }
      if (st != PGRES_TUPLES_OK && !s.pending_failed) {
        ResultFail(r);
        s.pending_error = LastError;
        s.pending_failed = true;
      }
      PQclear(r);
    }
  }
}

void PgsqlDB::Reset(Stmt& s) {
  if (s.streaming && conn_ != nullptr) {
    const StmtId id = static_cast<StmtId>(&s - stmts_.data());
    if (!in_tx_) {
      // Outside a transaction the server may stop at once; the error that
      // the cancel causes is dropped with the rest.
      if (PGcancel* cancel = PQgetCancel(conn_)) {
        char err[256];
        PQcancel(cancel, err, sizeof err);
        PQfreeCancel(cancel);
      }
    }
    if (streaming_stmt_ == id) {
      const std::string error = LastError;
      Claim();
      LastError = error;
    }
  }
  s.streaming = false;
  if (s.cursor_open && conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) {
    // Fails harmlessly when a refusal spoilt the transaction (which then
    // ends with the cursor).
    PGresult* r = PQexec(conn_, ("CLOSE " + CursorName(s)).c_str());
    PQclear(r);
  }
  s.cursor_open = false;
  s.cursor_more = false;
  if (s.result != nullptr) PQclear(s.result);
  s.result = nullptr;
  if (s.row_result != nullptr) PQclear(s.row_result);
  s.row_result = nullptr;
  for (PGresult* r : s.pending_rows) PQclear(r);
  s.pending_rows.clear();
  s.pending_lines.clear();
  s.pending_error.clear();
  s.pending_failed = false;
  s.mode = Mode::kNone;
  s.columns.clear();
  s.row = false;
  s.next = 0;
  s.affected = -1;
}

void PgsqlDB::TakeColumns(Stmt& s, const PGresult* r) {
  const int n = PQnfields(r);
  s.columns.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Column& c = s.columns[static_cast<size_t>(i)];
    c.name = PQfname(r, i);
    c.type = PQftype(r, i);
    c.typmod = PQfmod(r, i);
    c.table = PQftable(r, i);
    c.table_col = PQftablecol(r, i);
    c.form = TextFormOf(c.type);
  }
  s.copy_row.SetColumns(static_cast<size_t>(n));
}

DbStatus PgsqlDB::RunSimple(Stmt& s, const std::string& sql) {
  if (!PQsendQuery(conn_, sql.c_str())) return ConnFail("PQsendQuery");
  PGresult* r = nullptr;
  bool failed = false;
  while ((r = PQgetResult(conn_)) != nullptr) {
    const ExecStatusType st = PQresultStatus(r);
    if (failed) {
      PQclear(r);
      continue;
    }
    if (st == PGRES_TUPLES_OK) {
      if (s.result == nullptr) {
        s.result = r;
        s.mode = Mode::kWhole;
        TakeColumns(s, r);
        s.affected = -1;
        continue;
      }
    } else if (st == PGRES_COMMAND_OK) {
      not_null_.clear();  // (it may have changed a table)
      if (s.result == nullptr) {
        const char* n = PQcmdTuples(r);
        s.affected = *n != '\0' ? std::atoll(n) : 0;
      }
    } else if (st == PGRES_COPY_OUT || st == PGRES_COPY_IN || st == PGRES_COPY_BOTH) {
      // The user's own COPY: not a result this interface hands out.
      PQclear(r);
      failed = true;
      if (st == PGRES_COPY_IN) PQputCopyEnd(conn_, "COPY FROM STDIN is not supported here");
      if (st == PGRES_COPY_OUT) {
        char* buf = nullptr;
        while (PQgetCopyData(conn_, &buf, 0) > 0) PQfreemem(buf);
      }
      Fail("COPY to or from the client is not supported in this session");
      continue;
    } else if (st != PGRES_EMPTY_QUERY) {
      ResultFail(r);
      failed = true;
    }
    PQclear(r);
  }
  if (failed) {
    const std::string error = LastError;
    Reset(s);
    return Fail(error);
  }
  return DbStatus::kOk;
}

DbStatus PgsqlDB::RunParams(Stmt& s, const std::string& sql, const PgParams& params) {
  if (params.values.size() > 65535) return Fail("Too many parameter values");
  PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.values.size()), params.types.data(),
                             params.values.data(), params.lengths.data(), params.formats.data(), 0);
  const ExecStatusType st = PQresultStatus(r);
  if (st == PGRES_TUPLES_OK) {
    s.result = r;
    s.mode = Mode::kWhole;
    TakeColumns(s, r);
    return DbStatus::kOk;
  }
  DbStatus status = DbStatus::kOk;
  if (st == PGRES_COMMAND_OK) {
    not_null_.clear();
    const char* n = PQcmdTuples(r);
    s.affected = *n != '\0' ? std::atoll(n) : 0;
  } else if (st != PGRES_EMPTY_QUERY) {
    status = ResultFail(r);
  }
  PQclear(r);
  return status;
}

bool PgsqlDB::TryCopy(Stmt& s, const std::string& sql, DbStatus& status) {
  // The columns first: the unnamed statement, described.
  PGresult* r = PQprepare(conn_, "", sql.c_str(), 0, nullptr);
  const bool prepared = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!prepared) {
    status = ResultFail(r);
    PQclear(r);
    return true;  // the text itself is refused: that is the answer
  }
  PQclear(r);
  r = PQdescribePrepared(conn_, "");
  if (PQresultStatus(r) != PGRES_COMMAND_OK || PQnparams(r) != 0) {
    PQclear(r);
    return false;
  }
  TakeColumns(s, r);
  PQclear(r);
  if (s.columns.empty()) {
    s.columns.clear();
    return false;
  }
  LearnNotNull(s);
  const std::string copy = "COPY (" + sql + "\n) TO STDOUT";
  if (!PQsendQuery(conn_, copy.c_str())) {
    status = ConnFail("PQsendQuery");
    return true;
  }
  r = PQgetResult(conn_);
  if (PQresultStatus(r) == PGRES_COPY_OUT) {
    PQclear(r);
    s.mode = Mode::kCopy;
    s.streaming = true;
    streaming_stmt_ = static_cast<StmtId>(&s - stmts_.data());
    status = DbStatus::kOk;
    // The first row is awaited here, so that a query the server refuses
    // while it starts (an error in its first rows' expressions, a write in a
    // read-only transaction) fails at Execute, as it does through ODBC.
    char* buf = nullptr;
    const int n = PQgetCopyData(conn_, &buf, 0);
    if (n > 0) {
      s.pending_lines.emplace_back(buf, static_cast<size_t>(n));
      PQfreemem(buf);
      return true;
    }
    s.streaming = false;
    streaming_stmt_ = -1;
    PGresult* end = nullptr;
    while ((end = PQgetResult(conn_)) != nullptr) {
      if (PQresultStatus(end) != PGRES_COMMAND_OK && status == DbStatus::kOk) status = ResultFail(end);
      PQclear(end);
    }
    if (status != DbStatus::kOk) {
      const std::string error = LastError;
      Reset(s);
      status = Fail(error);
    }
    return true;
  }
  // Refused as COPY (a text that only runs as a plain query): the connection
  // is freed and the caller runs it another way.
  const bool lost = PQstatus(conn_) == CONNECTION_BAD;
  if (lost) status = ResultFail(r);
  PQclear(r);
  while ((r = PQgetResult(conn_)) != nullptr) PQclear(r);
  s.columns.clear();
  return lost;
}

DbStatus PgsqlDB::RunSingle(Stmt& s, const std::string& sql) {
  if (!PQsendQueryParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0))
    return ConnFail("PQsendQueryParams");
  PQsetSingleRowMode(conn_);
  PGresult* r = PQgetResult(conn_);
  const ExecStatusType st = PQresultStatus(r);
  if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
    s.mode = Mode::kSingle;
    TakeColumns(s, r);
    if (st == PGRES_SINGLE_TUPLE) {
      s.pending_rows.push_back(r);
      s.streaming = true;
      streaming_stmt_ = static_cast<StmtId>(&s - stmts_.data());
    } else {
      PQclear(r);
      while ((r = PQgetResult(conn_)) != nullptr) PQclear(r);
    }
    return DbStatus::kOk;
  }
  DbStatus status = DbStatus::kOk;
  if (st == PGRES_COMMAND_OK) {
    const char* n = PQcmdTuples(r);
    s.affected = *n != '\0' ? std::atoll(n) : 0;
  } else if (st != PGRES_EMPTY_QUERY) {
    status = ResultFail(r);
  }
  PQclear(r);
  const std::string error = LastError;
  while ((r = PQgetResult(conn_)) != nullptr) PQclear(r);
  LastError = error;
  return status;
}

// Rows per batch of a server-side cursor.
constexpr int kCursorBatch = 2000;

DbStatus PgsqlDB::FetchBatch(Stmt& s) {
  if (s.result != nullptr) PQclear(s.result);
  s.result = nullptr;
  s.next = 0;
  const std::string fetch = "FETCH FORWARD " + std::to_string(kCursorBatch) + " FROM " + CursorName(s);
  PGresult* r = PQexec(conn_, fetch.c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const DbStatus status = ResultFail(r);
    PQclear(r);
    s.cursor_open = false;  // the refusal spoilt the transaction and the cursor
    s.cursor_more = false;
    return status;
  }
  s.result = r;
  s.cursor_more = PQntuples(r) == kCursorBatch;
  return DbStatus::kOk;
}

DbStatus PgsqlDB::RunCursor(Stmt& s, const std::string& sql) {
  const std::string declare = "DECLARE " + CursorName(s) + " NO SCROLL CURSOR FOR " + sql + "\n";
  PGresult* r = PQexec(conn_, declare.c_str());
  if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    const DbStatus status = ResultFail(r);
    PQclear(r);
    return status;
  }
  PQclear(r);
  s.cursor_open = true;
  s.mode = Mode::kCursor;
  if (FetchBatch(s) != DbStatus::kOk) {
    const std::string error = LastError;
    Reset(s);
    return Fail(error);
  }
  TakeColumns(s, s.result);
  return DbStatus::kOk;
}

DbStatus PgsqlDB::DoExecute(const std::string& sql, StmtId stmt) {
  Stmt& s = stmts_[stmt];
  Reset(s);
  Claim();
  if (sql.find('\0') != std::string::npos) return Fail("The statement holds a NUL byte");
  const std::string word = LeadingWord(sql, dialect_);
  const bool query = word == "select" || word == "with" || word == "values" || word == "table";
  if (streaming_ && query) {
    // A query alone, perhaps with separators after it, streams.
    size_t end = sql.size();
    while (end > 0 && (sql[end - 1] == ';' || std::isspace(static_cast<unsigned char>(sql[end - 1])))) --end;
    const std::string one = sql.substr(0, end);
    if (!HasStatementSeparator(one, dialect_)) {
      DbStatus status = DbStatus::kOk;
      if (in_tx_) return RunCursor(s, one);
      if (TryCopy(s, one, status)) return status;
      return RunSingle(s, one);
    }
  }
  return RunSimple(s, sql);
}

DbStatus PgsqlDB::DoExecuteOne(const std::string& sql, StmtId stmt) {
  Stmt& s = stmts_[stmt];
  Reset(s);
  Claim();
  if (sql.find('\0') != std::string::npos) return Fail("The statement holds a NUL byte");
  if (HasStatementSeparator(sql, dialect_)) {
    // The extended protocol runs one statement only; a text of more is
    // refused before anything of it runs. Trailing separators are allowed.
    std::string trimmed = sql;
    while (!trimmed.empty() && (trimmed.back() == ';' || std::isspace(static_cast<unsigned char>(trimmed.back()))))
      trimmed.pop_back();
    if (HasStatementSeparator(trimmed, dialect_)) return Fail("The text holds more than one statement");
    return DoExecute(trimmed, stmt);
  }
  return DoExecute(sql, stmt);
}

bool PgsqlDB::NumberMarkers(const std::string& sql, size_t count, std::string& out) {
  const size_t n = NumberParameterMarkers(sql, dialect_, out);
  if (n != count) {
    Fail("The statement has " + std::to_string(n) + " parameter markers for " + std::to_string(count) + " values");
    return false;
  }
  return true;
}

DbStatus PgsqlDB::DoExecuteParams(const std::string& sql,
                                  const std::vector<std::optional<std::string>>& params, StmtId stmt) {
  Stmt& s = stmts_[stmt];
  Reset(s);
  Claim();
  std::string numbered;
  if (!NumberMarkers(sql, params.size(), numbered)) return DbStatus::kError;
  PgParams values(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    if (!params[i]) continue;
    if (params[i]->find('\0') != std::string::npos) return Fail("A parameter value holds a NUL byte");
    values.values[i] = params[i]->c_str();
  }
  return RunParams(s, numbered, values);
}

DbStatus PgsqlDB::DoExecuteBound(const std::string& sql, const std::vector<DbParam>& params, StmtId stmt) {
  Stmt& s = stmts_[stmt];
  Reset(s);
  Claim();
  std::string numbered;
  if (!NumberMarkers(sql, params.size(), numbered)) return DbStatus::kError;
  PgParams values(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const DbParam& p = params[i];
    if (p.cls == DbValueClass::kNull) continue;
    if (p.text.size() > INT_MAX) return Fail("A parameter value is too long");
    if (p.cls == DbValueClass::kBlob) {
      values.values[i] = p.text.data();
      values.lengths[i] = static_cast<int>(p.text.size());
      values.formats[i] = 1;
      values.types[i] = pgoid::kBytea;
      continue;
    }
    // Numbers go as their text: the server converts it to the column's
    // type, as it does for a quoted literal.
    if (p.text.find('\0') != std::string::npos) return Fail("A parameter value holds a NUL byte");
    values.values[i] = p.text.c_str();
  }
  // RowsAffected says nothing after ExecuteBound.
  const DbStatus status = RunParams(s, numbered, values);
  s.affected = -1;
  return status;
}

DbStatus PgsqlDB::FetchCopy(Stmt& s) {
  if (!s.pending_lines.empty()) {
    const std::string line = std::move(s.pending_lines.front());
    s.pending_lines.pop_front();
    if (s.copy_row.Decode(line.data(), line.size()) != PgCopyRow::Status::kOk)
      return Fail("A row of the result cannot be read");
    s.row = true;
    return DbStatus::kOk;
  }
  if (s.pending_failed) {
    const std::string error = s.pending_error;
    s.pending_failed = false;
    s.mode = Mode::kNone;
    return Fail(error);
  }
  if (!s.streaming) return DbStatus::kNoData;
  char* buf = nullptr;
  const int n = PQgetCopyData(conn_, &buf, 0);
  if (n > 0) {
    const bool ok = s.copy_row.Decode(buf, static_cast<size_t>(n)) == PgCopyRow::Status::kOk;
    PQfreemem(buf);
    if (!ok) return Fail("A row of the result cannot be read");
    s.row = true;
    return DbStatus::kOk;
  }
  s.streaming = false;
  streaming_stmt_ = -1;
  if (n == -2) {
    const DbStatus status = ConnFail("PQgetCopyData");
    PGresult* r = nullptr;
    while (conn_ != nullptr && (r = PQgetResult(conn_)) != nullptr) PQclear(r);
    return status;
  }
  DbStatus status = DbStatus::kNoData;
  PGresult* r = nullptr;
  while ((r = PQgetResult(conn_)) != nullptr) {
    if (PQresultStatus(r) != PGRES_COMMAND_OK && status == DbStatus::kNoData) status = ResultFail(r);
    PQclear(r);
  }
  return status;
}

DbStatus PgsqlDB::FetchSingle(Stmt& s) {
  if (s.row_result != nullptr) PQclear(s.row_result);
  s.row_result = nullptr;
  if (!s.pending_rows.empty()) {
    s.row_result = s.pending_rows.front();
    s.pending_rows.pop_front();
    s.row = true;
    return DbStatus::kOk;
  }
  if (s.pending_failed) {
    const std::string error = s.pending_error;
    s.pending_failed = false;
    return Fail(error);
  }
  if (!s.streaming) return DbStatus::kNoData;
  DbStatus status = DbStatus::kNoData;
  PGresult* r = PQgetResult(conn_);
  if (r != nullptr && PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
    s.row_result = r;
    s.row = true;
    return DbStatus::kOk;
  }
  s.streaming = false;
  streaming_stmt_ = -1;
  if (r == nullptr) return ConnFail("PQgetResult");
  if (PQresultStatus(r) != PGRES_TUPLES_OK) status = ResultFail(r);
  PQclear(r);
  const std::string error = LastError;
  while (conn_ != nullptr && (r = PQgetResult(conn_)) != nullptr) PQclear(r);
  LastError = error;
  return status;
}

DbStatus PgsqlDB::DoFetch(StmtId stmt) {
  Stmt& s = stmts_[stmt];
  s.row = false;
  switch (s.mode) {
    case Mode::kNone:
      return DbStatus::kNoData;
    case Mode::kWhole:
      if (s.next >= PQntuples(s.result)) return DbStatus::kNoData;
      ++s.next;
      s.row = true;
      return DbStatus::kOk;
    case Mode::kCopy:
      return FetchCopy(s);
    case Mode::kSingle:
      return FetchSingle(s);
    case Mode::kCursor:
      if (s.result != nullptr && s.next < PQntuples(s.result)) {
        ++s.next;
        s.row = true;
        return DbStatus::kOk;
      }
      if (!s.cursor_more) return DbStatus::kNoData;
      Claim();
      if (FetchBatch(s) != DbStatus::kOk) return DbStatus::kError;
      if (PQntuples(s.result) == 0) return DbStatus::kNoData;
      s.next = 1;
      s.row = true;
      return DbStatus::kOk;
  }
  return DbStatus::kNoData;
}

bool PgsqlDB::Cell(const Stmt& s, int32_t column, const char*& data, int64_t& size) {
  if (!s.row) {
    Fail("No current row");
    return false;
  }
  if (column < 1 || static_cast<size_t>(column) > s.columns.size()) {
    Fail("Column " + std::to_string(column) + " out of range");
    return false;
  }
  const int c = column - 1;
  switch (s.mode) {
    case Mode::kWhole:
    case Mode::kCursor:
    case Mode::kSingle: {
      const PGresult* r = s.mode == Mode::kSingle ? s.row_result : s.result;
      const int row = s.mode == Mode::kSingle ? 0 : s.next - 1;
      if (PQgetisnull(r, row, c)) {
        data = nullptr;
        size = -1;
      } else {
        data = PQgetvalue(r, row, c);
        size = PQgetlength(r, row, c);
      }
      return true;
    }
    case Mode::kCopy:
      size = s.copy_row.Length(static_cast<size_t>(c));
      data = s.copy_row.Data(static_cast<size_t>(c));
      return true;
    case Mode::kNone:
      break;
  }
  Fail("No current row");
  return false;
}

DbStatus PgsqlDB::DoGetData(int32_t column, std::string& out, int32_t& length, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  const char* data = nullptr;
  int64_t size = -1;
  if (!Cell(s, column, data, size)) {
    out.clear();
    length = -1;
    return DbStatus::kError;
  }
  if (size < 0) {
    out.clear();
    length = -1;
    return DbStatus::kOk;
  }
  const PgTextForm form = s.columns[static_cast<size_t>(column - 1)].form;
  // (Most columns are text as it is: that stays here, on the scan's path.)
  if (form == PgTextForm::kAsIs)
    out.assign(data, static_cast<size_t>(size));
  else
    PgValueText(form, data, static_cast<size_t>(size), out);
  length = out.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(out.size());
  return DbStatus::kOk;
}

DbStatus PgsqlDB::DoGetDataInt(int32_t column, int32_t& out, StmtId stmt) {
  std::string text;
  int32_t length = 0;
  if (DoGetData(column, text, length, stmt) != DbStatus::kOk) return DbStatus::kError;
  if (length < 0) {
    out = 0;
    return DbStatus::kOk;
  }
  // A number in any of the forms the server writes; a fraction is cut off.
  if (!PgTextToInt32(text, out)) return Fail("Column " + std::to_string(column) + " is not a number: " + text);
  return DbStatus::kOk;
}

DbStatus PgsqlDB::DoGetValue(int32_t column, std::string& out, int32_t& length, DbValueClass& cls, double& real,
                             StmtId stmt) {
  // Every value is read as text, as through ODBC.
  real = 0;
  const DbStatus status = DoGetData(column, out, length, stmt);
  cls = length == -1 ? DbValueClass::kNull : DbValueClass::kText;
  return status;
}

DbStatus PgsqlDB::DoGetRow(DbRow& row, StmtId stmt) {
  // The scan's row at once: a cell whose text is as the server wrote it
  // points into the session's own buffer (the decoded COPY line, or libpq's
  // result), which stays until the next Fetch; only the values that are
  // converted (booleans, bytea, uuids, timestamptz) are copied, into the
  // row's own storage.
  const Stmt& s = stmts_[stmt];
  const size_t n = s.columns.size();
  if (row.cells.size() != n) row.cells.resize(n);
  if (row.nulls.size() != n) row.nulls.resize(n);
  if (row.classes.size() != n) row.classes.resize(n);
  if (row.reals.size() != n) row.reals.resize(n);
  if (row.integers.size() != n) row.integers.resize(n);
  row.hasIntegers = false;
  if (n == 0 || !s.row) return Fail("No current row");
  // (Sized before any cell points into it.)
  if (row.copies.size() < n) row.copies.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const char* data = nullptr;
    int64_t size = -1;
    if (!Cell(s, static_cast<int32_t>(i + 1), data, size)) return DbStatus::kError;
    row.reals[i] = 0;
    row.integers[i] = 0;
    if (size < 0) {
      row.cells[i] = std::string_view();
      row.nulls[i] = 1;
      row.classes[i] = DbValueClass::kNull;
      continue;
    }
    row.nulls[i] = 0;
    row.classes[i] = DbValueClass::kText;
    const PgTextForm form = s.columns[i].form;
    if (form == PgTextForm::kAsIs) {
      row.cells[i] = std::string_view(data, static_cast<size_t>(size));
      continue;
    }
    PgValueText(form, data, static_cast<size_t>(size), row.copies[i]);
    row.cells[i] = row.copies[i];
  }
  return DbStatus::kOk;
}

DbStatus PgsqlDB::DoDescribeColumn(int32_t column, FLD_DESC& out, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  if (s.columns.empty()) return Fail("No result to describe");
  if (column < 0 || static_cast<size_t>(column) >= s.columns.size())
    return Fail("Column " + std::to_string(column) + " out of range");
  const Column& c = s.columns[static_cast<size_t>(column)];
  out.SetName(c.name);
  const PgTypeDesc t = DescribePgType(c.type, c.typmod, false);
  out.sqlType = t.sql_type;
  out.size = t.size;
  out.decimals = t.decimals;
  // A column of a table is nullable as the table declares it; a computed
  // one is nullable.
  out.nullable = c.table != 0 && c.table_col > 0 && NotNull(c.table, c.table_col) ? 0 : 1;
  out.typeName = PgResultTypeName(c.type);
  return DbStatus::kOk;
}

void PgsqlDB::LearnNotNull(const Stmt& s) {
  std::string tables;
  for (const Column& c : s.columns) {
    if (c.table == 0 || not_null_.count(c.table) != 0) continue;
    const std::string id = std::to_string(c.table);
    if (("," + tables + ",").find("," + id + ",") != std::string::npos) continue;
    if (!tables.empty()) tables += ',';
    tables += id;
  }
  if (tables.empty() || streaming_stmt_ >= 0) return;
  const std::string array = "{" + tables + "}";
  const char* values[] = {array.c_str()};
  PGresult* r = PQexecParams(conn_,
                             "select c.oid, a.attnum from pg_catalog.pg_class c left join pg_catalog.pg_attribute a"
                             " on a.attrelid = c.oid and a.attnotnull and a.attnum > 0"
                             " where c.oid = any($1::oid[])",
                             1, nullptr, values, nullptr, nullptr, 0);
  if (PQresultStatus(r) == PGRES_TUPLES_OK) {
    for (int i = 0; i < PQntuples(r); ++i) {
      std::vector<bool>& cols = not_null_[static_cast<Oid>(std::strtoul(PQgetvalue(r, i, 0), nullptr, 10))];
      if (PQgetisnull(r, i, 1)) continue;
      const int n = std::atoi(PQgetvalue(r, i, 1));
      if (n <= 0 || n > 100000) continue;
      if (cols.size() <= static_cast<size_t>(n)) cols.resize(static_cast<size_t>(n) + 1, false);
      cols[static_cast<size_t>(n)] = true;
    }
  }
  PQclear(r);
}

bool PgsqlDB::NotNull(Oid table, int table_col) {
  auto it = not_null_.find(table);
  if (it == not_null_.end()) {
    // Looked up now when the connection is free (a result read whole).
    Stmt probe;
    Column c;
    c.table = table;
    probe.columns.push_back(c);
    LearnNotNull(probe);
    it = not_null_.find(table);
    if (it == not_null_.end()) return false;
  }
  return static_cast<size_t>(table_col) < it->second.size() && it->second[static_cast<size_t>(table_col)];
}

DbStatus PgsqlDB::DoCloseCursor(StmtId stmt) {
  Reset(stmts_[stmt]);
  return DbStatus::kOk;
}

DbStatus PgsqlDB::DoAllocStatement(StmtId& out) {
  size_t slot = 1;
  while (slot < stmts_.size() && stmts_[slot].used) ++slot;
  // (Statements are known by their index, so growing the vector disturbs
  // no stream.)
  if (slot == stmts_.size()) stmts_.emplace_back();
  stmts_[slot] = Stmt{};
  stmts_[slot].used = true;
  out = static_cast<StmtId>(slot);
  return DbStatus::kOk;
}

DbStatus PgsqlDB::DoFreeStatement(StmtId stmt) {
  Reset(stmts_[stmt]);
  stmts_[stmt] = Stmt{};
  return DbStatus::kOk;
}

DbStatus PgsqlDB::Catalog(const char* sql, const std::vector<std::string>& params,
                          const std::function<void(const PGresult*, int)>& row) {
  Claim();
  std::vector<const char*> values;
  for (const std::string& p : params) {
    if (p.find('\0') != std::string::npos) return Fail("A name holds a NUL byte");
    values.push_back(p.c_str());
  }
  PGresult* r = PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const DbStatus status = ResultFail(r);
    PQclear(r);
    return status;
  }
  const int n = PQntuples(r);
  for (int i = 0; i < n; ++i) row(r, i);
  PQclear(r);
  return DbStatus::kOk;
}

std::string Value(const PGresult* r, int row, int col) {
  return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

// The relation `$2` in schema `$1`, or when $1 is empty the one the search
// path finds (else the first by schema name), as a subquery giving its oid.
constexpr const char* kRelation =
    "(select c.oid from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace"
    " where c.relname = $2 and ($1 = '' and n.nspname not in ('pg_catalog', 'information_schema')"
    " or n.nspname = $1)"
    " order by pg_catalog.pg_table_is_visible(c.oid) desc, n.nspname limit 1)";

DbStatus PgsqlDB::DoGetPrimaryKeys(std::vector<PK_DESC>& out, const std::string& owner, const std::string& table) {
  const std::string sql = std::string(
                              "select a.attname, k.n, ic.relname from pg_catalog.pg_index i"
                              " join pg_catalog.pg_class ic on ic.oid = i.indexrelid"
                              " cross join lateral unnest(i.indkey) with ordinality as k(attnum, n)"
                              " join pg_catalog.pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum"
                              " where i.indisprimary and i.indrelid = ") +
                          kRelation + " order by k.n";
  return Catalog(sql.c_str(), {owner, table}, [&](const PGresult* r, int i) {
    PK_DESC pk(this, owner, Value(r, i, 0));
    pk.keySeq = std::atoi(PQgetvalue(r, i, 1));
    pk.table = table;
    pk.pkName = Value(r, i, 2);
    out.push_back(std::move(pk));
  });
}

DbStatus PgsqlDB::DoGetTables(std::vector<TABLE_DESC>& out, const std::string& owner, int32_t kind) {
  // Tables: ordinary and partitioned; views: views and materialized views.
  // Without an owner, the schemas on the search path.
  const char* sql =
      "select n.nspname, c.relname from pg_catalog.pg_class c"
      " join pg_catalog.pg_namespace n on n.oid = c.relnamespace"
      " where c.relkind = any(case when $2 = '0' then array['r', 'p'] else array['v', 'm'] end::\"char\"[])"
      " and n.nspname not in ('pg_catalog', 'information_schema') and n.nspname not like 'pg\\_toast%'"
      " and ($1 = '' and n.oid = any(pg_catalog.current_schemas(false)::regnamespace[]) or n.nspname = $1)";
  return Catalog(sql, {owner, kind == 0 ? "0" : "1"}, [&](const PGresult* r, int i) {
    TABLE_DESC t(this, Value(r, i, 0), Value(r, i, 1));
    t.kind = kind;
    out.push_back(std::move(t));
  });
}

DbStatus PgsqlDB::DoGetColumns(std::vector<ColumnEntry>& out, const std::string& owner, const std::string& table) {
  const std::string sql = std::string(
                              "select n.nspname, a.attname,"
                              " case when t.typtype = 'd' then t.typbasetype else a.atttypid end,"
                              " case when t.typtype = 'd' then t.typtypmod else a.atttypmod end, a.attnotnull, a.attnum,"
                              " t.typname from pg_catalog.pg_attribute a"
                              " join pg_catalog.pg_class c on c.oid = a.attrelid"
                              " join pg_catalog.pg_namespace n on n.oid = c.relnamespace"
                              " join pg_catalog.pg_type t on t.oid = a.atttypid"
                              " where a.attnum > 0 and not a.attisdropped and a.attrelid = ") +
                          kRelation;
  return Catalog(sql.c_str(), {owner, table}, [&](const PGresult* r, int i) {
    ColumnEntry e;
    e.column = FLD_DESC(this, Value(r, i, 0), Value(r, i, 1));
    const PgTypeDesc t = DescribePgType(static_cast<Oid>(std::strtoul(PQgetvalue(r, i, 2), nullptr, 10)),
                                    std::atoi(PQgetvalue(r, i, 3)), true);
    e.column.sqlType = t.sql_type;
    e.column.size = t.size;
    e.column.decimals = t.decimals;
    e.column.nullable = *PQgetvalue(r, i, 4) == 't' ? 0 : 1;
    e.column.typeName = Value(r, i, 6);
    e.ordinal = std::atoll(PQgetvalue(r, i, 5));
    out.push_back(std::move(e));
  });
}

DbStatus PgsqlDB::DoInternal(const std::string& sql) {
  Claim();
  PGresult* r = PQexec(conn_, sql.c_str());
  DbStatus status = DbStatus::kOk;
  if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) status = ResultFail(r);
  PQclear(r);
  return status;
}

DbStatus PgsqlDB::DoBegin() {
  const DbStatus status = DoInternal("BEGIN");
  if (status == DbStatus::kOk) in_tx_ = true;
  return status;
}

DbStatus PgsqlDB::DoEndTransaction(bool commit) {
  Claim();
  // The transaction's cursors end with it: so do their results.
  for (Stmt& st : stmts_)
    if (st.mode == Mode::kCursor) Reset(st);
  PGresult* r = PQexec(conn_, commit ? "COMMIT" : "ROLLBACK");
  DbStatus status = DbStatus::kOk;
  if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    status = ResultFail(r);
  } else if (commit && std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0) {
    // The server rolls back a transaction that a refused statement spoilt,
    // and says so only by the command's tag.
    status = Fail("SQLSTATE 25P02: The transaction was rolled back: a statement in it had failed");
  }
  PQclear(r);
  // A failed commit ends the transaction too.
  in_tx_ = false;
  return status;
}

}  // namespace

std::unique_ptr<CDB> NewPgsqlSession() { return std::make_unique<PgsqlDB>(); }
