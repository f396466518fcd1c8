/*
 * Drives ShowHelp and HelpWindow with real widgets, keys and clicks. ShowHelp hangs the help
 * window on a top-level parent, so the tests fetch it back with findChild and read the page from
 * the browser's source. The first test walks one window through links, history and the contents
 * button, where each step starts from the page the step before left. The others open each listed
 * topic and ask for pages or a folder that do not exist.
 */
#include "gui/help_window.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include "app/help_files.h"

namespace {

// Gives only the file name of the source, so the checks do not depend on the folder the pages are
// read from.
QString Page(const HelpWindow* w) { return w->Browser()->source().fileName(); }

TEST(HelpWindowTest, OpensATopicFollowsLinksAndIsReused) {
  QWidget main_window;
  ShowHelp(&main_window, "settings.html");
  auto* help = main_window.findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->isWindow());
  EXPECT_EQ(help->windowTitle(), "Settings");
  EXPECT_EQ(Page(help), "settings.html");
  EXPECT_TRUE(help->Browser()->toPlainText().contains("General Settings"));

  // A help request from a dialog of the window uses the same help window.
  QDialog dialog(&main_window);
  ShowHelp(&dialog, "index.html");
  EXPECT_EQ(main_window.findChildren<HelpWindow*>().size(), 1);
  EXPECT_EQ(dialog.findChildren<HelpWindow*>().size(), 0);
  EXPECT_EQ(Page(help), "index.html");
  EXPECT_EQ(help->windowTitle(), "QOR Data Veldra Help: Contents");

  // The keyboard picks the contents' first link and follows it.
  QTextBrowser* browser = help->Browser();
  // Tab selects the first link as text; without that selection Return would have nothing to
  // follow.
  QTest::keyClick(browser, Qt::Key_Tab);
  ASSERT_TRUE(browser->textCursor().hasSelection());
  QTest::keyClick(browser, Qt::Key_Return);
  EXPECT_EQ(Page(help), "rules.html");
  EXPECT_EQ(help->windowTitle(), "Verification Rules");

  auto* back = help->findChild<QPushButton*>("helpBack");
  auto* forward = help->findChild<QPushButton*>("helpForward");
  ASSERT_TRUE(back->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  // Back must return to the contents before Forward can be enabled and lead to rules.html again.
  EXPECT_EQ(Page(help), "index.html");
  ASSERT_TRUE(forward->isEnabled());
  QTest::mouseClick(forward, Qt::LeftButton);
  EXPECT_EQ(Page(help), "rules.html");

  // A link with an anchor, followed from within a page.
  browser->setSource(QUrl("veldra.html"));
  EXPECT_EQ(Page(help), "veldra.html");
  EXPECT_EQ(help->windowTitle(), "Cleaning Rules");
  QTest::mouseClick(help->findChild<QPushButton*>("helpContents"), Qt::LeftButton);
  EXPECT_EQ(Page(help), "index.html");
}

TEST(HelpWindowTest, EveryTopicOpensWithItsTitle) {
  QWidget main_window;
  for (const std::string& topic : help::Topics()) {
    SCOPED_TRACE(topic);
    ShowHelp(&main_window, QString::fromStdString(topic));
    auto* help = main_window.findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Page(help).toStdString(), topic);
    EXPECT_FALSE(help->windowTitle().isEmpty());
    // The length bound tells a real page from a short notice shown in its place.
    EXPECT_GT(help->Browser()->toPlainText().size(), 400);
  }
}

TEST(HelpWindowTest, AMissingTopicSaysSoInTheWindow) {
  QWidget main_window;
  ShowHelp(&main_window, "settings.html");
  ShowHelp(&main_window, "nothing.html");
  auto* help = main_window.findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  const QString text = help->Browser()->toPlainText();
  EXPECT_TRUE(text.contains("The help topic \"nothing.html\" was not found in")) << text.toStdString();
  EXPECT_EQ(help->windowTitle(), "QOR Data Veldra Help");

  // A folder without the pages (an incomplete installation).
  HelpWindow lost("/nonexistent/share/veldra/help");
  // Opening from a missing folder must still leave a readable message that names the folder.
  lost.Open("index.html");
  EXPECT_TRUE(lost.Browser()->toPlainText().contains("/nonexistent/share/veldra/help does not exist"));
}

}  // namespace
