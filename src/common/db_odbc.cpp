// The ODBC session, through unixODBC and the ANSI (non-W) API. One
// environment and one connection per session; each numbered statement is one
// ODBC statement handle.
//
// Big results: psqlODBC, the PostgreSQL driver, reads a whole result into
// memory unless it is told to use a server-side cursor; the session adds
// those options for psqlODBC when neither the connection string nor its DSN
// sets UseDeclareFetch, so a "select *" over millions of rows streams in
// constant memory. The driver is recognised before connecting (from the
// DRIVER or the DSN's Driver entry and odbcinst.ini) and, failing that,
// after connecting from SQL_DRIVER_NAME, which then costs one reconnect.
// MariaDB Connector/ODBC reads every result whole whatever its options: the
// session says so (BuffersWholeResults) and the run's scans page through such
// tables by key. What is known of each driver is in odbc_driver.h.
//
// Errors inside a transaction: psqlODBC by default (rollback level 2) wraps
// each statement in a savepoint of its own, except the first one after a
// read-only statement (seen after a scan through its server-side cursor);
// when such a statement is refused the driver rolls the whole transaction
// back. That discards the savepoints the session's callers keep; with
// autocommit still off the driver then begins a new transaction by itself,
// in which the caller's ROLLBACK TO SAVEPOINT fails ("does not exist"), and
// every later statement is refused as "current transaction is aborted"
// (25P02) while the final COMMIT succeeds with nothing to commit. Level 1
// always rolls back the whole transaction. So the session always gives
// psqlODBC level 0, "Protocol=7.4-0" (appended last, it wins over the
// connection string's and the DSN's own): the driver leaves errors to the
// application, a refused statement spoils the transaction as PostgreSQL
// defines it, and the caller's ROLLBACK TO SAVEPOINT undoes it. Outside the
// session's transaction a refusal inside the transaction the driver opened
// for a cursor would now leave that one spoilt; StatementFail ends it.
//
// Owners: a table's owner is what qualifies its name in SQL (owner.table).
// Most drivers call that the schema. A driver that has no schemas but
// catalogs in statements (SQL_SCHEMA_USAGE 0, SQL_CATALOG_USAGE for DML:
// MariaDB Connector/ODBC, where the catalog is a MariaDB database) gets the
// owner as the catalog argument of the catalog functions, and the tables'
// owners come from their TABLE_CAT.

#include "common/db_odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/conn_string.h"
#include "common/db.h"
#include "common/odbc_driver.h"
#include "common/sql_identifier.h"
#include "common/sql_types.h"

namespace {

// Seconds a connection attempt may take.
constexpr SQLULEN kLoginTimeoutSeconds = 20;
// First size of the GetData buffer; it grows to the longest value read.
constexpr size_t kInitialBuffer = 4096;

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  return s;
}

// The driver's diagnostics of a handle, one "SQLSTATE xxxxx: message" line per
// record. `first_state` (may be null) receives the first record's state.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, std::string* first_state) {
  std::string out;
  if (handle == nullptr) return out;
  for (SQLSMALLINT i = 1; i < 50; ++i) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR msg[4096] = {0};
    SQLSMALLINT len = 0;
    const SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, msg, sizeof msg, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    const std::string text = TrimRight(std::string(reinterpret_cast<char*>(msg), strnlen(reinterpret_cast<char*>(msg), sizeof msg)));
    if (!out.empty()) out += '\n';
    out += "SQLSTATE ";
    out += reinterpret_cast<char*>(state);
    out += ": ";
    out += text;
    if (first_state != nullptr && first_state->empty()) *first_state = reinterpret_cast<char*>(state);
  }
  return out;
}

class OdbcDB final : public CDB {
 public:
  ~OdbcDB() override { DoDisconnect(); }
  int32_t DsType() const override { return DS_ODBC; }
  bool InTransaction() const override { return in_tx_; }
  bool BuffersWholeResults() const override { return buffers_; }

 protected:
  DbStatus DoConnect(const CONN_INFO& info) override;
  void DoDisconnect() override;
  DbStatus DoExecute(const std::string& sql, StmtId stmt) override;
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
  // `name` as a catalog search pattern that matches only itself.
  std::string ExactPattern(const std::string& name) const;
  DbStatus DoBegin() override;
  DbStatus DoEndTransaction(bool commit) override;
  DbStatus DoInternal(const std::string& sql) override;

