/*
 * Opens the about box over a plain main window, reads its title and text from a callback while it
 * is modal, closes it with a click on OK and then checks the copies.
 */
#include "gui/about_box.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include "common/log.h"
#include "gui/modal_driver.h"

namespace {

TEST(AboutBoxTest, ShowsNameVersionAndLicencesAndClosesWithOk) {
  QWidget main_window;
  QString title, text;
  bool scrolls = false;
  // Set up before ShowAboutBox, since the box has to be read and closed while it is up.
  WhenModal<AboutBox>([&](AboutBox* box) {
    title = box->windowTitle();
    text = box->Text()->toPlainText();
    scrolls = box->Text()->verticalScrollBar() != nullptr;
    QPushButton* ok = box->findChild<QDialogButtonBox*>("aboutButtons")->button(QDialogButtonBox::Ok);
    // Inside the lambda a failed ASSERT leaves only the lambda, not the test.
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  ShowAboutBox(&main_window);
  EXPECT_EQ(title, "About QOR Data Veldra");
  EXPECT_TRUE(text.contains("QOR Data Veldra"));
  EXPECT_TRUE(text.contains(QString::fromStdString("Version " + CLog::Version()))) << text.toStdString();
  EXPECT_TRUE(text.contains("LGPL-2.1-or-later"));
  EXPECT_TRUE(text.contains(QString("Qt ") + qVersion()));
  EXPECT_TRUE(text.contains("SQLite"));
  EXPECT_TRUE(scrolls);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
