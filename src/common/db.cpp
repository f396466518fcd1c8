#include "common/db.h"

#include <algorithm>

#include "common/conn_string.h"
#include "common/db_odbc.h"
#include "common/db_pgsql.h"
#include "common/db_sqlite.h"
#include "common/sql_identifier.h"

std::unique_ptr<CDB> CDB::newDB(int32_t dsType) {
  switch (dsType) {
    case DS_SQLITE:
      return NewSqliteSession();
    case DS_ODBC:
      return NewOdbcSession();
    case DS_PGSQL:
      return NewPgsqlSession();
    default:
      return nullptr;
  }
}

DbStatus CDB::Fail(std::string message) {
  LastError = std::move(message);
  return DbStatus::kError;
}

bool CDB::Ready() {
  if (Connected) return true;
  Fail("Not connected to a database");
  return false;
}

bool CDB::ReadyStatement(StmtId stmt) {
  if (!Ready()) return false;
  if (ValidStatement(stmt)) return true;
  Fail("Invalid statement " + std::to_string(stmt));
  return false;
}

DbStatus CDB::Connect(const CONN_INFO& info) {
  const CONN_INFO copy = info;  // `info` may be our own Connection
  Disconnect();
  Connection = copy;
  quote_ = "\"";
  dialect_ = DsType() == DS_SQLITE ? SqlDialectInfo::Sqlite() : SqlDialectInfo::Other();
  const DbStatus status = DoConnect(copy);
  if (status == DbStatus::kOk) {
    Connected = 1;
    token_ = std::make_shared<const int>(0);
    return status;
  }
  Connected = 0;
  // A driver could echo parts of the connection string in its message.
  for (const std::string& pwd : connstr::PasswordsOf(copy.dsType, copy.connectionString)) {
    for (size_t at = LastError.find(pwd); at != std::string::npos; at = LastError.find(pwd, at + 3))
      LastError.replace(at, pwd.size(), "***");
  }
  if (LastError.empty()) LastError = "Cannot connect";
  return DbStatus::kError;
}

void CDB::Disconnect() {
  DoDisconnect();
  Connected = 0;
  token_.reset();
}

DbStatus CDB::RunStatement(const std::string& sql, StmtId stmt,
                           const std::vector<std::optional<std::string>>* params,
                           const std::vector<DbParam>* bound, bool one) {
  if (!ReadyStatement(stmt)) return DbStatus::kError;
  ++statements_seen_;
  if ((faults_.failStatement > 0 && statements_seen_ == faults_.failStatement) ||
      (faults_.refuse && faults_.refuse(sql))) {
    DoCloseCursor(stmt);
    return Fail("Injected fault: statement " + std::to_string(statements_seen_) + " refused");
  }
  if (bound != nullptr) return DoExecuteBound(sql, *bound, stmt);
  if (params != nullptr) return DoExecuteParams(sql, *params, stmt);
  return one ? DoExecuteOne(sql, stmt) : DoExecute(sql, stmt);
}

DbStatus CDB::ExecuteOne(const std::string& sql, StmtId stmt) {
  return RunStatement(sql, stmt, nullptr, nullptr, true);
}

DbStatus CDB::Execute(const std::string& sql, StmtId stmt) { return RunStatement(sql, stmt); }

DbStatus CDB::ExecuteDirect(const std::string& sql, StmtId stmt) { return RunStatement(sql, stmt); }

DbStatus CDB::ExecuteParams(const std::string& sql,
                            const std::vector<std::optional<std::string>>& params, StmtId stmt) {
  return RunStatement(sql, stmt, &params);
}

DbStatus CDB::ExecuteBound(const std::string& sql, const std::vector<DbParam>& params, StmtId stmt) {
  return RunStatement(sql, stmt, nullptr, &params);
}

DbStatus CDB::Fetch(StmtId stmt) {
  if (!ReadyStatement(stmt)) return DbStatus::kError;
  ++fetches_seen_;
  if (faults_.dropAtFetch > 0 && fetches_seen_ == faults_.dropAtFetch) {
    Disconnect();
    return Fail("SQLSTATE 08S01: Communication link failure (injected)");
  }
  return DoFetch(stmt);
}