 private:
  struct Stmt {
    bool used = false;
    SQLHSTMT h = nullptr;
    int32_t columns = 0;  // of the open result; 0: none
    bool row = false;     // a row is current
    int64_t affected = -1;  // RowsAffected of the last execution
    std::vector<SQLLEN> param_lengths;  // bound parameters' lengths, alive while bound
  };
  // Steps over row counts to the first result with columns (several
  // statements in one text).
  DbStatus OpenFirstResult(Stmt& s);
  // Prepares `sql` on `s` (closing its result and bindings) and checks that
  // it has `markers` parameter markers.
  DbStatus PrepareWithMarkers(Stmt& s, const std::string& sql, size_t markers);
  // Binds input parameter `i` (from 0) of the prepared `s` to `value` (null:
  // NULL), as text or as binary data; the value must stay alive until the
  // statement has run.
  DbStatus BindInput(Stmt& s, size_t i, const std::string* value, bool binary);
  // Executes the prepared, bound `s` and opens its first result.
  DbStatus RunPrepared(Stmt& s);

  // Sets LastError from a handle's diagnostics (with `what` when the driver
  // gave none) and notices a lost connection.
  DbStatus OdbcFail(SQLSMALLINT type, SQLHANDLE handle, const char* what);
  // OdbcFail for a statement that the database refused. Outside the
  // session's transaction it also ends a transaction the driver opened by
  // itself (psqlODBC does for a server-side cursor), which the refusal has
  // spoilt: the session stays usable.
  DbStatus StatementFail(SQLHSTMT handle, const char* what);
  DbStatus ConnectOnce(const std::string& conn);
  void FreeHandles();
  bool ReadText(SQLHSTMT h, SQLUSMALLINT column, std::string& out, bool& is_null);
  bool RowReady(const Stmt& s, int32_t column);
  // The session's dialect, from the driver's DBMS name and the server's
  // settings (common/sql_dialect.h); run once at connect.
  void LearnDialect();
  // The first column of the first row of `sql`, on a statement of its own;
  // false when it could not be read or is NULL.
  bool ReadSetting(const char* sql, std::string& out);

  SQLHENV env_ = nullptr;
  SQLHDBC dbc_ = nullptr;
  SQLHSTMT internal_ = nullptr;
  std::vector<Stmt> stmts_;
  std::vector<char> buf_;
  std::string escape_;  // the catalog functions' search-pattern escape
  // Owners are catalogs, not schemas (see the top of this file).
  bool owner_is_catalog_ = false;
  // What the server's driver needs done differently (by the DBMS name).
  OdbcServerFacts server_;
  // The driver holds each result whole in memory (MariaDB Connector/ODBC).
  bool buffers_ = false;
  bool in_tx_ = false;
  // The driver leaves errors to the session (psqlODBC at rollback level 0).
  bool own_errors_ = false;
};

DbStatus OdbcDB::OdbcFail(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  std::string state;
  std::string text = Diagnostics(type, handle, &state);
  if (text.empty()) text = std::string("ODBC call failed: ") + what;
  bool dead = state.compare(0, 2, "08") == 0;
  if (!dead && dbc_ != nullptr) {
    SQLUINTEGER cd = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &cd, 0, nullptr)) && cd == SQL_CD_TRUE)
      dead = true;
  }
  // A lost connection: later calls say "Not connected" instead of failing
  // each in its own way. The handles are freed by Disconnect.
  if (dead) Connected = 0;
  return Fail(std::move(text));
}

DbStatus OdbcDB::StatementFail(SQLHSTMT handle, const char* what) {
  const DbStatus status = OdbcFail(SQL_HANDLE_STMT, handle, what);
  if (own_errors_ && !in_tx_ && Connected) {
    // Harmless when no transaction is open (the server only warns).
    const std::string error = LastError;
    DoInternal("ROLLBACK");
    LastError = error;
  }
  return status;
}

void OdbcDB::FreeHandles() {
  for (Stmt& s : stmts_)
    if (s.h != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, s.h);
  stmts_.clear();
  if (internal_ != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, internal_);
  internal_ = nullptr;
  if (dbc_ != nullptr) {
    if (in_tx_) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }
  dbc_ = nullptr;
  in_tx_ = false;
}

void OdbcDB::DoDisconnect() {
  FreeHandles();
  if (env_ != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  env_ = nullptr;
}

DbStatus OdbcDB::ConnectOnce(const std::string& conn) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
    dbc_ = nullptr;
    return OdbcFail(SQL_HANDLE_ENV, env_, "SQLAllocHandle");
  }
  SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
  const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(conn.c_str())),
                                        static_cast<SQLSMALLINT>(conn.size()), nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT);
  if (SQL_SUCCEEDED(rc)) return DbStatus::kOk;
  std::string text = Diagnostics(SQL_HANDLE_DBC, dbc_, nullptr);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  dbc_ = nullptr;
  return Fail("Cannot connect: " + (text.empty() ? std::string("the driver gave no reason") : text));
}

