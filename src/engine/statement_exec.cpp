#include "engine/statement_exec.h"

#include <cstdio>
#include <string>

#include "common/db.h"
#include "common/log.h"
#include "common/ui_services.h"

namespace {

constexpr char kSavepoint[] = "veldra_stmt";

// Runs `st` on statement 0: prepared with its values bound, or (a statement
// of the user's) its text as written.
DbStatus Run(CDB& db, const BoundStatement& st) {
  return st.Bound() ? db.ExecuteBound(st.sql, st.params, 0) : db.Execute(st.text, 0);
}

void Report(CDB& db, const std::string& statement, UiServices& ui, const char* source, int line) {
  theLog.Bug(db.LastError.c_str(), statement.c_str(), source, line);
  ui.Message(db.LastError + "\r\n" + statement, "Error", MsgIcon::kError, MsgButtons::kOk);
}

// The statements from `from` on that are to run.
int32_t ToRun(size_t count, const std::vector<bool>* checked, size_t from) {
  int32_t n = 0;
  for (size_t i = from; i < count; ++i)
    if (checked == nullptr || (i < checked->size() && (*checked)[i])) ++n;
  return n;
}

// The database stayed locked: one report for the `n` statements left out,
// which are all of them when `all`.
void ReportLocked(CDB& db, int32_t n, bool all, UiServices& ui, const char* source, int line) {
  Report(db,
         std::string(all ? "Nothing was executed: " : "The rest was not executed: ") + std::to_string(n) +
             (n == 1 ? " statement" : " statements") + " left out.",
         ui, source, line);
}

// True when `error` is a transaction rollback (SQLSTATE class 40: a
// deadlock, a serialization or, in a Galera cluster, a certification
// failure), which takes the whole transaction with it.
bool RolledBackTransaction(const std::string& error) {
  return error.find("SQLSTATE 40") != std::string::npos;
}

}  // namespace

namespace {

// Statements run behind one savepoint until one is refused; then the group
// is undone and its good statements run again, each behind a savepoint of
// its own. A savepoint per statement costs as much as the statement itself.
constexpr size_t kGroupSize = 64;
constexpr char kGroupSavepoint[] = "veldra_group";

}  // namespace

