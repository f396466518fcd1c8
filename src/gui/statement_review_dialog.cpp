/*
 * Lets the user tick the statements to run and then follows their execution in the same dialog.
 * QtStatementReviewer sets the order: ChooseStatements opens the dialog and waits, and after
 * kExecute the dialog stays for ExecutionProgress until ExecutionDone shows the outcome and
 * destroys it. Choose and ShowDone each wait in a local event loop, which the button and close
 * handlers end through loop_. The phase decides which controls work and whether a close request is
 * accepted. The check marks live in StatementReview; the list model only shows and changes them.
 */
#include "gui/statement_review_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/program_settings.h"
#include "app/window_placement.h"
#include "common/settings.h"
#include "engine/statement_exec.h"

namespace {

// The size of a dialog opened for the first time.
constexpr int32_t kDefaultWidth = 760;
constexpr int32_t kDefaultHeight = 420;

// The dialog's message boxes: owned by the dialog, so that they stay in
// front of it. Only Message is asked for during an execution; the rest
// answer as a window without those services would.
class DialogMessages : public UiServices {
 public:
  explicit DialogMessages(QWidget* owner) : owner_(owner) {}

  MsgAnswer Message(const std::string& text, const std::string& caption, MsgIcon icon,
                    MsgButtons buttons) override {
    QMessageBox box(owner_);
    box.setObjectName("reviewMessage");
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setIcon(icon == MsgIcon::kError         ? QMessageBox::Critical
                : icon == MsgIcon::kWarning     ? QMessageBox::Warning
                : icon == MsgIcon::kQuestion    ? QMessageBox::Question
                : icon == MsgIcon::kInformation ? QMessageBox::Information
                                                : QMessageBox::NoIcon);
    switch (buttons) {
      case MsgButtons::kOk:
        box.setStandardButtons(QMessageBox::Ok);
        break;
      case MsgButtons::kOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
      case MsgButtons::kYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
      case MsgButtons::kYesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Makes Enter answer No; for plain kYesNo the choice of the default button is left to Qt.
        box.setDefaultButton(QMessageBox::No);
        break;
      case MsgButtons::kYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    box.exec();
    // standardButton gives NoButton when no standard button was clicked, which leads to the
    // default branch.
    switch (box.standardButton(box.clickedButton())) {
      case QMessageBox::Cancel:
        return MsgAnswer::kCancel;
      case QMessageBox::Yes:
        return MsgAnswer::kYes;
      case QMessageBox::No:
        return MsgAnswer::kNo;
      case QMessageBox::Ok:
        return MsgAnswer::kOk;
      default:
        // Closed without a button: the answer of Esc.
        return buttons == MsgButtons::kOk     ? MsgAnswer::kOk
               : buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoDefaultNo ? MsgAnswer::kNo
                                               : MsgAnswer::kCancel;
    }
  }
  // Reports that nothing was picked and leaves the output string untouched, so the result has to
  // be tested before the string is used.
  bool PickOpenFile(const std::string&, const std::string&, std::string&) override { return false; }
  bool PickSaveFile(const std::string&, const std::string&, const std::string&,
                    std::string&) override {
    return false;
  }
  void SetTitle(const std::string&) override {}
  void SetStatus(const std::string&) override {}
  void ShowPage(int) override {}
  void ShowText(const std::string& caption, const std::string& text) override {
    // Message takes the text first and the caption second, the reverse of ShowText, so the two are
    // swapped here.
    Message(text, caption, MsgIcon::kInformation, MsgButtons::kOk);
  }
  bool OpenWithDefaultApp(const std::string&) override { return false; }

 private:
  QWidget* owner_;
};

}  // namespace

// ---- StatementReviewModel --------------------------------------------------

StatementReviewModel::StatementReviewModel(StatementReview& review, QObject* parent)
    : QAbstractListModel(parent), review_(review) {}

int StatementReviewModel::rowCount(const QModelIndex& parent) const {
  // The count is read from the review on each call and not stored. A valid parent asks for the
  // children of a row, and a flat list has none.
  return parent.isValid() ? 0 : review_.Count();
}

QVariant StatementReviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= review_.Count()) return {};
  // The list does not wrap words, so a long statement is cut in its row; the tooltip gives it
  // whole.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return QString::fromStdString(review_.Statement(index.row()));
  if (role == Qt::CheckStateRole) return review_.Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
  return {};
}