DbStatus OdbcDB::DoConnect(const CONN_INFO& info) {
  const std::string& conn = info.connectionString;
  if (conn.empty()) return Fail("No connection string given");
  if (conn.size() > 30000) return Fail("The connection string is too long");
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
    env_ = nullptr;
    return Fail("Cannot start the ODBC driver manager");
  }
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);

  const OdbcConnectionChoice choice = InspectConnectionString(conn);
  const bool psqlodbc = choice.driver == OdbcDriverKind::kPsqlOdbc;
  const bool add_cursor = streaming_ && !choice.cursor_chosen;
  own_errors_ = psqlodbc;
  DbStatus status = ConnectOnce(psqlodbc ? WithPsqlOdbcOptions(conn, choice, add_cursor) : conn);
  if (status != DbStatus::kOk) {
    DoDisconnect();
    return status;
  }
  SQLCHAR buf[256] = {0};
  SQLSMALLINT len = 0;
  buffers_ = false;
  const OdbcDriverKind driver = SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_DRIVER_NAME, buf, sizeof buf, &len))
                                    ? DriverKindOfLibrary(reinterpret_cast<char*>(buf))
                                    : OdbcDriverKind::kOther;
  buffers_ = DriverBuffersWholeResults(driver);
  if (!psqlodbc && driver == OdbcDriverKind::kPsqlOdbc) {
    // psqlODBC reached some way the driver lists did not show: connect again
    // with its options.
    FreeHandles();
    own_errors_ = true;
    status = ConnectOnce(WithPsqlOdbcOptions(conn, choice, add_cursor));
    if (status != DbStatus::kOk) {
      DoDisconnect();
      return status;
    }
  }

  quote_ = "\"";
  std::memset(buf, 0, sizeof buf);
  if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_IDENTIFIER_QUOTE_CHAR, buf, sizeof buf, &len))) {
    const std::string q = reinterpret_cast<char*>(buf);
    quote_ = q == " " ? "" : q.empty() ? "\"" : q;
  }
  escape_.clear();
  std::memset(buf, 0, sizeof buf);
  if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_SEARCH_PATTERN_ESCAPE, buf, sizeof buf, &len)))
    escape_ = reinterpret_cast<char*>(buf);
  SQLUINTEGER schema_usage = 0, catalog_usage = 0;
  owner_is_catalog_ = SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_SCHEMA_USAGE, &schema_usage, sizeof schema_usage, nullptr)) &&
                      SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_CATALOG_USAGE, &catalog_usage, sizeof catalog_usage, nullptr)) &&
                      schema_usage == 0 && (catalog_usage & SQL_CU_DML_STATEMENTS) != 0;

  stmts_.assign(1, Stmt{});
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmts_[0].h))) {
    stmts_[0].h = nullptr;
    status = OdbcFail(SQL_HANDLE_DBC, dbc_, "SQLAllocHandle");
    DoDisconnect();
    return status;
  }
  stmts_[0].used = true;
  if (buf_.size() < kInitialBuffer) buf_.resize(kInitialBuffer);
  LearnDialect();
  return DbStatus::kOk;
}

bool OdbcDB::ReadSetting(const char* sql, std::string& out) {
  SQLHSTMT h = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h))) return false;
  bool is_null = true;
  const std::string last_error = LastError;  // a setting that cannot be read is no error
  const bool ok = SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS)) &&
                  SQL_SUCCEEDED(SQLFetch(h)) && ReadText(h, 1, out, is_null) && !is_null;
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  LastError = last_error;
  return ok;
}

void OdbcDB::LearnDialect() {
  SQLCHAR name[256] = {0};
  SQLSMALLINT len = 0;
  dialect_ = SqlDialectInfo::Other();
  server_ = OdbcServerFacts();
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_DBMS_NAME, name, sizeof name, &len))) return;
  const SqlDialectInfo named = SqlDialectInfo::FromDbmsName(reinterpret_cast<char*>(name));
  server_ = ServerFactsOf(named.kind);
  // The settings that change how literals read come from the server; when
  // they cannot be read the session stays kOther, which refuses a value
  // wherever the settings would matter.
  const char* query = DialectSettingQuery(named.kind);
  std::string value;
  if (query == nullptr)
    dialect_ = named;
  else if (ReadSetting(query, value))
    dialect_ = DialectFromSetting(named.kind, value);
}

DbStatus OdbcDB::DoExecute(const std::string& sql, StmtId stmt) {
  Stmt& s = stmts_[stmt];
  SQLFreeStmt(s.h, SQL_CLOSE);
  SQLFreeStmt(s.h, SQL_RESET_PARAMS);  // no stale binding of an earlier ExecuteParams
  s.columns = 0;
  s.row = false;
  s.affected = -1;
  if (sql.size() > INT32_MAX) return Fail("The statement is too long");
  SQLRETURN rc = SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                               static_cast<SQLINTEGER>(sql.size()));
  if (rc == SQL_NO_DATA) {  // a change that touched no row
    s.affected = 0;
    return DbStatus::kOk;
  }
  if (!SQL_SUCCEEDED(rc)) return StatementFail(s.h, "SQLExecDirect");
  return OpenFirstResult(s);
}

