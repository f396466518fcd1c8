#pragma once
// StatementReviewHost: where a cleaning run hands its statements for review
// when it ends outside console mode. The window implements it with the
// statement dialog ("Cleaning SQL Statements"); tests with a scripted host.

class CDB;
class ExecutionPage;
class StatementReview;

class StatementReviewHost {
 public:
  virtual ~StatementReviewHost() = default;

  // Shows `review` (every statement checked) modally and returns when it is
  // closed. Execute runs review.Execute on `db` (the main session) with the
  // host's own message service; Cancel runs nothing. `page` is the run's
  // execution page, the dialog's parent (may be null). Called also when the
  // run made no statement.
  virtual void ReviewStatements(StatementReview& review, CDB& db, ExecutionPage* page) = 0;
};
