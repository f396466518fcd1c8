/*
 * Places a SQL editor above a result grid and hands the editor's text to SqlConsole, which runs it
 * and holds the message and the rows. The button and the shortcuts share one path, RunStatements:
 * it runs the text, resets the grid's model, reads the first block and refreshes the labels.
 * ShowState also runs after each further block, since reading can change the message or note.
 * SetRunning closes the result and locks the controls while rules are executed.
 */
#include "gui/sql_console_page.h"
#include "gui/fixed_font.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/program_settings.h"
#include "app/sql_console.h"
#include "gui/console_result_model.h"
#include "gui/sql_highlighter.h"

namespace {

constexpr char kCaption[] = " SQL Console";
constexpr char kPlaceholder[] =
    "Type SQL here. Ctrl+Enter or F5 runs it: the selection, or the whole text when nothing is "
    "selected; several statements separated by ; run in turn.";
constexpr char kRunTip[] = "Run the statements (Ctrl+Enter, F5)";

// The colour of a failure in the message line.
constexpr char kErrorStyle[] = "color: #b00000;";

// Text from the editor as the database should get it: QTextCursor gives
// paragraph and line separators (U+2029, U+2028) where the text has line
// ends.
std::string EditorText(QString text) {
  // A separator left in place would reach the database as a three-byte UTF-8 character instead of
  // a line end, and a -- comment in a selection would then swallow the lines after it.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text.toStdString();
}

// The wait cursor for the duration of a blocking call.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
  // gives it on every way out of the scope, and copying is deleted because a copy would restore
  // twice.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

SqlConsolePage::SqlConsolePage(Settings& settings, std::function<CDB*()> session, QWidget* parent)
    : Page(Kind::kConsole, kCaption, parent),
      settings_(settings),
      console_(std::make_unique<SqlConsole>(std::move(session))) {
  // A callback and not a copy of the flag, so the console sees the value of running_ at the moment
  // it asks.
  console_->SetRunningQuery([this] { return running_; });

  content_ = new QSplitter(Qt::Vertical, this);
  content_->setObjectName("consoleSplitter");
  content_->setChildrenCollapsible(false);

  auto* top = new QWidget(content_);
  auto* top_layout = new QVBoxLayout(top);
  top_layout->setContentsMargins(0, 0, 0, 0);
  editor_ = new QPlainTextEdit(top);
  editor_->setObjectName("sqlEditor");
  editor_->setFont(FixedPitchFont(10));
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab stops are measured in pixels, so the font has to be set first: with spaces 8 pixels wide a
  // tab stop is 32.
  editor_->setTabStopDistance(4 * editor_->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  editor_->setPlaceholderText(kPlaceholder);
  highlighter_ = new SqlHighlighter(editor_->document());
  top_layout->addWidget(editor_, 1);
  auto* bar = new QHBoxLayout;
  run_ = new QPushButton(tr("Run"), top);
  run_->setObjectName("runButton");
  run_->setToolTip(kRunTip);
  message_ = new QLabel(top);
  message_->setObjectName("messageLine");
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setProperty("error", false);
  bar->addWidget(run_);
  bar->addWidget(message_, 1);
  top_layout->addLayout(bar);

  auto* bottom = new QWidget(content_);
  auto* bottom_layout = new QVBoxLayout(bottom);
  bottom_layout->setContentsMargins(0, 0, 0, 0);
  grid_ = new QTableView(bottom);
  grid_->setObjectName("resultGrid");
  model_ = new ConsoleResultModel(*console_, this);
  grid_->setModel(model_);
  grid_->setWordWrap(false);
  grid_->setAlternatingRowColors(true);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Also limits resizeColumnsToContents in RunStatements, so one very long value cannot push the
  // other columns far out of view.
  grid_->horizontalHeader()->setMaximumSectionSize(400);
  note_ = new QLabel(bottom);
  note_->setObjectName("resultNote");
  note_->setWordWrap(true);
  bottom_layout->addWidget(grid_, 1);
  bottom_layout->addWidget(note_);

  content_->addWidget(top);
  content_->addWidget(bottom);
  content_->setStretchFactor(0, 2);
  content_->setStretchFactor(1, 3);
  Body()->addWidget(content_, 1);

  connect(run_, &QPushButton::clicked, this, &SqlConsolePage::RunStatements);
  connect(model_, &ConsoleResultModel::blockRead, this, &SqlConsolePage::ShowState);
  // Key_Return is the main Enter key and Key_Enter the one on the keypad, so both need a binding.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F5)}) {
    auto* shortcut = new QShortcut(keys, this);
    // The shortcut works while the page or one of its children has the focus, which leaves F5 free
    // for the other pages.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &SqlConsolePage::RunStatements);
  }
  ShowState();
}

SqlConsolePage::~SqlConsolePage() {
  // The grid's model reads the console: it goes first.
  grid_->setModel(nullptr);
  // Left to its parent, the model would be deleted by the QObject base destructor, after the
  // member console_ is already gone.
  delete model_;
  model_ = nullptr;
}

void SqlConsolePage::Activate() {
  // Replaces the whole text and drops the undo history, so edits that Deactivate has not stored
  // are lost here.
  editor_->setPlainText(QString::fromStdString(settings_.getStr(setting::kConsoleSQL)));
  highlighter_->SetDialect(console_->Dialect());
  editor_->setFocus();
}

void SqlConsolePage::Deactivate() { settings_.setStr(setting::kConsoleSQL, EditorText(editor_->toPlainText())); }

void SqlConsolePage::SetRunning(bool running) {
  running_ = running;
  if (running) {
    // The flag is set before this call, so the console already sees the run if it asks while
    // closing.
    console_->CloseResult();
    ShowState();
  }
  content_->setEnabled(!running);
}

void SqlConsolePage::RunStatements() {
  const QTextCursor cursor = editor_->textCursor();
  const std::string text = EditorText(cursor.hasSelection() ? cursor.selectedText() : editor_->toPlainText());
  // The session can have changed since the page was entered, so the dialect is asked for again at
  // each run.
  highlighter_->SetDialect(console_->Dialect());
  {
    WaitCursor wait;
    console_->Run(text);
    // Must come between Run and the first fetch: the grid has to give up the old result before
    // rows of the new one are added.
    model_->ResultReplaced();
    // The first block at once; the grid asks for the next ones as it is
    // scrolled.
    if (console_->CanFetchMore()) model_->fetchMore(QModelIndex());
  }
  // Measured after the first block so that the widths follow real cells; blocks read later leave
  // them as they are.
  if (console_->HasResult()) grid_->resizeColumnsToContents();
  grid_->scrollToTop();
  ShowState();
}

void SqlConsolePage::ShowState() {
  message_->setText(QString::fromStdString(console_->Message()));
  const bool error = console_->MessageIsError();
  message_->setProperty("error", error);
  message_->setStyleSheet(error ? kErrorStyle : "");
  const QString note = QString::fromStdString(console_->ResultNote());
  note_->setText(note);
  // Hidden when empty, so that the grid gets the height of the label.
  note_->setVisible(!note.isEmpty());
}
