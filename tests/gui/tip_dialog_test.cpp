/*
 * Drives the tip dialog through two showings over one settings file, to check that the startup
 * choice and the position in the list of tips outlast a program start. Each start is imitated by a
 * new settings object loaded from the same file. Every action on the dialog is registered before
 * exec(), which blocks until the dialog is closed. The steps build on each other: the second
 * showing expects the tip and the unchecked box that the first one left.
 */
#include "gui/tip_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/program_settings.h"
#include "app/tips.h"
#include "gui/modal_driver.h"
#include "support/temp_dir.h"

namespace {

// The result of LoadData is not checked, since the first start has no settings file to read yet.
std::unique_ptr<ProgramSettings> Start(const TempDir& dir) {
  auto s = std::make_unique<ProgramSettings>();
  s->SetFilePath(dir.File("veldra.ini"));
  s->LoadData();
  return s;
}

QString Tip(int i) { return QString::fromStdString(Tips()[i]); }

// "Show tips at startup" unchecked and the dialog closed: a new start finds
// it off, and the next showing goes on with the tip after the last one seen.
TEST(TipDialogTest, ShowTipsAtStartupRoundTripAndNextTip) {
  TempDir dir;
  {
    auto s = Start(dir);
    TipDialog dialog(*s);
    EXPECT_TRUE(dialog.ShowsAtStartup());
    QString first, second, title;
    bool was_checked = false;
    WhenModal<TipDialog>([&](TipDialog* d) {
      title = d->windowTitle();
      first = d->findChild<QLabel*>("tipText")->text();
      QTest::mouseClick(d->findChild<QPushButton*>("nextTip"), Qt::LeftButton);
      second = d->findChild<QLabel*>("tipText")->text();
      auto* box = d->findChild<QCheckBox*>("showTips");
      was_checked = box->isChecked();
      EXPECT_EQ(box->text(), "Show tips at startup");
      box->click();
      auto* close = d->findChild<QPushButton*>("closeTip");
      EXPECT_EQ(close->text(), "Close");
      QTest::mouseClick(close, Qt::LeftButton);
    });
    dialog.exec();
    EXPECT_EQ(title, "Tip of the Day");
    EXPECT_EQ(first, Tip(0));
    EXPECT_EQ(second, Tip(1));
    EXPECT_TRUE(was_checked);
    EXPECT_FALSE(dialog.ShowsAtStartup());
  }
  auto s = Start(dir);
  EXPECT_EQ(s->getInt(setting::kShowTips), 0);
  TipDialog dialog(*s);
  EXPECT_FALSE(dialog.ShowsAtStartup());
  QString shown;
  bool checked = true;
  WhenModal<TipDialog>([&](TipDialog* d) {
    shown = d->findChild<QLabel*>("tipText")->text();
    auto* box = d->findChild<QCheckBox*>("showTips");
    checked = box->isChecked();
    box->click();  // on again
    d->reject();   // Esc or the close box keep the choice too
  });
  dialog.exec();
  // Tips 0 and 1 were seen in the first showing, so this one opens with tip 2.
  EXPECT_EQ(shown, Tip(2));
  EXPECT_FALSE(checked);
  EXPECT_TRUE(dialog.ShowsAtStartup());
  // Another settings object reads the file while s is still alive, so the choice must already have
  // been written, and this after reject() and not the Close button.
  EXPECT_EQ(Start(dir)->getInt(setting::kShowTips), 1);
}

}  // namespace
