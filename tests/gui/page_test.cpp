/*
 * Checks that a page shows its caption unaltered, leading blanks included, in a bold label, and
 * that a later caption change reaches that same label.
 */
#include "gui/page.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

class TopicPage : public Page {
 public:
  TopicPage() : Page(Kind::kLog, "     Log") {}
  QString HelpTopic() const override { return "log.html"; }
};

TEST(PageTest, CaptionKeepsItsLeadingBlanksAndIsBold) {
  TopicPage page;
  EXPECT_EQ(page.Caption(), "     Log");
  auto* caption = page.findChild<QLabel*>("pageCaption");
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->font().bold());
  page.SetCaption("Other");
  EXPECT_EQ(caption->text(), "Other");
}

}  // namespace
