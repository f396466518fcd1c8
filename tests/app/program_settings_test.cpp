#include "app/program_settings.h"

#include <gtest/gtest.h>

#include "common/sysreg.h"
#include "support/temp_dir.h"

namespace {

TEST(ProgramSettingsTest, EveryKeyRegisteredOnceWithItsDefault) {
  ProgramSettings s;
  const std::vector<std::string> keys = s.Keys();
  const std::pair<const char*, const char*> want[] = {
      {"Profile0", ""}, {"Profile7", ""}, {"P_W1", "60"}, {"P_W2", "250"}, {"P_W3", "80"},
      {"P_W4", "45"}, {"LOG_W1", "250"}, {"LOG_W2", "70"}, {"LOG_W3", "100"}, {"LOG_W4", "80"},
      {"EXE_W1", "560"}, {"OpenReport", "0"}, {"isVerify", "1"}, {"isConnected", "0"},
      {"RestoreConn", "1"}, {"AskConnect", "1"}, {"UseConnect", "1"}, {"LastFile", ""},
      {"LoadLastFile", "1"}, {"Backup", "1"}, {"ShowViews", "0"}, {"NullIsNull", "0"},
      {"DateConversion", ""}, {"ShowTips", "1"}, {"NextTip", "0"}, {"AllOrNothing", "0"},
      {"LastConnType", "0"}, {"LastConnMode", "1"}, {"LastConnString", ""}, {"LastConnOwner", ""},
      {"LogLevel", "0"}, {"LogFilePath", ""}, {"ConsoleSQL", ""},
      {"DateHistory0", ""}, {"DateHistory8", ""},
      {"mainWnd.x", "0"}, {"mainWnd.y", "0"}, {"mainWnd.width", "0"}, {"mainWnd.height", "0"},
      {"mainWnd.maximized", "0"},
      {"ShowAndExecDlg.x", "0"}, {"ShowAndExecDlg.width", "0"}, {"ShowAndExecDlg.maximized", "0"},
      {"RuleEditor.x", "0"}, {"RuleEditor.width", "0"}, {"RuleEditor.maximized", "0"},
      {"RuleEditorClean.y", "0"}, {"RuleEditorClean.height", "0"},
  };
  for (const auto& [key, def] : want) {
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 1) << key;
    EXPECT_EQ(s.Default(key), def) << key;
  }
  // Jobs defaults to the number of cores, at most 8.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "Jobs"), 1);
  EXPECT_EQ(s.Default("Jobs"), std::to_string(setting::DefaultJobs()));
  EXPECT_GE(setting::DefaultJobs(), 1);
  EXPECT_LE(setting::DefaultJobs(), 8);
  // The shared three, the eight recent files, the 29 others, the nine
  // stored date conversions (the box's fixed entry is not stored) and the
  // placements of the main window, the statement review and the two rule
  // editors (five keys each).
  EXPECT_EQ(keys.size(), 3u + 8u + 29u + 9u + 4u * 5u);
  // The recent files come first among the program's own keys, in order.
  auto pos = [&keys](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  EXPECT_LT(pos("Profile0"), pos("Profile1"));
  EXPECT_LT(pos("Profile7"), pos("P_W1"));
  EXPECT_LT(pos("P_W1"), pos("DateConversion"));
}

TEST(ProgramSettingsTest, FirstStartUsesTheDefaults) {
  TempDir dir;
  ProgramSettings s;
  s.SetFilePath(dir.File("veldra.ini"));
  s.LoadData();
  EXPECT_EQ(s.getInt(setting::kIsVerify), 1);
  EXPECT_EQ(s.getInt(setting::kLoadLastFile), 1);
  EXPECT_EQ(s.getInt(setting::kRestoreConn), 1);
  EXPECT_EQ(s.getInt(setting::kAskConnect), 1);
  EXPECT_EQ(s.getInt(setting::kBackup), 1);
  EXPECT_EQ(s.getInt(setting::kRuleListWidth1), 60);
  EXPECT_EQ(s.getInt(setting::kRuleListWidth2), 250);
  EXPECT_EQ(s.getInt(setting::kRuleListWidth3), 80);
  EXPECT_EQ(s.getInt(setting::kRuleListWidth4), 45);

  // Stored values come back; what the file lacks keeps its default.
  s.setInt(setting::kBackup, 0);
  s.setStr(setting::ProfileKey(3), "/p/x.vdp");
  ASSERT_TRUE(s.SaveData());
  ProgramSettings again;
  again.SetFilePath(dir.File("veldra.ini"));
  again.LoadData();
  EXPECT_EQ(again.getInt(setting::kBackup), 0);
  EXPECT_EQ(again.getStr("Profile3"), "/p/x.vdp");
  EXPECT_EQ(again.getInt(setting::kExecWidth1), 560);
}

}  // namespace
