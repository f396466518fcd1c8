/*
 * Builds the frame the pages share: a row with a 16 by 16 picture and the caption, and under it an
 * empty layout that takes the remaining height. The constructor does all of this, so a derived
 * constructor can add to Body() at once. The caption label is the only store of the caption text,
 * which SetCaption writes and Caption reads back.
 */
#include "gui/page.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QStyle::StandardPixmap KindPixmap(Page::Kind kind) {
  switch (kind) {
    case Page::Kind::kRules: return QStyle::SP_FileDialogDetailedView;
    case Page::Kind::kSettings: return QStyle::SP_FileDialogInfoView;
    case Page::Kind::kExecution: return QStyle::SP_MediaPlay;
    case Page::Kind::kLog: return QStyle::SP_FileDialogContentsView;
    case Page::Kind::kReport: return QStyle::SP_FileIcon;
    case Page::Kind::kConsole: return QStyle::SP_ComputerIcon;
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return QStyle::SP_FileIcon;
}

}  // namespace

Page::Page(Kind kind, const QString& caption, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  auto* bar = new QHBoxLayout;
  auto* picture = new QLabel(this);
  picture->setObjectName("pagePicture");
  picture->setPixmap(style()->standardIcon(KindPixmap(kind)).pixmap(16, 16));
  caption_ = new QLabel(caption, this);
  caption_->setObjectName("pageCaption");
  QFont f = caption_->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() + 3);
  caption_->setFont(f);
  bar->addWidget(picture);
  bar->addWidget(caption_, 1);
  outer->addLayout(bar);
  body_ = new QVBoxLayout;
  outer->addLayout(body_, 1);
}

void Page::SetCaption(const QString& caption) { caption_->setText(caption); }

QString Page::Caption() const { return caption_->text(); }
