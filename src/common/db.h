#pragma once
// CDB: a database session. Two kinds stand behind this one interface:
//
//   dsType 0  SQLite, linked in. Connection string "Database=PATH", optionally
//             ";ReadOnly=1". The file must exist: a missing path is an error
//             and no empty database is ever created. A relative PATH is taken
//             from the current folder (a project's loader first resolves it
//             against the project's folder, ResolveDatabasePath). The quote
//             character is '"'. A locked database is waited for up to 5 s
//             (SetLockWait).
//   dsType 1  ODBC through unixODBC (SQLDriverConnect with the connection
//             string, no prompt). LastError carries the driver's diagnostics,
//             "SQLSTATE 08001: message", one line per record. The quote
//             character is the driver's. For the PostgreSQL driver (psqlODBC)
//             the session asks for a server-side cursor
//             ("UseDeclareFetch=1;Fetch=N") unless the connection string or
//             its DSN sets those options, so a big scan runs in constant
//             memory, and always turns off the driver's own rollback on
//             errors ("Protocol=7.4-0"): inside a transaction only the
//             caller's savepoints undo a refused statement, and outside one
//             the session ends the transaction the driver opened for a
//             cursor when a statement is refused there.
//   dsType 2  PostgreSQL through libpq (common/db_pgsql.cpp). Connection
//             string: libpq's own ("host=db port=5432 dbname=shop user=me"
//             or a postgresql:// URI); the password comes from the password
//             file (~/.pgpass, PGPASSFILE or passfile=) or PGPASSWORD. A
//             streaming session reads a query's rows through COPY ... TO
//             STDOUT (in a transaction through a server-side cursor), a
//             lookup session reads each result whole. LastError carries the
//             server's "SQLSTATE 42P01: ERROR: message". Columns are
//             described, and values read as text, as psqlODBC gives them,
//             so rules behave the same through either kind. Statements of
//             one session share its connection: one whose rows are still
//             arriving when another statement needs the connection has the
//             rest read into memory first.
//
// Results and statements. Every call returns a DbStatus; CDB::isOK tells
// success. After a failure LastError holds the reason (it is not cleared by
// later successes). Statement 0 is the session's default statement;
// AllocStatement gives private ones. Execute and ExecuteDirect run one SQL
// text on a statement, first closing any result still open there, and leave
// the new result (if the text makes one) open: Fetch moves to the next row
// (kOk while a row is current, kNoData after the last), GetData reads a
// column of the current row, CloseCursor ends the result. A text of several
// statements runs them in order and stops at the first that fails; the open
// result is then the last statement's (SQLite) or the first one with columns
// (ODBC, as the driver hands results out).
// GetData columns count from 1, DescribeColumn columns from 0.
//
// Texts are bytes as the database returns them through the ANSI API. A NULL
// reads as the empty text with length -1. A SQLite BLOB value reads as hex
// digits (as an ODBC driver converts binary data to text). GetValue also
// tells the storage class a value was read with (SQLite keeps one per
// value; through ODBC every value is text), and for a real its exact double:
// the text SQLite gives for a real has 15 significant digits and may not
// read back as the same number.
//
// Dialect. A connected session knows how its database reads SQL text
// (common/sql_dialect.h), learnt once at Connect: SQLite for dsType 0,
// PostgreSQL with the server's standard_conforming_strings for dsType 2; for
// ODBC the driver's SQL_DBMS_NAME ("PostgreSQL"; "MySQL" or "MariaDB"; any
// other name is kOther) and the server's settings at that moment
// (PostgreSQL's standard_conforming_strings, MySQL's sql_mode). A setting
// that cannot be read leaves the session kOther. Values placed into the
// user's SQL text are placed by that dialect's lexer.
//
// Transactions. Without BeginTransaction every statement commits on its own.
// BeginTransaction ... Commit/Rollback groups statements; savepoints inside
// let a caller undo one refused statement without losing the others (on
// PostgreSQL a refused statement spoils the whole transaction unless it is
// rolled back to a savepoint). A process that dies inside a transaction
// leaves the database as it was. Commit and Rollback may end open results
// (ODBC drivers close cursors at the end of a transaction). On SQLite,
// BeginTransaction takes the database's write lock at once (BEGIN
// IMMEDIATE), waiting up to the lock wait for another connection to let it
// go, so that no statement of the transaction waits or fails for it later;
// when the lock stays held it fails with kLocked and starts nothing.
//
// Faults for tests: InjectFaults makes the Nth statement fail, or the Nth
// Fetch lose the connection (the session really disconnects: later calls
// fail with "Not connected").
//
// Not thread-safe: one thread uses a session. Sessions are made by newDB and
// owned by the caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/conn_info.h"
#include "common/db_object.h"
#include "common/sql_dialect.h"

