#include "gui/log_page_view.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/execution_page_texts.h"
#include "common/log.h"

LogPageView::LogPageView(CLog& log, QWidget* parent)
    : Page(Kind::kLog, execution_text::kLogCaption, parent), log_(log) {
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("logText");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Read-only, but the caret shows where the reading is.
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  auto* note = new QLabel(execution_text::kLogNote, this);
  note->setObjectName("logNote");
  note->setWordWrap(true);
  Body()->addWidget(text_, 1);
  Body()->addWidget(note);
}

void LogPageView::Activate() {
  text_->setPlainText(QString::fromStdString(log_.GetLastRows()));
  text_->moveCursor(QTextCursor::End);
  text_->ensureCursorVisible();
  // The caret's line may not be laid out yet: the end in view is the
  // scroll bar at its end.
  QScrollBar* bar = text_->verticalScrollBar();
  bar->setValue(bar->maximum());
}

QString LogPageView::HelpTopic() const { return execution_text::kLogHelp; }