DbStatus CDB::GetData(int32_t column, std::string& out, int32_t& length, StmtId stmt, int32_t) {
  if (!ReadyStatement(stmt)) {
    out.clear();
    length = -1;
    return DbStatus::kError;
  }
  return DoGetData(column, out, length, stmt);
}

DbStatus CDB::GetValue(int32_t column, std::string& out, int32_t& length, DbValueClass& cls,
                       double& real, StmtId stmt) {
  cls = DbValueClass::kNull;
  real = 0;
  if (!ReadyStatement(stmt)) {
    out.clear();
    length = -1;
    return DbStatus::kError;
  }
  return DoGetValue(column, out, length, cls, real, stmt);
}

namespace {

// Sizes every vector of `row` to `n` columns, keeping their storage.
void SizeRow(DbRow& row, size_t n) {
  if (row.cells.size() != n) row.cells.resize(n);
  if (row.nulls.size() != n) row.nulls.resize(n);
  if (row.classes.size() != n) row.classes.resize(n);
  if (row.reals.size() != n) row.reals.resize(n);
  if (row.integers.size() != n) row.integers.resize(n);
}

// Every cell of `row` as NULL.
void NullRow(DbRow& row) {
  for (size_t i = 0; i < row.cells.size(); ++i) {
    row.cells[i] = std::string_view();
    row.nulls[i] = 1;
    row.classes[i] = DbValueClass::kNull;
    row.reals[i] = 0;
  }
  for (int64_t& v : row.integers) v = 0;
}

}  // namespace

DbStatus CDB::GetRow(DbRow& row, StmtId stmt) {
  if (!ReadyStatement(stmt)) {
    NullRow(row);
    return DbStatus::kError;
  }
  const DbStatus status = DoGetRow(row, stmt);
  if (status != DbStatus::kOk) NullRow(row);
  return status;
}

DbStatus CDB::DoGetRow(DbRow& row, StmtId stmt) {
  int32_t count = 0;
  if (DoNumResultColumns(count, stmt) != DbStatus::kOk) return DbStatus::kError;
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  SizeRow(row, n);
  row.hasIntegers = false;
  if (n == 0) return Fail("No current row");
  if (row.copies.size() < n) row.copies.resize(n);
  for (size_t i = 0; i < n; ++i) {
    int32_t length = 0;
    row.classes[i] = DbValueClass::kNull;
    row.reals[i] = 0;
    if (DoGetValue(static_cast<int32_t>(i + 1), row.copies[i], length, row.classes[i], row.reals[i],
                   stmt) != DbStatus::kOk)
      return DbStatus::kError;
    row.nulls[i] = length == -1 ? 1 : 0;
    row.cells[i] = row.copies[i];
  }
  return DbStatus::kOk;
}

DbStatus CDB::GetDataInt(int32_t column, int32_t& out, int32_t, StmtId stmt) {
  out = 0;
  if (!ReadyStatement(stmt)) return DbStatus::kError;
  return DoGetDataInt(column, out, stmt);
}

DbStatus CDB::NumResultColumns(int32_t& count, StmtId stmt) {
  count = 0;
  if (!ReadyStatement(stmt)) return DbStatus::kError;
  return DoNumResultColumns(count, stmt);
}

DbStatus CDB::DescribeColumn(int32_t column, FLD_DESC& out, StmtId stmt) {
  out = FLD_DESC(this, "", "");
  if (!ReadyStatement(stmt)) return DbStatus::kError;
  return DoDescribeColumn(column, out, stmt);
}

DbStatus CDB::CloseCursor(StmtId stmt) {
  if (!ReadyStatement(stmt)) return DbStatus::kError;
  return DoCloseCursor(stmt);
}

DbStatus CDB::RowsAffected(int64_t& count, StmtId stmt) {
  count = -1;
  if (!ReadyStatement(stmt)) return DbStatus::kError;
  return DoRowsAffected(count, stmt);
}

DbStatus CDB::AllocStatement(StmtId& out) {
  out = -1;
  if (!Ready()) return DbStatus::kError;
  return DoAllocStatement(out);
}