// Data-source types.
enum DS_TYPE : int32_t { DS_SQLITE = 0, DS_ODBC = 1, DS_PGSQL = 2 };

// The outcome of a session call.
enum class DbStatus : int32_t {
  kOk = 0,        // done (for Fetch: a row is current)
  kNoData = 100,  // Fetch: no more rows
  kError = -1,    // failed; LastError says why
  kLocked = -2,   // BeginTransaction: another connection holds the write lock
};

// The storage class of a value as read: SQLite's five classes. An ODBC
// session reads every value as text.
enum class DbValueClass : int8_t { kNull, kInteger, kReal, kText, kBlob };

// A value for a parameter marker, with the storage class it goes in as.
// SQLite binds it in that class: an integer as a 64-bit integer, a real as
// the double itself, a text as text, a blob as its bytes, kNull as NULL. An
// ODBC session binds integers, reals and texts as text (`text`, which holds
// the decimal form of a number), a blob as binary and kNull as NULL.
struct DbParam {
  DbValueClass cls = DbValueClass::kText;
  std::string text;     // kText: the text; kBlob: the bytes; numbers: as written
  int64_t integer = 0;  // kInteger
  double real = 0;      // kReal
};

// The cells of one row as GetRow reads them, kept by the caller and reused
// from row to row: GetRow sizes every vector to the result's column count
// (index 0 is column 1) and keeps the storage it already has.
struct DbRow {
  // Each cell's text, read as GetValue reads it (a NULL is empty). A view
  // points into the session's own buffers or into `copies`: it is valid
  // until the next Fetch, GetRow, Execute (of any kind) or CloseCursor of
  // the statement, or the session's Disconnect. What must outlive the row is
  // copied by the caller.
  std::vector<std::string_view> cells;
  std::vector<int32_t> nulls;          // 1 for a NULL, 0 otherwise
  std::vector<DbValueClass> classes;   // as GetValue gives them
  std::vector<double> reals;           // a real's exact value, 0 otherwise
  // An integer's value where the session read it as a number (SQLite's
  // integers: its cell's text is then the value's decimal digits, exactly
  // the text SQLite gives), 0 otherwise. `hasIntegers` says whether the
  // session fills it at all: through ODBC and libpq every cell is text.
  std::vector<int64_t> integers;
  bool hasIntegers = false;
  // Set by the caller: true asks for every integer as text only (as
  // through ODBC; `hasIntegers` is then false). The cells' texts are the
  // same either way.
  bool integersAsText = false;
  // Texts the session made itself (through ODBC every cell, on SQLite a
  // BLOB's hex digits), which `cells` may point into. Owned by the row so
  // that their storage is reused too.
  std::vector<std::string> copies;
  // The digits of the row's integers (SQLite), which `cells` may point
  // into: a fixed stretch per column, sized once per result width.
  std::string digits;
};

// A statement of a session: 0 is the default one.
using StmtId = int32_t;

// Faults a test asks a session to simulate. Counting starts when the plan is
// given; 0 means never.
struct DbFaultPlan {
  // The Nth Execute/ExecuteDirect (from 1) is refused without reaching the
  // database: kError, LastError "Injected fault: statement N refused".
  int32_t failStatement = 0;
  // Any statement for which this returns true is refused the same way.
  std::function<bool(const std::string& sql)> refuse;
  // The Nth Fetch (from 1, over all statements) loses the connection: the
  // session disconnects (rolling back an open transaction, as a server does
  // for a dropped client), Connected becomes 0, the Fetch fails with
  // LastError "SQLSTATE 08S01: Communication link failure (injected)".
  int32_t dropAtFetch = 0;
};

class CDB {
 public:
  // A new unconnected session of the given kind; null for a kind that does
  // not exist. The caller owns it.
  static std::unique_ptr<CDB> newDB(int32_t dsType);

  // Non-zero when `status` is a success (kOk).
  static int isOK(DbStatus status) { return status == DbStatus::kOk ? 1 : 0; }

  virtual ~CDB() = default;
  CDB(const CDB&) = delete;
  CDB& operator=(const CDB&) = delete;

  // The session's kind (DS_SQLITE, DS_ODBC, DS_PGSQL).
  virtual int32_t DsType() const = 0;