ExecCounts ExecuteStatements(CDB& db, const std::vector<BoundStatement>& statements,
                             const std::vector<bool>* checked, UiServices& ui, const char* source,
                             const ExecProgress& progress, const ExecOptions& options) {
  ExecCounts counts;
  const DbStatus begun = db.Connected != 0 ? db.BeginTransaction() : DbStatus::kError;
  if (begun == DbStatus::kLocked) {
    // Another connection is writing: nothing runs, and every statement
    // counts as rejected.
    counts.rejected = ToRun(statements.size(), checked, 0);
    ReportLocked(db, counts.rejected, true, ui, source, __LINE__);
    return counts;
  }
  bool grouped = begun == DbStatus::kOk;
  // Statements that ran in the open transaction: they stand only once it
  // commits.
  int32_t pending = 0;
  // The statements that ran behind the open group savepoint.
  std::vector<size_t> group;
  bool groupOpen = false;

  // Runs statement `i` behind a savepoint of its own: true when it stands.
  auto runAlone = [&](size_t i) -> bool {
    const std::string& sql = statements[i].text;
    if (!CDB::isOK(db.Savepoint(kSavepoint))) {
      // The transaction itself is gone (a dropped connection).
      Report(db, sql, ui, source, __LINE__);
      return false;
    }
    if (CDB::isOK(Run(db, statements[i]))) {
      db.CloseCursor(0);
      if (db.InTransaction()) db.ReleaseSavepoint(kSavepoint);
      return true;
    }
    const std::string error = db.LastError;
    if (db.InTransaction()) {
      db.RollbackToSavepoint(kSavepoint);
      db.ReleaseSavepoint(kSavepoint);
    }
    db.LastError = error;
    Report(db, sql, ui, source, __LINE__);
    return false;
  };

  // Ends the execution: the open transaction is rolled back, so that nothing
  // that ran in it stands (statements committed by a text of the user's
  // before it stay).
  auto rollBackAll = [&]() {
    if (grouped && db.InTransaction()) {
      db.Rollback();
      counts.ok -= pending;
      pending = 0;
      counts.rolledBack = counts.ok == 0;
    }
    groupOpen = false;
    group.clear();
  };
  auto refusedAt = [&](size_t i, const std::string& error) {
    if (counts.refused.empty()) counts.firstRefusal = error;
    counts.refused.push_back(i);
    counts.refusals.push_back(error);
  };
  // Statement `i` (or its savepoint) was refused with `error`, a rollback
  // of the whole transaction because of another connection's change (a
  // deadlock; in a Galera cluster a conflicting write elsewhere, after which
  // a ROLLBACK TO SAVEPOINT and the COMMIT still succeed with nothing
  // written): the statements before are lost, and the rest would stand
  // without them, so the rest does not run either. Ends the execution.
  auto lostTransaction = [&](size_t i, const std::string& error) -> ExecCounts {
    if (db.InTransaction()) db.Rollback();
    groupOpen = false;
    group.clear();
    if (counts.refused.empty() || counts.refused.back() != i) refusedAt(i, error);
    counts.ok -= pending;
    counts.rejected += pending + 1;
    pending = 0;
    counts.rolledBack = counts.ok == 0;
    db.LastError = error;
    Report(db, statements[i].text, ui, source, __LINE__);
    const int32_t left = ToRun(statements.size(), checked, i + 1);
    counts.rejected += left;
    if (left > 0) {
      db.LastError = "The database rolled back the transaction; " + std::to_string(left) +
                     (left == 1 ? " statement after it was" : " statements after it were") + " not executed.";
      Report(db, "ROLLBACK", ui, source, __LINE__);
    }
    db.LastError = error;
    return counts;
  };

  for (size_t i = 0; i < statements.size(); ++i) {
    if (options.stop != nullptr && *options.stop != 0) {
      counts.stopped = true;
      rollBackAll();
      return counts;
    }
    if (progress) progress(static_cast<int32_t>(i), counts);
    if (checked != nullptr && (i >= checked->size() || !(*checked)[i])) continue;
    const std::string& sql = statements[i].text;
    if (grouped && !db.InTransaction()) {
      // The transaction ended under us: a statement of the user's committed
      // it (what ran so far stands), or the database rolled it back after a
      // failure (counted below). The rest goes into a new one.
      pending = 0;
      group.clear();
      groupOpen = false;
      const DbStatus again = db.BeginTransaction();
      if (again == DbStatus::kLocked) {
        // Another connection took the lock in between: the rest is left out.
        const int32_t left = ToRun(statements.size(), checked, i);
        counts.rejected += left;
        ReportLocked(db, left, false, ui, source, __LINE__);
        return counts;
      }
      grouped = again == DbStatus::kOk;
    }
    if (!grouped) {
      // No transaction: each statement on its own.
      if (CDB::isOK(Run(db, statements[i]))) {
        db.CloseCursor(0);
        ++counts.ok;
      } else {
        refusedAt(i, db.LastError);
        Report(db, sql, ui, source, __LINE__);
        ++counts.rejected;
        if (options.allOrNothing) return counts;
      }
      continue;
    }
    if (!groupOpen) {
      if (!CDB::isOK(db.Savepoint(kGroupSavepoint))) {
        if (RolledBackTransaction(db.LastError)) return lostTransaction(i, db.LastError);
        Report(db, sql, ui, source, __LINE__);
        ++counts.rejected;
        continue;
      }
      groupOpen = true;
    }
    if (CDB::isOK(Run(db, statements[i]))) {
      db.CloseCursor(0);
      ++counts.ok;
      ++pending;
      group.push_back(i);
      if (!db.InTransaction()) {
        groupOpen = false;  // ended by the statement itself
        group.clear();
      } else if (!statements[i].Bound()) {
        // A statement of the user's may have ended the transaction where
        // the session cannot see it (an ODBC driver passes COMMIT through;
        // with autocommit off the next command begins a new transaction by
        // itself). Closing the group tells: its savepoint is gone then, and
        // rolling back ends what the driver began, so the rest goes into a
        // new transaction (above) instead of one that the failed RELEASE
        // spoilt.
        groupOpen = false;
        group.clear();
        if (!CDB::isOK(db.ReleaseSavepoint(kGroupSavepoint)) && db.InTransaction()) db.Rollback();
      } else if (group.size() >= kGroupSize) {
        db.ReleaseSavepoint(kGroupSavepoint);
        groupOpen = false;
        group.clear();
      }
      continue;
    }
    // Refused. Keep its own text before the rollback can overwrite it.
    const std::string error = db.LastError;
    refusedAt(i, error);
    if (options.allOrNothing) {
      rollBackAll();
      db.LastError = error;
      Report(db, sql, ui, source, __LINE__);
      ++counts.rejected;
      return counts;
    }
    groupOpen = false;
    if (RolledBackTransaction(error)) return lostTransaction(i, error);
    // The group savepoint is gone when the transaction went with the
    // refusal where the session could not see it (a text of the user's that
    // rolled back before it failed, a server that undoes a deadlocked
    // transaction): end whatever is left of it.
    const bool undone = db.InTransaction() && CDB::isOK(db.RollbackToSavepoint(kGroupSavepoint));
    if (!undone && db.InTransaction()) db.Rollback();
    if (undone) {
      // Undo the group, run its good statements again one by one, and report
      // the refused one.
      db.ReleaseSavepoint(kGroupSavepoint);
      for (size_t g : group)
        if (!runAlone(g)) {
          refusedAt(g, db.LastError);
          --counts.ok;
          --pending;
          ++counts.rejected;
        }
    } else {
      // The database undid the whole transaction (SQLite does after some
      // failures, a full disk for one): the statements before are lost.
      counts.ok -= pending;
      counts.rejected += pending;
      pending = 0;
    }
    group.clear();
    db.LastError = error;
    Report(db, sql, ui, source, __LINE__);
    ++counts.rejected;
  }
  // A stop request during the last statement still undoes the execution.
  if (options.stop != nullptr && *options.stop != 0) {
    counts.stopped = true;
    rollBackAll();
    return counts;
  }
  if (grouped && db.InTransaction()) {
    if (groupOpen) db.ReleaseSavepoint(kGroupSavepoint);
    if (!CDB::isOK(db.Commit())) {
      Report(db, "COMMIT", ui, source, __LINE__);
      db.Rollback();
      counts.rejected += pending;
      counts.ok -= pending;
      counts.rolledBack = counts.ok == 0 && pending > 0;
    }
  }
  return counts;
}

StatementReview::StatementReview(const std::vector<BoundStatement>& statements)
    : statements_(statements), checks_(statements.size(), true) {}

void StatementReview::SelectAll() { checks_.assign(checks_.size(), true); }

void StatementReview::ClearSelection() { checks_.assign(checks_.size(), false); }

void StatementReview::ReverseSelection() { checks_.flip(); }

std::string ExecStatusText(int32_t all, int32_t ok, int32_t rejected) {
  char text[96];
  std::snprintf(text, sizeof text, "ALL: %d, OK: %d, Rejected: %d", all, ok, rejected);
  return text;
}

ExecCounts StatementReview::Execute(CDB& db, UiServices& ui,
                                    const std::function<void(const std::string&)>& status,
                                    const std::function<void(int32_t)>& position,
                                    const ExecOptions& options) {
  return ExecuteStatements(
      db, statements_, &checks_, ui, "ShowAndExec",
      [&](int32_t index, const ExecCounts& before) {
        if (status) status(ExecStatusText(index, before.ok, before.rejected));
        if (position) position(index + 1);
      },
      options);
}
