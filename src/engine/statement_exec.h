#pragma once
// Execution of the statements a cleaning run produced.
//
// All statements of one execution run inside one transaction, behind
// savepoints: a statement the database refuses is reported (a message and a
// log entry), undone alone, and the others go on; the transaction commits at
// the end. (Statements run in groups behind one savepoint; a refusal undoes
// its group, whose good statements then run again one by one, each behind a
// savepoint of its own.) So one refused statement never undoes the
// others, and a process killed during the execution leaves the database as
// it was before. One transaction is also what makes thousands of one-row
// statements fast. A session that cannot open a transaction runs each
// statement on its own instead. On SQLite the transaction takes the
// database's write lock before the first statement: while another
// connection keeps it beyond the session's lock wait, nothing is executed.
// A refusal that rolled the whole transaction back because of another
// connection (SQLSTATE class 40: a deadlock, or a Galera cluster's
// certification failure) loses every statement of the transaction: they
// count as rejected, the rest is not executed (it would stand without
// them) and counts as rejected too, and one more message says so.
//
// Each statement runs as a prepared statement with its values bound
// (engine/bound_statement.h); messages and the log show its review text.
//
// StatementReview is the review model of the statement dialog: the list of
// statements with a check each, the selection commands, and Execute with its
// counts. The window shows it; it holds no widget.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/bound_statement.h"

class CDB;
class UiServices;

struct ExecCounts {
  int32_t ok = 0;        // statements that ran and were committed
  int32_t rejected = 0;  // statements the database refused (or lost at commit)
  // The indexes of the statements the database refused, in the order
  // refused (not those lost with a rollback or left out), and the
  // database's message for each.
  std::vector<size_t> refused;
  std::vector<std::string> refusals;
  std::string firstRefusal;  // the message of the first of them
  // The transaction was rolled back as a whole: nothing of the execution
  // stands (ok is 0).
  bool rolledBack = false;
  // The stop request ended the execution before its end.
  bool stopped = false;
};

// How an execution treats refusals and the stop request.
struct ExecOptions {
  // A refused statement rolls back every statement of the execution, and
  // the rest does not run. Without a transaction (a session that cannot
  // open one) the rest does not run, and what ran stands.
  bool allOrNothing = false;
  // Read before each statement and before the commit: once it is not 0,
  // the open transaction is rolled back (nothing of the execution stands)
  // and the rest does not run. Null: never stopped.
  const std::atomic<int32_t>* stop = nullptr;
};

// Progress of an execution: called before each statement with its 0-based
// index and the counts so far.
using ExecProgress = std::function<void(int32_t index, const ExecCounts& before)>;

// Runs `statements` (those whose `checked` entry is true; every one when
// `checked` is null) on statement 0 of `db`, in order, as described above.
// Each refusal shows `LastError`, "\r\n" and the statement's text through `ui`
// (caption "Error", error icon) and logs `LastError` with the statement as
// context under `source` ("Runner" for the console run, "ShowAndExec" for
// the dialog). A failed commit is reported the same way and counts every
// statement of the transaction as rejected. When the transaction cannot
// start because another connection keeps the database's write lock
// (CDB::BeginTransaction gives kLocked), nothing is executed: one report,
// `LastError` with "Nothing was executed: N statements left out.", and
// every statement that was to run counts as rejected. (When a statement of
// the user's ended the transaction and another connection takes the lock
// before the next one begins, the rest is left out the same way: "The rest
// was not executed: ...".) `progress` may be empty.
ExecCounts ExecuteStatements(CDB& db, const std::vector<BoundStatement>& statements,
                             const std::vector<bool>* checked, UiServices& ui, const char* source,
                             const ExecProgress& progress = {}, const ExecOptions& options = {});

// The review's status text "ALL: %d, OK: %d, Rejected: %d": before a
// statement `all` is its 0-based index and the counts those before it; after
// the execution `all` is the number of statements and the counts final.
std::string ExecStatusText(int32_t all, int32_t ok, int32_t rejected);

class StatementReview {
 public:
  // Reviews `statements`, borrowed: they must outlive the review. Every line
  // starts checked.
  explicit StatementReview(const std::vector<BoundStatement>& statements);

  int32_t Count() const { return static_cast<int32_t>(checks_.size()); }
  // The review text of statement `i`.
  const std::string& Statement(int32_t i) const { return statements_[static_cast<size_t>(i)].text; }
  bool Checked(int32_t i) const { return checks_[static_cast<size_t>(i)]; }
  void SetChecked(int32_t i, bool on) { checks_[static_cast<size_t>(i)] = on; }

  // The checks, one per statement.
  const std::vector<bool>& Checks() const { return checks_; }

  void SelectAll();
  void ClearSelection();
  void ReverseSelection();

  // Runs the checked statements on `db` (see ExecuteStatements, source
  // "ShowAndExec", with `options`). `status` receives ExecStatusText before
  // each statement (its index and the counts before it) and `position` the
  // progress position (index + 1); either may be empty.
  ExecCounts Execute(CDB& db, UiServices& ui, const std::function<void(const std::string&)>& status,
                     const std::function<void(int32_t)>& position,
                     const ExecOptions& options = {});

 private:
  const std::vector<BoundStatement>& statements_;
  std::vector<bool> checks_;
};
