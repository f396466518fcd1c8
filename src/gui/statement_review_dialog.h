#pragma once
// The statement review of a cleaning run: the dialog "Cleaning SQL
// Statements" over a StatementReview, and QtStatementReviewer, the window's
// StatementReviewHost that shows it.
//
// The list is a view over StatementReviewModel, which reads the review only
// for the rows on screen, so a run of 100,000 statements opens at once. The
// dialog is application-modal; it runs its own event loop while the user
// chooses and again, after the execution, while the final counts stay shown
// ("ALL: n, OK: x, Rejected: y") until the user closes it. The run executes
// the statements between the two (the dialog only shows the progress), so
// the dialog stays on screen throughout. Which controls work when follows
// app/review_dialog_state.h.
//
// Settings: the column width in "EXE_W1", the window's size and place under
// "ShowAndExecDlg"; both read when the dialog opens and written when it
// closes. The column is never narrower than its own width (the saved one,
// or the one the user drags it to) and fills the list when the list is
// wider, so a long statement is not cut while there is room; its own width
// is what is saved.

#include <QAbstractListModel>
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/review_dialog_state.h"
#include "common/ui_services.h"
#include "engine/statement_review_host.h"

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class StatementReview;
class Settings;

// The review's statements as a one-column checkable list. Borrows the
// review, which must outlive the model.
class StatementReviewModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit StatementReviewModel(StatementReview& review, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The checks were changed in the review itself (the selection buttons).
  void ChecksChanged();
  // Whether the checks may be changed through the view.
  void SetEditable(bool on) { editable_ = on; }

 private:
  StatementReview& review_;
  bool editable_ = true;
};

class StatementReviewDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens on `review` (borrowed; it must outlive the dialog) with the
  // settings' column width and placement. `settings` is borrowed too.
  StatementReviewDialog(StatementReview& review, Settings& settings, QWidget* parent = nullptr);
  ~StatementReviewDialog() override;

  // Shows the dialog and returns the user's choice; the dialog stays shown.
  ReviewChoice Choose();
  // During the execution: shows `status` and the progress position, and
  // lets the window paint.
  void ShowProgress(const std::string& status, int32_t position);
  // The execution ended: shows `status` (the final counts) and returns when
  // the user has closed the dialog.
  void ShowDone(const std::string& status);

  // Message boxes owned by the dialog (the refused statements).
  UiServices& Messages() { return *messages_; }

  ReviewPhase Phase() const { return phase_; }
  QString HelpTopic() const { return review_text::kHelpTopic; }
  // Called with the dialog and its help topic on F1; empty: F1 does nothing.
  std::function<void(QWidget*, const QString&)> onHelp;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetPhase(ReviewPhase phase);
  // Esc, the close box and Cancel / Close: ends the loop the dialog is in,
  // unless the execution is on.
  void CloseRequested();
  void RestorePlacement();
  void SaveSettings();
  // Gives the column the list's width when that is wider than its own.
  void FitColumn();

  StatementReview& review_;
  Settings& settings_;
  StatementReviewModel* model_ = nullptr;
  QTableView* list_ = nullptr;
  int columnWidth_ = 0;   // the column's own width (see the top of this file)
  bool fitting_ = false;  // FitColumn is resizing the column
  QPushButton* selectAll_ = nullptr;
  QPushButton* clearSelection_ = nullptr;
  QPushButton* reverseSelection_ = nullptr;
  QPushButton* execute_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  ReviewPhase phase_ = ReviewPhase::kChoosing;
  ReviewChoice choice_ = ReviewChoice::kCancel;
  QEventLoop* loop_ = nullptr;  // the loop the dialog waits in, when it waits
  std::unique_ptr<UiServices> messages_;
};

// The window's reviewer: one dialog per review, a child of `window`.
class QtStatementReviewer : public StatementReviewHost {
 public:
  // `window` (may be null) and `settings` are borrowed.
  QtStatementReviewer(QWidget* window, Settings& settings);
  ~QtStatementReviewer() override;

  ReviewChoice ChooseStatements(StatementReview& review, ExecutionPage* page) override;
  UiServices& ExecutionUi() override;
  void ExecutionProgress(const std::string& status, int32_t position) override;
  void ExecutionDone(const ExecCounts& counts) override;

  // The dialog of the review in progress (null between reviews).
  StatementReviewDialog* Dialog() const { return dialog_.get(); }
  // Handed to each dialog (StatementReviewDialog::onHelp).
  std::function<void(QWidget*, const QString&)> onHelp;

 private:
  QWidget* window_;
  Settings& settings_;
  StatementReview* review_ = nullptr;
  std::unique_ptr<StatementReviewDialog> dialog_;
  // Messages owned by the window, for an ExecutionUi asked for outside a
  // review.
  std::unique_ptr<UiServices> windowMessages_;
};