DbStatus OdbcDB::PrepareWithMarkers(Stmt& s, const std::string& sql, size_t markers) {
  SQLFreeStmt(s.h, SQL_CLOSE);
  SQLFreeStmt(s.h, SQL_RESET_PARAMS);
  s.columns = 0;
  s.row = false;
  s.affected = -1;
  if (sql.size() > INT32_MAX) return Fail("The statement is too long");
  const SQLRETURN rc = SQLPrepare(s.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                                  static_cast<SQLINTEGER>(sql.size()));
  if (!SQL_SUCCEEDED(rc)) return StatementFail(s.h, "SQLPrepare");
  SQLSMALLINT have = 0;
  if (SQL_SUCCEEDED(SQLNumParams(s.h, &have)) && have != static_cast<SQLSMALLINT>(markers))
    return Fail("The statement has " + std::to_string(have) + " parameter markers for " +
                std::to_string(markers) + " values");
  s.param_lengths.assign(markers, 0);
  return DbStatus::kOk;
}

DbStatus OdbcDB::BindInput(Stmt& s, size_t i, const std::string* value, bool binary) {
  static char empty[1] = {0};
  if (value != nullptr && value->size() > INT32_MAX) return Fail("A parameter value is too long");
  s.param_lengths[i] = value != nullptr ? static_cast<SQLLEN>(value->size()) : SQL_NULL_DATA;
  const SQLULEN size = value != nullptr ? std::max<SQLULEN>(value->size(), 1) : 1;
  // Long values go as the LONG types, which drivers accept beyond their
  // VARCHAR limit.
  const SQLSMALLINT sql_type = binary ? (size > 4000 ? SQL_LONGVARBINARY : SQL_VARBINARY)
                                      : (size > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR);
  SQLPOINTER data = value != nullptr ? reinterpret_cast<SQLPOINTER>(const_cast<char*>(value->data())) : empty;
  const SQLRETURN rc =
      SQLBindParameter(s.h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, binary ? SQL_C_BINARY : SQL_C_CHAR,
                       sql_type, size, 0, data, static_cast<SQLLEN>(value != nullptr ? value->size() : 0),
                       &s.param_lengths[i]);
  if (!SQL_SUCCEEDED(rc)) return OdbcFail(SQL_HANDLE_STMT, s.h, "SQLBindParameter");
  return DbStatus::kOk;
}

DbStatus OdbcDB::RunPrepared(Stmt& s) {
  const SQLRETURN rc = SQLExecute(s.h);
  if (rc == SQL_NO_DATA) {  // a change that touched no row
    s.affected = 0;
    return DbStatus::kOk;
  }
  if (!SQL_SUCCEEDED(rc)) return StatementFail(s.h, "SQLExecute");
  return OpenFirstResult(s);
}

DbStatus OdbcDB::DoExecuteParams(const std::string& sql,
                                 const std::vector<std::optional<std::string>>& params,
                                 StmtId stmt) {
  Stmt& s = stmts_[stmt];
  if (PrepareWithMarkers(s, sql, params.size()) != DbStatus::kOk) return DbStatus::kError;
  for (size_t i = 0; i < params.size(); ++i)
    if (BindInput(s, i, params[i] ? &*params[i] : nullptr, false) != DbStatus::kOk) return DbStatus::kError;
  return RunPrepared(s);
}

DbStatus OdbcDB::DoExecuteBound(const std::string& sql, const std::vector<DbParam>& params,
                                StmtId stmt) {
  Stmt& s = stmts_[stmt];
  if (PrepareWithMarkers(s, sql, params.size()) != DbStatus::kOk) return DbStatus::kError;
  for (size_t i = 0; i < params.size(); ++i) {
    // Numbers go as their text: the server converts it to the column's
    // type, as it does for a quoted literal.
    const DbParam& p = params[i];
    const std::string* value = p.cls == DbValueClass::kNull ? nullptr : &p.text;
    if (BindInput(s, i, value, p.cls == DbValueClass::kBlob) != DbStatus::kOk) return DbStatus::kError;
  }
  return RunPrepared(s);
}

DbStatus OdbcDB::OpenFirstResult(Stmt& s) {
  SQLRETURN rc = SQL_SUCCESS;
  for (;;) {
    SQLSMALLINT n = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(s.h, &n))) return OdbcFail(SQL_HANDLE_STMT, s.h, "SQLNumResultCols");
    if (n > 0) {
      s.columns = n;
      s.affected = -1;
      return DbStatus::kOk;
    }
    // A statement without a result: its row count (-1 when the driver does
    // not know one).
    SQLLEN rows = -1;
    s.affected = SQL_SUCCEEDED(SQLRowCount(s.h, &rows)) ? static_cast<int64_t>(rows) : -1;
    rc = SQLMoreResults(s.h);
    if (rc == SQL_NO_DATA) return DbStatus::kOk;
    if (!SQL_SUCCEEDED(rc)) return StatementFail(s.h, "SQLMoreResults");
  }
}

