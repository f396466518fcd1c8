/*
 * Shows the tips of a TipOfTheDay, which keeps the current tip and the startup choice; the dialog
 * itself holds just widgets. showEvent refreshes both from it, and done hands the check box back
 * and closes it. Ticking the box therefore has no effect until the dialog ends.
 */
#include "gui/tip_dialog.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tips.h"

TipDialog::TipDialog(Settings& settings, QWidget* parent)
    : QDialog(parent), tips_(std::make_unique<TipOfTheDay>(settings)) {
  setObjectName("tipDialog");
  setWindowTitle("Tip of the Day");
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel("Did you know...", this);
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() + 3);
  heading->setFont(f);
  layout->addWidget(heading);
  tip_ = new QLabel(this);
  tip_->setObjectName("tipText");
  tip_->setWordWrap(true);
  // Shows the tip literally: markup characters in it are not read as rich text.
  tip_->setTextFormat(Qt::PlainText);
  tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tip_->setMinimumSize(380, 90);
  tip_->setFrameShape(QFrame::StyledPanel);
  tip_->setMargin(8);
  layout->addWidget(tip_, 1);
  auto* bar = new QHBoxLayout;
  show_at_startup_ = new QCheckBox("Show tips at startup", this);
  show_at_startup_->setObjectName("showTips");
  auto* next = new QPushButton("Next Tip", this);
  next->setObjectName("nextTip");
  auto* close = new QPushButton("Close", this);
  close->setObjectName("closeTip");
  // Enter closes the dialog unless another button has the focus.
  close->setDefault(true);
  bar->addWidget(show_at_startup_);
  bar->addStretch(1);
  bar->addWidget(next);
  bar->addWidget(close);
  layout->addLayout(bar);
  connect(next, &QPushButton::clicked, this, [this] {
    tips_->Next();
    ShowTip();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  ShowTip();
}

// Defined here because the header only declares TipOfTheDay, and unique_ptr needs the full type to
// delete it.
TipDialog::~TipDialog() = default;

bool TipDialog::ShowsAtStartup() const { return tips_->ShowsAtStartup(); }

void TipDialog::ShowTip() { tip_->setText(QString::fromStdString(tips_->Current())); }

void TipDialog::showEvent(QShowEvent* event) {
  // Each showing starts from the stored state.
  ShowTip();
  show_at_startup_->setChecked(tips_->ShowsAtStartup());
  QDialog::showEvent(event);
}

// accept and reject both end in done, so Close, Esc and the close box all store the check box.
void TipDialog::done(int result) {
  tips_->SetShowsAtStartup(show_at_startup_->isChecked());
  tips_->Close();
  QDialog::done(result);
}
