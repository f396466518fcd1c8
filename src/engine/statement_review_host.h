#pragma once
// StatementReviewHost: where a cleaning run hands its statements for review
// when it ends outside console mode. The window implements it with the
// statement dialog ("Cleaning SQL Statements"); tests with a scripted host.
//
// The host only shows and asks; the engine executes. The order of calls at
// the end of a cleaning run (Runner::FinishRun):
//
//   1. ChooseStatements: the review is shown (every statement checked) and
//      the call returns with the user's choice. On kCancel nothing more is
//      called and nothing is executed.
//   2. On kExecute the engine runs the checked statements on the main
//      session (ExecuteStatements, source "ShowAndExec"). Before each
//      statement it calls ExecutionProgress; each refused statement shows
//      one message through ExecutionUi().
//   3. ExecutionDone with the final counts. It returns when the host is done
//      with the review (the dialog keeps showing the counts until the user
//      closes it).
//
// The review (and the statements it borrows) lives from ChooseStatements to
// the return of ExecutionDone or, on kCancel, to the return of
// ChooseStatements. All calls come on the window's thread.

#include <cstdint>
#include <string>

class ExecutionPage;
class StatementReview;
class UiServices;
struct ExecCounts;

// What the user chose in the review.
enum class ReviewChoice {
  kCancel,   // nothing is executed
  kExecute,  // the statements checked in the review are executed
};

class StatementReviewHost {
 public:
  virtual ~StatementReviewHost() = default;

  // Shows `review` and returns the user's choice, with the checks as the
  // user left them in `review`. `page` is the run's execution page, the
  // review's parent (may be null). Called also when the run made no
  // statement (the review is empty).
  virtual ReviewChoice ChooseStatements(StatementReview& review, ExecutionPage* page) = 0;

  // The message service of the execution: one message box per refused
  // statement, owned by the review. Valid from ChooseStatements to
  // ExecutionDone.
  virtual UiServices& ExecutionUi() = 0;

  // Before each statement of the execution: `status` is "ALL: %d, OK: %d,
  // Rejected: %d" (the statement's 0-based index and the counts before it)
  // and `position` the progress position (index + 1, out of
  // review.Count()). The host shows them at once.
  virtual void ExecutionProgress(const std::string& status, int32_t position) = 0;

  // The execution has ended with `counts` (what stands in the database).
  virtual void ExecutionDone(const ExecCounts& counts) = 0;
};