DbStatus OdbcDB::DoFetch(StmtId stmt) {
  Stmt& s = stmts_[stmt];
  s.row = false;
  if (s.columns == 0) return DbStatus::kNoData;
  const SQLRETURN rc = SQLFetch(s.h);
  if (rc == SQL_NO_DATA) return DbStatus::kNoData;
  if (!SQL_SUCCEEDED(rc)) return StatementFail(s.h, "SQLFetch");
  s.row = true;
  return DbStatus::kOk;
}

bool OdbcDB::RowReady(const Stmt& s, int32_t column) {
  if (!s.row) {
    Fail("No current row");
    return false;
  }
  if (column < 1 || column > s.columns) {
    Fail("Column " + std::to_string(column) + " out of range");
    return false;
  }
  return true;
}

// Reads a whole column as text into buf_ and then `out`. Long values come in
// pieces: the driver fills the buffer and says how much is left (or that it
// does not know), and the buffer grows for the rest.
bool OdbcDB::ReadText(SQLHSTMT h, SQLUSMALLINT column, std::string& out, bool& is_null) {
  is_null = false;
  size_t have = 0;
  for (bool first = true;; first = false) {
    const size_t room = buf_.size() - have;  // includes the terminating NUL
    SQLLEN ind = 0;
    const SQLRETURN rc = SQLGetData(h, column, SQL_C_CHAR, buf_.data() + have, static_cast<SQLLEN>(room), &ind);
    if (rc == SQL_NO_DATA) {
      if (first) {
        Fail("Column " + std::to_string(column) + " of this row was read already");
        return false;
      }
      break;
    }
    if (!SQL_SUCCEEDED(rc)) {
      OdbcFail(SQL_HANDLE_STMT, h, "SQLGetData");
      return false;
    }
    if (ind == SQL_NULL_DATA) {
      is_null = true;
      out.clear();
      return true;
    }
    if (ind != SQL_NO_TOTAL && ind >= 0 && static_cast<size_t>(ind) < room) {
      have += static_cast<size_t>(ind);
      break;
    }
    // Truncated: room - 1 bytes arrived, the rest follows.
    have += room - 1;
    size_t need = buf_.size() * 2;
    if (ind != SQL_NO_TOTAL && ind > 0) need = std::max(need, have + (static_cast<size_t>(ind) - (room - 1)) + 1);
    buf_.resize(need);
  }
  out.assign(buf_.data(), have);
  return true;
}

