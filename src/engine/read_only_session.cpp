// Read-only mode of a session, by its dialect.

#include "engine/read_only_session.h"

#include "common/db.h"
#include "common/sql_dialect.h"

namespace {

// The cursor on statement 0 is closed after a failed statement too, so the session is left free
// for the caller's own query.
bool Run(CDB& db, const char* sql) {
  const bool ok = CDB::isOK(db.ExecuteDirect(sql, 0)) != 0;
  db.CloseCursor(0);
  return ok;
}

}  // namespace

ReadOnlySession::ReadOnlySession(CDB* db) : db_(db) {
  if (!db_ || db_->Connected == 0) return;
  switch (db_->Dialect().kind) {
    case SqlDialect::kSqlite:
      if (Run(*db_, "pragma query_only = 1")) mode_ = Mode::kSqlitePragma;
      break;
    case SqlDialect::kPostgres:
      if (Run(*db_, "set session characteristics as transaction read only"))
        mode_ = Mode::kPostgres;
      break;
    case SqlDialect::kMySql:
      if (Run(*db_, "set session transaction read only")) mode_ = Mode::kMySql;
      break;
    case SqlDialect::kOther:
      break;
  }
  // Reached without a mode for kOther and also when a dialect's own statement failed. A
  // transaction that is already open is not taken over: the destructor's rollback would discard
  // work begun before this object, so mode_ stays kNone.
  if (mode_ == Mode::kNone && !db_->InTransaction() && CDB::isOK(db_->BeginTransaction()))
    mode_ = Mode::kTransaction;
}

ReadOnlySession::~ReadOnlySession() {
  if (!db_ || db_->Connected == 0) return;
  // Only the mode that was really set is undone; a session that fell back to the transaction gets
  // a rollback, not its dialect's "read write" statement.
  switch (mode_) {
    case Mode::kNone:
      break;
    case Mode::kSqlitePragma:
      Run(*db_, "pragma query_only = 0");
      break;
    case Mode::kPostgres:
      Run(*db_, "set session characteristics as transaction read write");
      break;
    case Mode::kMySql:
      Run(*db_, "set session transaction read write");
      break;
    case Mode::kTransaction:
      db_->Rollback();
      break;
  }
}