// The view calls this when a check box is clicked. False means that nothing was changed, so the
// marks stay as they are while editable_ is off, as it is during an execution.
bool StatementReviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!editable_ || role != Qt::CheckStateRole || !index.isValid() ||
      index.row() >= review_.Count())
    return false;
  // The value arrives as a Qt::CheckState number: 2 is Checked and sets the mark, while 0
  // (Unchecked) clears it.
  review_.SetChecked(index.row(), value.toInt() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags StatementReviewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Without this flag the box is still painted, because data answers CheckStateRole, but clicks on
  // it have no effect.
  if (editable_) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant StatementReviewModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
    return QString(review_text::kColumn);
  return {};
}

// The selection buttons change the review directly, so the view has to be told here. One signal
// covers the whole list: rows 0 to 99 for 100 statements.
void StatementReviewModel::ChecksChanged() {
  // With an empty list the last index would be index(-1), which is invalid, so no signal is sent.
  if (review_.Count() == 0) return;
  emit dataChanged(index(0), index(review_.Count() - 1), {Qt::CheckStateRole});
}

// ---- StatementReviewDialog -------------------------------------------------

StatementReviewDialog::StatementReviewDialog(StatementReview& review, Settings& settings,
                                             QWidget* parent)
    : QDialog(parent),
      review_(review),
      settings_(settings),
      messages_(std::make_unique<DialogMessages>(this)) {
  setObjectName("statementReviewDialog");
  setWindowTitle(review_text::kCaption);
  setWindowIcon(QApplication::windowIcon());
  setWindowModality(Qt::ApplicationModal);
  setMinimumSize(review_text::kMinWidth, review_text::kMinHeight);

  model_ = new StatementReviewModel(review_, this);
  list_ = new QTableView(this);
  list_->setObjectName("statementList");
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  // One height for every row: the view never measures 100,000 rows.
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  list_->horizontalHeader()->setStretchLastSection(false);
  list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columnWidth_ = settings_.getInt(setting::kExecWidth1);
  // Done before sectionResized is connected, so that restoring the saved width is not taken for a
  // drag by the user.
  list_->setColumnWidth(0, columnWidth_);
  // A width the user drags the column to becomes its own; the column then
  // fills the list again if that is wider.
  connect(list_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int size) {
    // FitColumn's own resize raises this signal too. Without the test, the stretched width would
    // become the user's width, and the column could not shrink again with the dialog.
    if (fitting_) return;
    columnWidth_ = size;
    FitColumn();
  });
  // The viewport is watched and not the table, because its width is what remains beside the scroll
  // bar: the column is also refitted when that bar appears or goes.
  list_->viewport()->installEventFilter(this);

  auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in the
    // list could then trigger one of them.
    b->setAutoDefault(false);
    return b;
  };
  selectAll_ = button("selectAllButton", review_text::kSelectAll);
  clearSelection_ = button("clearSelectionButton", review_text::kClearSelection);
  reverseSelection_ = button("reverseSelectionButton", review_text::kReverseSelection);
  execute_ = button("executeButton", review_text::kExecute);
  cancel_ = button("cancelButton", review_text::kCancel);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("progressBar");
  // A range of 0 to 0 would turn the bar into a busy indicator, so an empty review still gets a
  // maximum of 1.
  progress_->setRange(0, std::max(1, review_.Count()));
  progress_->setValue(0);
  progress_->setTextVisible(false);
  status_ = new QLabel(this);
  status_->setObjectName("statusText");

  auto* selection = new QHBoxLayout;
  selection->addWidget(selectAll_);
  selection->addWidget(clearSelection_);
  selection->addWidget(reverseSelection_);
  selection->addStretch(1);
  selection->addWidget(execute_);
  selection->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(selection);
  layout->addWidget(progress_);
  layout->addWidget(status_);

  connect(selectAll_, &QPushButton::clicked, this, [this] {
    review_.SelectAll();
    model_->ChecksChanged();
  });
  connect(clearSelection_, &QPushButton::clicked, this, [this] {
    review_.ClearSelection();
    model_->ChecksChanged();
  });
  connect(reverseSelection_, &QPushButton::clicked, this, [this] {
    review_.ReverseSelection();
    model_->ChecksChanged();
  });
  connect(execute_, &QPushButton::clicked, this, [this] {
    if (phase_ != ReviewPhase::kChoosing) return;
    choice_ = ReviewChoice::kExecute;
    progress_->setRange(0, std::max(1, review_.Count()));
    // The phase changes before the loop ends, so the selection is already locked when Choose
    // returns and the execution begins.
    SetPhase(ReviewPhase::kExecuting);
    if (loop_) loop_->quit();
  });
  // One button serves all phases: SetPhase changes its text and state, and CloseRequested decides
  // what a click does.
  connect(cancel_, &QPushButton::clicked, this, [this] { CloseRequested(); });

  RestorePlacement();
  SetPhase(ReviewPhase::kChoosing);
}

