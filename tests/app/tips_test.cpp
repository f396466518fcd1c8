#include "app/tips.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/program_settings.h"
#include "support/temp_dir.h"

namespace {

TEST(TipsTest, AboutTenDistinctTips) {
  EXPECT_GE(Tips().size(), 10u);
  std::set<std::string> seen;
  for (const std::string& tip : Tips()) {
    EXPECT_GT(tip.size(), 20u) << tip;
    EXPECT_TRUE(seen.insert(tip).second) << "twice: " << tip;
  }
}

TEST(TipsTest, EachShowingShowsTheNextTipAndTheChoiceIsRemembered) {
  TempDir dir;
  {
    ProgramSettings s;
    s.SetFilePath(dir.File("veldra.ini"));
    s.LoadData();
    TipOfTheDay tips(s);
    EXPECT_TRUE(tips.ShowsAtStartup());  // on by default
    EXPECT_EQ(tips.Current(), Tips()[0]);
    tips.Next();
    EXPECT_EQ(tips.Current(), Tips()[1]);
    tips.SetShowsAtStartup(false);
    ASSERT_TRUE(tips.Close());  // tip 1 was shown: tip 2 is next
  }
  ProgramSettings s;
  s.SetFilePath(dir.File("veldra.ini"));
  ASSERT_TRUE(s.LoadData());
  TipOfTheDay tips(s);
  EXPECT_FALSE(tips.ShowsAtStartup());
  EXPECT_EQ(tips.Current(), Tips()[2]);

  // After the last tip the first comes again; a stale or negative stored
  // index wraps into the list.
  s.setInt(setting::kNextTip, static_cast<int32_t>(Tips().size() - 1));
  tips.Next();
  EXPECT_EQ(tips.Current(), Tips()[0]);
  s.setInt(setting::kNextTip, static_cast<int32_t>(Tips().size() + 3));
  EXPECT_EQ(tips.Current(), Tips()[3]);
  s.setInt(setting::kNextTip, -7);
  EXPECT_EQ(tips.Current(), Tips()[0]);
}

}  // namespace