  // Connects with `info` (disconnecting first when connected). On success
  // Connected is 1 and Connection a copy of `info`; on failure Connected is 0,
  // Connection still the copy, LastError the reason. LastError never holds
  // the password.
  DbStatus Connect(const CONN_INFO& info);
  // Ends the connection and frees every statement. Safe when not connected.
  void Disconnect();

  // Runs `sql` on `stmt` and leaves its result open (see above).
  DbStatus Execute(const std::string& sql, StmtId stmt = 0);
  DbStatus ExecuteDirect(const std::string& sql, StmtId stmt = 0);
  // Runs `sql` as Execute does when it is exactly one statement; a text that
  // holds more (anything but blanks, comments and semicolons after the
  // first) fails without running any of them: SQLite checks it, an ODBC
  // driver runs the text as Execute does (the caller checks with the lexer,
  // HasStatementSeparator).
  DbStatus ExecuteOne(const std::string& sql, StmtId stmt = 0);
  // Runs the single statement `sql` on `stmt` with its '?' markers bound, in
  // order, to `params` as text input parameters (std::nullopt binds NULL),
  // and leaves its result open as Execute does. The values are data: lengths
  // are explicit, so quotes, semicolons and NUL bytes never change what the
  // statement does. A count of markers that differs from params.size() fails.
  // Counts as one statement for the fault plan.
  DbStatus ExecuteParams(const std::string& sql,
                         const std::vector<std::optional<std::string>>& params, StmtId stmt = 0);
  // ExecuteParams with values of their own storage class (see DbParam).
  DbStatus ExecuteBound(const std::string& sql, const std::vector<DbParam>& params, StmtId stmt = 0);
  // Moves to the next row of the open result: kOk while a row is current,
  // kNoData after the last row or when there is no result.
  DbStatus Fetch(StmtId stmt = 0);
  // Column `column` (from 1) of the current row as text into `out`, reusing
  // its storage; `length` receives the byte length, or -1 for NULL (`out` is
  // then empty). The length passed in is not a limit: the whole value is
  // read. `unused` is 0.
  DbStatus GetData(int32_t column, std::string& out, int32_t& length, StmtId stmt = 0,
                   int32_t unused = 0);
  // GetData, and the value's storage class into `cls` and for a real its
  // exact value into `real` (0 otherwise). ODBC sessions give kText, or
  // kNull for a NULL.
  DbStatus GetValue(int32_t column, std::string& out, int32_t& length, DbValueClass& cls,
                    double& real, StmtId stmt = 0);
  // Every column of the current row of `stmt` at once into `row` (see
  // DbRow), the connection, the statement and the column count checked once
  // for the row rather than once per cell. On failure (no current row, no
  // connection) every cell of the result reads as NULL and LastError says
  // why.
  DbStatus GetRow(DbRow& row, StmtId stmt = 0);
  // Column `column` (from 1) as an integer (NULL gives 0; values beyond 32
  // bits are clamped; text that is no number gives 0 on SQLite and an error
  // from an ODBC driver). `unused` is 0.
  DbStatus GetDataInt(int32_t column, int32_t& out, int32_t unused = 0, StmtId stmt = 0);
  // The number of columns of the open result (0 for a statement without one).
  DbStatus NumResultColumns(int32_t& count, StmtId stmt = 0);
  // Describes column `column` (from 0) of the open result.
  DbStatus DescribeColumn(int32_t column, FLD_DESC& out, StmtId stmt = 0);
  // Ends the open result of `stmt` (nothing to end is fine).
  DbStatus CloseCursor(StmtId stmt = 0);
  // The rows that the last Execute, ExecuteDirect, ExecuteOne or
  // ExecuteParams on `stmt` inserted, changed or deleted, as the database
  // counts them (for a text of several statements: the last one's), into
  // `count`: 0 for a statement that changes no rows (CREATE TABLE), and -1
  // when the statement had a result, when the database does not say, or
  // when the last thing done on `stmt` was something else (CloseCursor,
  // ExecuteBound).
  DbStatus RowsAffected(int64_t& count, StmtId stmt = 0);
  // Names the connection now open: the token lives while it lasts and
  // expires at Disconnect, at the next Connect and when the session is
  // deleted, so a holder of a statement id can tell whether that id still
  // belongs to the connection it was allocated on, also when a new session
  // took the old one's address. Empty (expired) while not connected.
  std::weak_ptr<const void> ConnectionToken() const { return token_; }