DbStatus CDB::FreeStatement(StmtId stmt) {
  if (stmt == 0) return Fail("The default statement cannot be freed");
  if (!ReadyStatement(stmt)) return DbStatus::kError;
  return DoFreeStatement(stmt);
}

DbStatus CDB::GetPrimaryKeys(std::vector<PK_DESC>& out, const std::string& table,
                             const std::string& owner) {
  out.clear();
  if (!Ready()) return DbStatus::kError;
  std::string own, name;
  PrepareOwner(own, name, owner, table, 1);
  if (name.empty()) return Fail("No table name given");
  const DbStatus status = DoGetPrimaryKeys(out, own, name);
  if (status != DbStatus::kOk) {
    out.clear();
    return status;
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const PK_DESC& a, const PK_DESC& b) { return a.keySeq < b.keySeq; });
  return status;
}

DbStatus CDB::GetColumns(std::vector<FLD_DESC>& out, const std::string& table,
                         const std::string& owner) {
  out.clear();
  if (!Ready()) return DbStatus::kError;
  std::string own, name;
  PrepareOwner(own, name, owner, table, 1);
  if (name.empty()) return Fail("No table name given");
  std::vector<ColumnEntry> found;
  const DbStatus status = DoGetColumns(found, own, name);
  if (status != DbStatus::kOk) return status;
  std::stable_sort(found.begin(), found.end(),
                   [](const ColumnEntry& a, const ColumnEntry& b) { return a.ordinal < b.ordinal; });
  out.reserve(found.size());
  for (ColumnEntry& e : found) out.push_back(std::move(e.column));
  return status;
}

DbStatus CDB::GetTables(std::vector<TABLE_DESC>& out, const std::string& owner, int32_t kind,
                        int32_t clear) {
  if (clear) out.clear();
  if (!Ready()) return DbStatus::kError;
  if (kind != 0 && kind != 1) return Fail("Unknown object kind " + std::to_string(kind));
  std::vector<TABLE_DESC> found;
  const DbStatus status = DoGetTables(found, owner, kind);
  if (status != DbStatus::kOk) return status;
  std::stable_sort(found.begin(), found.end(), [](const TABLE_DESC& a, const TABLE_DESC& b) {
    return a.Owner() != b.Owner() ? a.Owner() < b.Owner() : a.Name() < b.Name();
  });
  out.insert(out.end(), found.begin(), found.end());
  return status;
}

void CDB::PrepareOwner(std::string& owner, std::string& name, const std::string& default_owner,
                       const std::string& table, int32_t unquote) const {
  std::string own;
  if (!SplitQualifiedName(table, own, name, unquote != 0)) own = default_owner;
  owner = own;
}

std::string CDB::QuotedStr(const std::string& name, int32_t) const {
  return QuoteIdentifier(name, quote_);
}

DbStatus CDB::GetDateFormatA(std::string& out) const {
  out = "YYYY-MM-DD";
  return DbStatus::kOk;
}

DbStatus CDB::BeginTransaction() {
  if (!Ready()) return DbStatus::kError;
  if (InTransaction()) return Fail("A transaction is already open");
  return DoBegin();
}

DbStatus CDB::Commit() {
  if (!Ready()) return DbStatus::kError;
  if (!InTransaction()) return Fail("No transaction is open");
  return DoEndTransaction(true);
}

DbStatus CDB::Rollback() {
  if (!Ready()) return DbStatus::kError;
  if (!InTransaction()) return Fail("No transaction is open");
  return DoEndTransaction(false);
}

DbStatus CDB::Savepoint(const std::string& name) {
  if (!Ready()) return DbStatus::kError;
  return DoInternal("SAVEPOINT " + QuotedStr(name));
}

DbStatus CDB::ReleaseSavepoint(const std::string& name) {
  if (!Ready()) return DbStatus::kError;
  return DoInternal("RELEASE SAVEPOINT " + QuotedStr(name));
}

DbStatus CDB::RollbackToSavepoint(const std::string& name) {
  if (!Ready()) return DbStatus::kError;
  return DoInternal("ROLLBACK TO SAVEPOINT " + QuotedStr(name));
}

void CDB::InjectFaults(DbFaultPlan plan) {
  faults_ = std::move(plan);
  statements_seen_ = 0;
  fetches_seen_ = 0;
}
