#include "engine/statement_exec.h"

#include <cstdio>

#include "common/db.h"
#include "common/log.h"
#include "common/ui_services.h"

namespace {

constexpr char kSavepoint[] = "veldra_stmt";

void Report(CDB& db, const std::string& statement, UiServices& ui, const char* source, int line) {
  theLog.Bug(db.LastError.c_str(), statement.c_str(), source, line);
  ui.Message(db.LastError + "\r\n" + statement, "Error", MsgIcon::kError, MsgButtons::kOk);
}

}  // namespace

ExecCounts ExecuteStatements(CDB& db, const std::vector<std::string>& statements,
                             const std::vector<bool>* checked, UiServices& ui, const char* source,
                             const ExecProgress& progress) {
  ExecCounts counts;
  bool grouped = db.Connected != 0 && CDB::isOK(db.BeginTransaction());
  // Statements that ran in the open transaction: they stand only once it
  // commits.
  int32_t pending = 0;
  for (size_t i = 0; i < statements.size(); ++i) {
    if (progress) progress(static_cast<int32_t>(i), counts);
    if (checked != nullptr && (i >= checked->size() || !(*checked)[i])) continue;
    const std::string& sql = statements[i];
    if (grouped && !db.InTransaction()) {
      // The transaction ended under us: a statement of the user's committed
      // it (what ran so far stands), or the database rolled it back after a
      // failure (counted below). The rest goes into a new one.
      pending = 0;
      grouped = CDB::isOK(db.BeginTransaction());
    }
    if (grouped && !CDB::isOK(db.Savepoint(kSavepoint))) {
      // The transaction itself is gone (a dropped connection): report and go
      // on, every later statement fails the same way.
      Report(db, sql, ui, source, __LINE__);
      ++counts.rejected;
      continue;
    }
    if (CDB::isOK(db.Execute(sql, 0))) {
      db.CloseCursor(0);
      if (grouped && db.InTransaction()) db.ReleaseSavepoint(kSavepoint);
      ++counts.ok;
      ++pending;
      continue;
    }
    // Keep the refusal's own text before the rollback can overwrite it.
    const std::string error = db.LastError;
    if (grouped) {
      if (db.InTransaction()) {
        db.RollbackToSavepoint(kSavepoint);
        db.ReleaseSavepoint(kSavepoint);
      } else {
        // The database undid the whole transaction (SQLite does after some
        // failures, a full disk for one): the statements before are lost.
        counts.ok -= pending;
        counts.rejected += pending;
        pending = 0;
      }
    }
    db.LastError = error;
    Report(db, sql, ui, source, __LINE__);
    ++counts.rejected;
  }
  if (grouped && db.InTransaction() && !CDB::isOK(db.Commit())) {
    Report(db, "COMMIT", ui, source, __LINE__);
    db.Rollback();
    counts.rejected += pending;
    counts.ok -= pending;
  }
  return counts;
}

StatementReview::StatementReview(const std::vector<std::string>& statements)
    : statements_(statements), checks_(statements.size(), true) {}

void StatementReview::SelectAll() { checks_.assign(checks_.size(), true); }

void StatementReview::ClearSelection() { checks_.assign(checks_.size(), false); }

void StatementReview::ReverseSelection() { checks_.flip(); }

ExecCounts StatementReview::Execute(CDB& db, UiServices& ui,
                                    const std::function<void(const std::string&)>& status,
                                    const std::function<void(int32_t)>& position) {
  return ExecuteStatements(db, statements_, &checks_, ui, "ShowAndExec",
                           [&](int32_t index, const ExecCounts& before) {
                             if (status) {
                               char text[96];
                               std::snprintf(text, sizeof text, "ALL: %d, OK: %d, Rejected: %d",
                                             index, before.ok, before.rejected);
                               status(text);
                             }
                             if (position) position(index + 1);
                           });
}