  // A private statement, valid until FreeStatement or Disconnect.
  DbStatus AllocStatement(StmtId& out);
  DbStatus FreeStatement(StmtId stmt);

  // The primary-key columns of `table` in key order. `table` may be written
  // qualified and quoted ("sales"."orders"); its owner part, when present,
  // wins over `owner`. A table without a key (or unknown) gives kOk with an
  // empty list. `out` is emptied first.
  DbStatus GetPrimaryKeys(std::vector<PK_DESC>& out, const std::string& table,
                          const std::string& owner);
  // The columns of the table or view `table`, in the table's own order (the
  // order of "select *"), each with its name as the database spells it, its
  // SQL type code (common/sql_types.h), size, decimals and nullability where
  // the database tells them (SQLite: from the declared type, size 0), and
  // its own type name. `table` is written as in a rule: it may be qualified
  // and quoted ("sales"."Order Lines"); its owner part, when present, wins
  // over `owner`; an empty owner means the database's default (SQLite: the
  // first attached database that holds the table, temp and main first; for
  // ODBC the driver's choice among the schemas it lists, of which only the
  // first one found is kept). A table that does not exist gives kOk with an
  // empty list. `out` is emptied first.
  DbStatus GetColumns(std::vector<FLD_DESC>& out, const std::string& table,
                      const std::string& owner);
  // The tables (kind 0) or views (kind 1) of `owner`, sorted by owner and
  // name, system catalogs left out. An empty owner means the database's
  // default: SQLite's main database, for ODBC what the driver lists without a
  // schema (psqlODBC: the schemas on the search path), or the session's
  // current database where the owner is the catalog (MariaDB); each entry
  // then carries its own owner. With `clear` 1 `out` is emptied first, with 0 the
  // entries are appended.
  DbStatus GetTables(std::vector<TABLE_DESC>& out, const std::string& owner, int32_t kind,
                     int32_t clear = 1);

  // Splits a table name as written in a rule into owner and name parts (see
  // SplitQualifiedName); without an owner part `owner` gets `default_owner`.
  // With `unquote` 1 the parts lose their quotes.
  void PrepareOwner(std::string& owner, std::string& name, const std::string& default_owner,
                    const std::string& table, int32_t unquote = 1) const;
  // The owner of the connection (Connection.owner).
  const std::string& Owner() const { return Connection.owner; }
  // `name` quoted as an identifier, an embedded quote doubled. `unused` is 0.
  std::string QuotedStr(const std::string& name, int32_t unused = 0) const;
  // How the database reads SQL text (see above): kSqlite before connecting.
  const SqlDialectInfo& Dialect() const { return dialect_; }
  // The identifier quote character ("\"" before connecting; "" when the
  // database has none).
  const std::string& QuoteChar() const { return quote_; }
  // The date mask in which date columns read as text: "YYYY-MM-DD" for both
  // kinds (timestamps read as "YYYY-MM-DD HH:MM:SS").
  DbStatus GetDateFormatA(std::string& out) const;
  // Connection.ConInfo: a description without password.
  std::string ConInfo(int32_t with_kind = 1, int32_t with_owner = 1) const {
    return Connection.ConInfo(with_kind, with_owner);
  }

  // Transactions (see above). Savepoint names are quoted identifiers.
  // BeginTransaction gives kLocked, with LastError saying so, when another
  // connection kept the database's write lock for the whole lock wait.
  DbStatus BeginTransaction();
  DbStatus Commit();
  DbStatus Rollback();
  DbStatus Savepoint(const std::string& name);
  DbStatus ReleaseSavepoint(const std::string& name);
  DbStatus RollbackToSavepoint(const std::string& name);
  // True between BeginTransaction and Commit/Rollback.
  virtual bool InTransaction() const = 0;

  // Whether a big result streams from the server (psqlODBC's server-side
  // cursor, see above); on by default, in effect from the next Connect. A
  // session that runs many small queries, one after the other, turns it off:
  // the cursor costs round trips that a one-row lookup does not need. SQLite
  // always streams.
  void SetStreaming(bool on) { streaming_ = on; }
  bool Streaming() const { return streaming_; }
  // True when the driver reads every result whole into memory before the
  // first row comes, whatever the options (MariaDB Connector/ODBC): a big
  // scan then costs memory in proportion to the table, and readers page
  // through it by key instead where they can. Known once connected.
  virtual bool BuffersWholeResults() const { return false; }