// Saving here covers every way a review can end. The settings must therefore still exist when the
// dialog is destroyed.
StatementReviewDialog::~StatementReviewDialog() { SaveSettings(); }

void StatementReviewDialog::RestorePlacement() {
  const WindowPlacement p = ReadPlacement(settings_, review_text::kPlacement);
  QScreen* screen = nullptr;
  // The screen is found by the centre of the stored rectangle: x 2000 with width 800 gives 2400, a
  // point on the second screen when that lies to the right of one 1920 wide. If no screen holds
  // the point any more, the primary one is used.
  if (p.Stored())
    screen = QGuiApplication::screenAt(
        QPoint(p.rect.x + p.rect.width / 2, p.rect.y + p.rect.height / 2));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const ScreenRect r =
      ClampToScreen(p.rect, ScreenRect{area.x(), area.y(), area.width(), area.height()},
                    review_text::kMinWidth, review_text::kMinHeight, kDefaultWidth, kDefaultHeight);
  setGeometry(r.x, r.y, r.width, r.height);
}

void StatementReviewDialog::FitColumn() {
  // The user's width is the lower limit: with 300 stored, a viewport of 500 gives a column of 500,
  // while a viewport of 200 leaves it at 300 and the list scrolls sideways.
  const int width = std::max(columnWidth_, list_->viewport()->width());
  if (list_->columnWidth(0) == width) return;
  fitting_ = true;
  list_->setColumnWidth(0, width);
  fitting_ = false;
}

bool StatementReviewDialog::eventFilter(QObject* watched, QEvent* event) {
  // The resize is only observed; the event still goes on to the base class and the viewport.
  if (watched == list_->viewport() && event->type() == QEvent::Resize) FitColumn();
  return QDialog::eventFilter(watched, event);
}

void StatementReviewDialog::SaveSettings() {
  // Stores the user's own width and not the column's present one, which may be stretched;
  // otherwise the width of a large dialog would return as the lower limit in a small one.
  settings_.setInt(setting::kExecWidth1, columnWidth_);
  WindowPlacement p;
  // geometry() leaves out the window frame, as setGeometry in RestorePlacement does, so the dialog
  // does not drift by the frame's size from one review to the next.
  const QRect g = geometry();
  p.rect = ScreenRect{g.x(), g.y(), g.width(), g.height()};
  WritePlacement(settings_, review_text::kPlacement, p);
}

void StatementReviewDialog::SetPhase(ReviewPhase phase) {
  phase_ = phase;
  const ReviewControls c = ControlsFor(phase);
  selectAll_->setEnabled(c.selection);
  clearSelection_->setEnabled(c.selection);
  reverseSelection_->setEnabled(c.selection);
  // The check boxes in the list follow the same switch as the three selection buttons, so the
  // marks cannot be changed once execution has begun.
  model_->SetEditable(c.selection);
  execute_->setEnabled(c.execute);
  cancel_->setEnabled(c.cancel);
  cancel_->setText(c.cancelText);
}