DbStatus OdbcDB::DoGetData(int32_t column, std::string& out, int32_t& length, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  bool is_null = false;
  if (!RowReady(s, column) || !ReadText(s.h, static_cast<SQLUSMALLINT>(column), out, is_null)) {
    out.clear();
    length = -1;
    return DbStatus::kError;
  }
  length = is_null ? -1 : out.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(out.size());
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoGetDataInt(int32_t column, int32_t& out, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  if (!RowReady(s, column)) return DbStatus::kError;
  SQLBIGINT v = 0;
  SQLLEN ind = 0;
  const SQLRETURN rc = SQLGetData(s.h, static_cast<SQLUSMALLINT>(column), SQL_C_SBIGINT, &v, 0, &ind);
  if (!SQL_SUCCEEDED(rc)) return OdbcFail(SQL_HANDLE_STMT, s.h, "SQLGetData");
  if (ind == SQL_NULL_DATA) v = 0;
  out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoGetValue(int32_t column, std::string& out, int32_t& length, DbValueClass& cls,
                            double& real, StmtId stmt) {
  // Every value is read as text.
  real = 0;
  const DbStatus status = DoGetData(column, out, length, stmt);
  cls = length == -1 ? DbValueClass::kNull : DbValueClass::kText;
  return status;
}

DbStatus OdbcDB::DoNumResultColumns(int32_t& count, StmtId stmt) {
  count = stmts_[stmt].columns;
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoDescribeColumn(int32_t column, FLD_DESC& out, StmtId stmt) {
  const Stmt& s = stmts_[stmt];
  if (s.columns == 0) return Fail("No result to describe");
  if (column < 0 || column >= s.columns) return Fail("Column " + std::to_string(column) + " out of range");
  const SQLUSMALLINT c = static_cast<SQLUSMALLINT>(column + 1);
  std::vector<SQLCHAR> name(256);
  SQLSMALLINT name_len = 0, type = 0, decimals = 0, nullable = SQL_NULLABLE_UNKNOWN;
  SQLULEN size = 0;
  SQLRETURN rc = SQLDescribeCol(s.h, c, name.data(), static_cast<SQLSMALLINT>(name.size()), &name_len, &type,
                                &size, &decimals, &nullable);
  if (SQL_SUCCEEDED(rc) && name_len >= static_cast<SQLSMALLINT>(name.size())) {
    name.resize(static_cast<size_t>(name_len) + 1);
    rc = SQLDescribeCol(s.h, c, name.data(), static_cast<SQLSMALLINT>(name.size()), &name_len, &type, &size,
                        &decimals, &nullable);
  }
  if (!SQL_SUCCEEDED(rc)) return OdbcFail(SQL_HANDLE_STMT, s.h, "SQLDescribeCol");
  out.SetName(std::string(reinterpret_cast<char*>(name.data()),
                          std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(name_len, 0)), name.size() - 1)));
  out.sqlType = sqltype::FromOdbc(type);
  out.size = static_cast<int64_t>(size);
  out.decimals = decimals;
  out.nullable = nullable == SQL_NO_NULLS ? 0 : nullable == SQL_NULLABLE ? 1 : 2;
  char tname[256] = {0};
  SQLSMALLINT tlen = 0;
  if (SQL_SUCCEEDED(SQLColAttribute(s.h, c, SQL_DESC_TYPE_NAME, tname, sizeof tname, &tlen, nullptr)))
    out.typeName = std::string(tname, strnlen(tname, sizeof tname));
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoCloseCursor(StmtId stmt) {
  Stmt& s = stmts_[stmt];
  s.columns = 0;
  s.row = false;
  s.affected = -1;
  if (!SQL_SUCCEEDED(SQLFreeStmt(s.h, SQL_CLOSE))) return OdbcFail(SQL_HANDLE_STMT, s.h, "SQLFreeStmt");
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoAllocStatement(StmtId& out) {
  SQLHSTMT h = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h))) return OdbcFail(SQL_HANDLE_DBC, dbc_, "SQLAllocHandle");
  size_t slot = 1;
  while (slot < stmts_.size() && stmts_[slot].used) ++slot;
  if (slot == stmts_.size()) stmts_.push_back(Stmt{});
  stmts_[slot] = Stmt{};
  stmts_[slot].used = true;
  stmts_[slot].h = h;
  out = static_cast<StmtId>(slot);
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoFreeStatement(StmtId stmt) {
  Stmt& s = stmts_[stmt];
  if (s.h != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, s.h);
  s = Stmt{};
  return DbStatus::kOk;
}

// A statement handle for one catalog call, freed when it goes.
class TempStmt {
 public:
  explicit TempStmt(SQLHDBC dbc) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_))) h_ = nullptr;
  }
  ~TempStmt() {
    if (h_ != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, h_);
  }
  TempStmt(const TempStmt&) = delete;
  TempStmt& operator=(const TempStmt&) = delete;
  SQLHSTMT get() const { return h_; }

 private:
  SQLHSTMT h_ = nullptr;
};

SQLCHAR* Text(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }

DbStatus OdbcDB::DoGetPrimaryKeys(std::vector<PK_DESC>& out, const std::string& owner, const std::string& table) {
  if (owner.size() > 10000 || table.size() > 10000) return Fail("Name too long");
  TempStmt st(dbc_);
  if (st.get() == nullptr) return OdbcFail(SQL_HANDLE_DBC, dbc_, "SQLAllocHandle");
  SQLCHAR* const owner_arg = owner.empty() ? nullptr : Text(owner);
  const SQLSMALLINT owner_len = owner.empty() ? 0 : static_cast<SQLSMALLINT>(owner.size());
  SQLRETURN rc;
  // Result columns: 4 COLUMN_NAME, 5 KEY_SEQ, 6 PK_NAME.
  SQLUSMALLINT name_column = 4, seq_column = 5, pk_name_column = 6;
  if (server_.primary_key_query != nullptr) {
    // The server's own catalog knows the key's order (odbc_driver.h).
    SQLLEN owner_ind = owner.empty() ? SQL_NULL_DATA : static_cast<SQLLEN>(owner.size());
    SQLLEN table_ind = static_cast<SQLLEN>(table.size());
    rc = SQLPrepare(st.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(server_.primary_key_query)), SQL_NTS);
    if (SQL_SUCCEEDED(rc))
      rc = SQLBindParameter(st.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, owner.size() + 1, 0,
                            owner_arg, owner_len, &owner_ind);
    if (SQL_SUCCEEDED(rc))
      rc = SQLBindParameter(st.get(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, table.size() + 1, 0,
                            Text(table), table_ind, &table_ind);
    if (SQL_SUCCEEDED(rc)) rc = SQLExecute(st.get());
    name_column = 1;
    seq_column = 2;
    pk_name_column = 3;
  } else {
    rc = owner_is_catalog_ ? SQLPrimaryKeys(st.get(), owner_arg, owner_len, nullptr, 0, Text(table),
                                            static_cast<SQLSMALLINT>(table.size()))
                           : SQLPrimaryKeys(st.get(), nullptr, 0, owner_arg, owner_len, Text(table),
                                            static_cast<SQLSMALLINT>(table.size()));
  }
  if (!SQL_SUCCEEDED(rc)) return StatementFail(st.get(), "SQLPrimaryKeys");
  std::string name, seq, pk_name;
  bool is_null = false;
  for (;;) {
    const SQLRETURN f = SQLFetch(st.get());
    if (f == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(f)) return StatementFail(st.get(), "SQLFetch");
    if (!ReadText(st.get(), name_column, name, is_null) || !ReadText(st.get(), seq_column, seq, is_null) ||
        !ReadText(st.get(), pk_name_column, pk_name, is_null))
      return DbStatus::kError;
    PK_DESC pk(this, owner, name);
    pk.keySeq = std::atoi(seq.c_str());
    pk.table = table;
    pk.pkName = pk_name;
    out.push_back(std::move(pk));
  }
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoGetTables(std::vector<TABLE_DESC>& out, const std::string& given_owner, int32_t kind) {
  if (given_owner.size() > 10000) return Fail("Name too long");
  // Where the owner is the catalog (MariaDB), a driver asked for no catalog
  // lists every database's tables; the session's own database is the one an
  // unqualified name reads, so that is the default (all of them only when
  // the session has none).
  std::string owner = given_owner;
  if (owner.empty() && owner_is_catalog_) {
    SQLCHAR current[512] = {};
    SQLINTEGER length = 0;
    if (SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, current, sizeof current - 1, &length)) &&
        length > 0 && length < static_cast<SQLINTEGER>(sizeof current))
      owner.assign(reinterpret_cast<const char*>(current), static_cast<size_t>(length));
  }
  // The schema argument is a search pattern: its '_' and '%' must match only
  // themselves.
  const std::string pattern = ExactPattern(owner);
  const std::string all = "%";
  const std::string type = kind == 0 ? "TABLE" : "VIEW";
  TempStmt st(dbc_);
  if (st.get() == nullptr) return OdbcFail(SQL_HANDLE_DBC, dbc_, "SQLAllocHandle");
  SQLCHAR* const owner_arg = owner.empty() ? nullptr : Text(pattern);
  const SQLSMALLINT owner_len = owner.empty() ? 0 : static_cast<SQLSMALLINT>(pattern.size());
  const SQLRETURN rc =
      owner_is_catalog_
          ? SQLTables(st.get(), owner_arg, owner_len, nullptr, 0, Text(all), SQL_NTS, Text(type), SQL_NTS)
          : SQLTables(st.get(), nullptr, 0, owner_arg, owner_len, Text(all), SQL_NTS, Text(type), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) return StatementFail(st.get(), "SQLTables");
  // Result columns: 1 TABLE_CAT, 2 TABLE_SCHEM, 3 TABLE_NAME.
  const SQLUSMALLINT owner_column = owner_is_catalog_ ? 1 : 2;
  std::string schema, name;
  bool is_null = false;
  for (;;) {
    const SQLRETURN f = SQLFetch(st.get());
    if (f == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(f)) return StatementFail(st.get(), "SQLFetch");
    if (!ReadText(st.get(), owner_column, schema, is_null) || !ReadText(st.get(), 3, name, is_null))
      return DbStatus::kError;
    // A driver that reads the owner loosely lists other owners' tables too.
    if (!owner.empty() && schema != owner) continue;
    TABLE_DESC t(this, schema, name);
    t.kind = kind;
    out.push_back(std::move(t));
  }
  return DbStatus::kOk;
}

std::string OdbcDB::ExactPattern(const std::string& name) const {
  std::string pattern;
  for (char c : name) {
    if (!escape_.empty() && (c == '_' || c == '%' || escape_.find(c) != std::string::npos)) pattern += escape_;
    pattern += c;
  }
  return pattern;
}

