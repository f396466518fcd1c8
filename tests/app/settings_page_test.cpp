/*
 * Checks that values edited on a settings page survive leaving it, and that the running log
 * follows them. Both tests take a page from a ProgramSettings with ReadSettingsPage, alter that
 * plain copy and hand it back to WriteSettingsPage with the log. The first test then loads the
 * same ini file into a second ProgramSettings, so an unsaved change cannot pass. The second reads
 * the log files themselves. Each run works in its own TempDir.
 */
#include "app/settings_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_settings.h"
#include "common/log.h"
#include "support/temp_dir.h"

namespace {

// Each control: change it on the page, leave the page, and find the change
// in a settings object that reads the file anew.
TEST(SettingsPageTest, EveryControlIsWrittenOnLeavingAndReadBack) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(SettingsPageData&);
    const char* key;
    std::string want;
  };
  // The on/off rows flip whatever a fresh settings object gives, so their wanted text also pins
  // the default: "restore" expects "0" because RestoreConn starts on, "views" expects "1" because
  // ShowViews starts off.
  const std::vector<Case> cases = {
      {"restore", [](SettingsPageData& d) { d.restoreConn = !d.restoreConn; }, "RestoreConn", "0"},
      {"ask", [](SettingsPageData& d) { d.askConnect = !d.askConnect; }, "AskConnect", "0"},
      {"load last", [](SettingsPageData& d) { d.loadLastFile = !d.loadLastFile; }, "LoadLastFile", "0"},
      {"verify", [](SettingsPageData& d) { d.isVerify = !d.isVerify; }, "isVerify", "0"},
      {"open report", [](SettingsPageData& d) { d.openReport = !d.openReport; }, "OpenReport", "1"},
      {"backup", [](SettingsPageData& d) { d.backup = !d.backup; }, "Backup", "0"},
      {"views", [](SettingsPageData& d) { d.showViews = !d.showViews; }, "ShowViews", "1"},
      {"null", [](SettingsPageData& d) { d.nullIsNull = !d.nullIsNull; }, "NullIsNull", "1"},
      // Not validated: a text without "%s" is kept as typed.
      {"date conversion", [](SettingsPageData& d) { d.dateConversion = "date(x)"; }, "DateConversion",
       "date(x)"},
      {"log level", [](SettingsPageData& d) { d.logLevel = 1; }, "LogLevel", "1"},
      {"jobs", [](SettingsPageData& d) { d.jobs = 3; }, "Jobs", "3"},
      // The workers are brought into the range the runs take.
      {"too many jobs", [](SettingsPageData& d) { d.jobs = 500; }, "Jobs", "64"},
      {"no jobs", [](SettingsPageData& d) { d.jobs = 0; }, "Jobs", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ProgramSettings settings;
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    // Set before the page is read, so that the page carries a log path inside the temporary
    // directory.
    settings.setStr(setting::kLogFilePath, dir.File("veldra.log"));
    CLog log;
    SettingsPageData page = ReadSettingsPage(settings);
    c.change(page);
    ASSERT_TRUE(WriteSettingsPage(settings, page, log, "/usr/bin/veldra"));
    ProgramSettings again;
    again.SetFilePath(dir.File("veldra.ini"));
    ASSERT_TRUE(again.LoadData());
    EXPECT_EQ(again.getStr(c.key), c.want);
    // The page reads back what it wrote.
    const SettingsPageData back = ReadSettingsPage(again);
    EXPECT_EQ(back.dateConversion, page.dateConversion);
    EXPECT_EQ(back.logLevel, page.logLevel);
    EXPECT_EQ(back.isVerify, page.isVerify);
    // Compared with the stored text, not with page.jobs: for "too many jobs" the page still holds
    // 500 while the file and the page read back hold 64.
    EXPECT_EQ(back.jobs, std::stoi(again.getStr(setting::kJobs)));
  }
}

TEST(SettingsPageTest, TheLogFollowsANewFileAndLevel) {
  TempDir dir;
  ProgramSettings settings;
  settings.SetFilePath(dir.File("veldra.ini"));
  settings.LoadData();
  settings.setStr(setting::kLogFilePath, dir.File("first.log"));
  CLog log;
  // The log must already be running on first.log, otherwise there would be no earlier file for the
  // move to leave behind.
  log.Begin(8, nullptr, &settings, "/usr/bin/veldra");
  log.Bug("before the move");

  SettingsPageData page = ReadSettingsPage(settings);
  // The test does not create the directory "moved", so the checks on second.log also need it to be
  // made along the way.
  page.logFilePath = dir.File("moved/second.log");
  page.logLevel = 1;
  ASSERT_TRUE(WriteSettingsPage(settings, page, log, "/usr/bin/veldra"));
  log.Bug("after the move");

  EXPECT_EQ(log.FilePath(), dir.File("moved/second.log"));
  EXPECT_EQ(log.Level(), 1);
  const std::string first = ReadFile(dir.File("first.log"));
  const std::string second = ReadFile(dir.File("moved/second.log"));
  EXPECT_NE(first.find("before the move"), std::string::npos) << first;
  // Shows that the old file is no longer written to, rather than both files receiving the entry.
  EXPECT_EQ(first.find("after the move"), std::string::npos) << first;
  EXPECT_NE(second.find("after the move"), std::string::npos) << second;

  // Leaving the page unchanged does not begin the log again (no second
  // start entry in the new file).
  ASSERT_TRUE(WriteSettingsPage(settings, ReadSettingsPage(settings), log, "/usr/bin/veldra"));
  const std::string again = ReadFile(dir.File("moved/second.log"));
  // Comparing the whole text catches any added entry, whatever its wording, since nothing is
  // logged by the test in between.
  EXPECT_EQ(again, second);
}

}  // namespace