ReviewChoice StatementReviewDialog::Choose() {
  // Cancel stands unless the Execute handler replaces it, so a loop that ends in some other way
  // runs nothing.
  choice_ = ReviewChoice::kCancel;
  show();
  activateWindow();
  // A local loop and not QDialog::exec, because the dialog has to stay on screen after the answer
  // to show the progress.
  QEventLoop loop;
  loop_ = &loop;
  loop.exec(QEventLoop::DialogExec);
  // The loop is a local object, so the pointer must be cleared before it goes; between the two
  // waits the handlers find null and quit nothing.
  loop_ = nullptr;
  return choice_;
}

void StatementReviewDialog::ShowProgress(const std::string& status, int32_t position) {
  status_->setText(QString::fromStdString(status));
  // The processEvents call below delivers clicks and keys as well as paint events, so the handlers
  // can run inside this method. The phase tests in the Execute handler and in CloseRequested
  // settle what they may do then.
  progress_->setValue(position);
  // The execution runs inside the run, not in an event loop: let the
  // dialog paint what it was told.
  QCoreApplication::processEvents();
}

void StatementReviewDialog::ShowDone(const std::string& status) {
  status_->setText(QString::fromStdString(status));
  // Fills the bar whatever position was reported last.
  progress_->setValue(progress_->maximum());
  SetPhase(ReviewPhase::kDone);
  // A hidden dialog offers nothing to click, so waiting in the loop below might never end.
  if (!isVisible()) return;
  QEventLoop loop;
  loop_ = &loop;
  loop.exec(QEventLoop::DialogExec);
  loop_ = nullptr;
}

void StatementReviewDialog::CloseRequested() {
  if (!ControlsFor(phase_).closable) return;
  // In kDone the choice is left alone, since the statements have already been run; closing then
  // only ends the wait in ShowDone.
  if (phase_ == ReviewPhase::kChoosing) choice_ = ReviewChoice::kCancel;
  if (loop_) loop_->quit();
}

void StatementReviewDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    if (onHelp) onHelp(this, HelpTopic());
    return;
  }
  // QDialog would answer Esc with reject(), which hides the dialog without ending the local loop
  // or asking whether the phase allows closing.
  if (event->key() == Qt::Key_Escape) {
    CloseRequested();
    return;
  }
  QDialog::keyPressEvent(event);
}

void StatementReviewDialog::closeEvent(QCloseEvent* event) {
  // The dialog is hidden by its owner when the review ends; the close box
  // only asks.
  event->ignore();
  CloseRequested();
}

// ---- QtStatementReviewer ---------------------------------------------------

QtStatementReviewer::QtStatementReviewer(QWidget* window, Settings& settings)
    : window_(window), settings_(settings), windowMessages_(std::make_unique<DialogMessages>(window)) {}

QtStatementReviewer::~QtStatementReviewer() = default;

// After kExecute the dialog and the pointer to the review outlive this call, so the review must
// stay alive until ExecutionDone. For any other choice both are dropped at once.
ReviewChoice QtStatementReviewer::ChooseStatements(StatementReview& review, ExecutionPage*) {
  review_ = &review;
  dialog_ = std::make_unique<StatementReviewDialog>(review, settings_, window_);
  dialog_->onHelp = onHelp;
  const ReviewChoice choice = dialog_->Choose();
  if (choice != ReviewChoice::kExecute) {
    dialog_.reset();
    review_ = nullptr;
  }
  return choice;
}

UiServices& QtStatementReviewer::ExecutionUi() {
  // Messages are owned by the review dialog while there is one and by the main window otherwise.
  // What the dialog hands out must not be kept beyond ExecutionDone, which destroys it.
  return dialog_ ? dialog_->Messages() : *windowMessages_;
}

void QtStatementReviewer::ExecutionProgress(const std::string& status, int32_t position) {
  if (dialog_) dialog_->ShowProgress(status, position);
}

void QtStatementReviewer::ExecutionDone(const ExecCounts& counts) {
  // Blocks until the user closes the dialog, if it is visible; only then is it destroyed, which
  // also saves its size and column width.
  if (dialog_ && review_) dialog_->ShowDone(ExecStatusText(review_->Count(), counts.ok, counts.rejected));
  dialog_.reset();
  review_ = nullptr;
}