DbStatus OdbcDB::DoGetColumns(std::vector<ColumnEntry>& out, const std::string& owner,
                              const std::string& table) {
  if (owner.size() > 10000 || table.size() > 10000) return Fail("Name too long");
  const std::string schema_pattern = ExactPattern(owner);
  const std::string table_pattern = ExactPattern(table);
  const std::string all = "%";
  TempStmt st(dbc_);
  if (st.get() == nullptr) return OdbcFail(SQL_HANDLE_DBC, dbc_, "SQLAllocHandle");
  // A catalog argument is no pattern: the owner goes as it is.
  const SQLRETURN rc =
      owner_is_catalog_
          ? SQLColumns(st.get(), owner.empty() ? nullptr : Text(owner),
                       owner.empty() ? 0 : static_cast<SQLSMALLINT>(owner.size()), nullptr, 0, Text(table_pattern),
                       static_cast<SQLSMALLINT>(table_pattern.size()), Text(all), SQL_NTS)
          : SQLColumns(st.get(), nullptr, 0, owner.empty() ? nullptr : Text(schema_pattern),
                       owner.empty() ? 0 : static_cast<SQLSMALLINT>(schema_pattern.size()), Text(table_pattern),
                       static_cast<SQLSMALLINT>(table_pattern.size()), Text(all), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) return StatementFail(st.get(), "SQLColumns");
  // Result columns: 1 TABLE_CAT, 2 TABLE_SCHEM, 3 TABLE_NAME, 4 COLUMN_NAME, 5 DATA_TYPE,
  // 6 TYPE_NAME, 7 COLUMN_SIZE, 9 DECIMAL_DIGITS, 11 NULLABLE, 17
  // ORDINAL_POSITION. A driver without an escape (or one that reads the
  // pattern loosely) may list other tables too: only exact names are kept,
  // and without an owner only the first schema found.
  std::string schema, name, column, type, type_name, size, decimals, nullable, ordinal;
  std::string first_schema;
  bool have_schema = false;
  bool is_null = false;
  int64_t row = 0;
  for (;;) {
    const SQLRETURN f = SQLFetch(st.get());
    if (f == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(f)) return StatementFail(st.get(), "SQLFetch");
    if (!ReadText(st.get(), owner_is_catalog_ ? 1 : 2, schema, is_null) || !ReadText(st.get(), 3, name, is_null) ||
        !ReadText(st.get(), 4, column, is_null) || !ReadText(st.get(), 5, type, is_null) ||
        !ReadText(st.get(), 6, type_name, is_null) || !ReadText(st.get(), 7, size, is_null) ||
        !ReadText(st.get(), 9, decimals, is_null) || !ReadText(st.get(), 11, nullable, is_null) ||
        !ReadText(st.get(), 17, ordinal, is_null))
      return DbStatus::kError;
    ++row;
    if (name != table || (!owner.empty() && schema != owner)) continue;
    if (!have_schema) {
      first_schema = schema;
      have_schema = true;
    } else if (schema != first_schema) {
      continue;
    }
    ColumnEntry e;
    e.column = FLD_DESC(this, schema, column);
    e.column.sqlType = sqltype::FromOdbc(std::atoi(type.c_str()));
    e.column.typeName = type_name;
    e.column.size = std::atoll(size.c_str());
    e.column.decimals = std::atoi(decimals.c_str());
    const int n = nullable.empty() ? SQL_NULLABLE_UNKNOWN : std::atoi(nullable.c_str());
    e.column.nullable = n == SQL_NO_NULLS ? 0 : n == SQL_NULLABLE ? 1 : 2;
    // Without an ordinal the driver's order is the table's.
    e.ordinal = ordinal.empty() ? row : std::atoll(ordinal.c_str());
    out.push_back(std::move(e));
  }
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoBegin() {
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                       SQL_IS_UINTEGER)))
    return OdbcFail(SQL_HANDLE_DBC, dbc_, "SQLSetConnectAttr");
  in_tx_ = true;
  return DbStatus::kOk;
}

DbStatus OdbcDB::DoEndTransaction(bool commit) {
  DbStatus status = DbStatus::kOk;
  if (commit && server_.commit_as_statement) {
    // SQLEndTran would report success for a COMMIT the server refused
    // (odbc_driver.h); a refused one is rolled back.
    status = DoInternal("COMMIT");
    const std::string error = LastError;
    if (status != DbStatus::kOk && Connected) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    LastError = error;
  } else {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) status = OdbcFail(SQL_HANDLE_DBC, dbc_, "SQLEndTran");
  }
  // A failed commit ends the transaction too (the server rolls it back).
  in_tx_ = false;
  if (Connected)
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
  return status;
}

DbStatus OdbcDB::DoInternal(const std::string& sql) {
  if (internal_ == nullptr && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &internal_))) {
    internal_ = nullptr;
    return OdbcFail(SQL_HANDLE_DBC, dbc_, "SQLAllocHandle");
  }
  const SQLRETURN rc = SQLExecDirect(internal_, Text(sql), SQL_NTS);
  DbStatus status = DbStatus::kOk;
  if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) status = OdbcFail(SQL_HANDLE_STMT, internal_, "SQLExecDirect");
  SQLFreeStmt(internal_, SQL_CLOSE);
  return status;
}

}  // namespace

std::unique_ptr<CDB> NewOdbcSession() { return std::make_unique<OdbcDB>(); }