  // How long (ms) a SQLite session waits for another connection's lock before
  // a statement or BeginTransaction gives up: 5000 by default, in effect from
  // the next Connect. An ODBC session leaves waits to the driver.
  void SetLockWait(int32_t ms) { lock_wait_ms_ = ms < 0 ? 0 : ms; }
  int32_t LockWait() const { return lock_wait_ms_; }

  // Replaces the fault plan; counting restarts.
  void InjectFaults(DbFaultPlan plan);

  // Read by callers.
  std::string LastError;  // the last error, without password
  int32_t Connected = 0;  // non-zero while connected
  CONN_INFO Connection;   // the description last connected with

 protected:
  CDB() = default;

  // The kind's own work. The public calls have checked the connection, the
  // statement id (for Do calls that take one) and the fault plan; on failure
  // these set LastError.
  virtual DbStatus DoConnect(const CONN_INFO& info) = 0;
  virtual void DoDisconnect() = 0;
  virtual DbStatus DoExecute(const std::string& sql, StmtId stmt) = 0;
  // ExecuteOne's work; by default Execute's.
  virtual DbStatus DoExecuteOne(const std::string& sql, StmtId stmt) { return DoExecute(sql, stmt); }
  virtual DbStatus DoExecuteParams(const std::string& sql,
                                   const std::vector<std::optional<std::string>>& params,
                                   StmtId stmt) = 0;
  virtual DbStatus DoExecuteBound(const std::string& sql, const std::vector<DbParam>& params,
                                  StmtId stmt) = 0;
  virtual DbStatus DoFetch(StmtId stmt) = 0;
  virtual DbStatus DoGetData(int32_t column, std::string& out, int32_t& length, StmtId stmt) = 0;
  virtual DbStatus DoGetDataInt(int32_t column, int32_t& out, StmtId stmt) = 0;
  virtual DbStatus DoGetValue(int32_t column, std::string& out, int32_t& length,
                              DbValueClass& cls, double& real, StmtId stmt) = 0;
  // GetRow's work: by default DoNumResultColumns, then DoGetValue into
  // `row.copies` for each column. A kind that can point into its own
  // buffers does so instead.
  virtual DbStatus DoGetRow(DbRow& row, StmtId stmt);
  virtual DbStatus DoNumResultColumns(int32_t& count, StmtId stmt) = 0;
  virtual DbStatus DoDescribeColumn(int32_t column, FLD_DESC& out, StmtId stmt) = 0;
  virtual DbStatus DoCloseCursor(StmtId stmt) = 0;
  virtual DbStatus DoRowsAffected(int64_t& count, StmtId stmt) = 0;
  virtual DbStatus DoAllocStatement(StmtId& out) = 0;
  virtual DbStatus DoFreeStatement(StmtId stmt) = 0;
  virtual bool ValidStatement(StmtId stmt) const = 0;
  virtual DbStatus DoGetPrimaryKeys(std::vector<PK_DESC>& out, const std::string& owner,
                                    const std::string& table) = 0;
  virtual DbStatus DoGetTables(std::vector<TABLE_DESC>& out, const std::string& owner,
                               int32_t kind) = 0;
  // GetColumns' work on the plain (unquoted) owner and name, in any order
  // as long as `ordinal` of each entry tells the column's position.
  struct ColumnEntry {
    FLD_DESC column;
    int64_t ordinal = 0;
  };
  virtual DbStatus DoGetColumns(std::vector<ColumnEntry>& out, const std::string& owner,
                                const std::string& table) = 0;
  virtual DbStatus DoBegin() = 0;
  virtual DbStatus DoEndTransaction(bool commit) = 0;
  // Runs a statement of the session's own (savepoints) outside the numbered
  // statements, so an open scan is not disturbed.
  virtual DbStatus DoInternal(const std::string& sql) = 0;

  // Sets LastError and returns kError.
  DbStatus Fail(std::string message);

  std::string quote_ = "\"";
  SqlDialectInfo dialect_;  // set by DoConnect
  bool streaming_ = true;
  int32_t lock_wait_ms_ = 5000;

 private:
  bool Ready();
  bool ReadyStatement(StmtId stmt);
  DbStatus RunStatement(const std::string& sql, StmtId stmt,
                        const std::vector<std::optional<std::string>>* params = nullptr,
                        const std::vector<DbParam>* bound = nullptr, bool one = false);

  DbFaultPlan faults_;
  std::shared_ptr<const int> token_;  // see ConnectionToken
  int64_t statements_seen_ = 0;
  int64_t fetches_seen_ = 0;
};
