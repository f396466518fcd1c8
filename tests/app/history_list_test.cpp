/*
 * Checks a bounded list of recently used texts that keeps one fixed entry in front. SetActiveOrAdd
 * makes a text current and moves it to the top of the history, Store and Load carry the entries
 * through the program settings, and the settings page uses the same history for date conversions.
 * The tests go from the list alone to a saved and reloaded file and then to the page.
 */
#include "app/history_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_settings.h"
#include "app/settings_page.h"
#include "common/log.h"
#include "support/temp_dir.h"

namespace {

constexpr char kFixed[] = "to_date('%s','YYYY-MM-DD HH24:MI:SS')";

TEST(HistoryListTest, OrderDuplicatesBoundAndTheFixedEntry) {
  struct Case {
    const char* name;
    size_t bound;
    std::vector<std::string> used;  // SetActiveOrAdd, in order
    std::vector<std::string> want;  // Entries() afterwards
    std::string current;
  };
  // The bound counts the fixed entry, so a bound of 3 leaves room for two used texts. The current
  // text is kept apart from the entries: it can be empty, or "b" when the bound leaves no room for
  // it.
  const std::vector<Case> cases = {
      {"nothing used", 10, {}, {kFixed}, ""},
      {"newest first", 10, {"a", "b", "c"}, {kFixed, "c", "b", "a"}, "c"},
      {"a used text moves up, once", 10, {"a", "b", "a"}, {kFixed, "a", "b"}, "a"},
      {"the fixed entry stays first", 10, {"a", kFixed}, {kFixed, "a"}, kFixed},
      {"an empty text is no entry", 10, {"a", ""}, {kFixed, "a"}, ""},
      {"exact comparison", 10, {"A", "a"}, {kFixed, "a", "A"}, "a"},
      {"no %s is kept as typed", 10, {"date(x)"}, {kFixed, "date(x)"}, "date(x)"},
      {"the oldest falls off", 3, {"a", "b", "c"}, {kFixed, "c", "b"}, "c"},
      {"bound one keeps the fixed entry only", 1, {"a", "b"}, {kFixed}, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryList h(kFixed, c.bound);
    for (const std::string& t : c.used) h.SetActiveOrAdd(t);
    EXPECT_EQ(h.Entries(), c.want);
    EXPECT_EQ(h.Current(), c.current);
  }
}

TEST(HistoryListTest, TwelveTextsKeepTheNewestNineBelowTheFixedEntry) {
  HistoryList h(kFixed, setting::kDateHistoryBound);
  // Uses t0 to t11. With ten entries in all, nine texts remain, from t11 at index 1 down to t3 at
  // index 9, and t0 to t2 fall off.
  for (int i = 0; i < 12; ++i) h.SetActiveOrAdd("t" + std::to_string(i));
  ASSERT_EQ(h.Entries().size(), 10u);
  EXPECT_EQ(h.Entries()[0], kFixed);
  EXPECT_EQ(h.Entries()[1], "t11");
  EXPECT_EQ(h.Entries()[9], "t3");
}

TEST(HistoryListTest, SurvivesASettingsRoundTrip) {
  TempDir dir;
  {
    ProgramSettings s;
    s.SetFilePath(dir.File("veldra.ini"));
    s.LoadData();
    HistoryList h(kFixed, setting::kDateHistoryBound);
    // The tab, equals sign and semicolon could be taken for syntax in a settings file and must
    // come back unchanged. The second "a" moves up, so the stored order is a, then d=e;f, then the
    // text with the tab.
    for (const char* t : {"a", "b\tc", "d=e;f", "a"}) h.SetActiveOrAdd(t);
    h.Store(s, setting::kDateHistory);
    ASSERT_TRUE(s.SaveData());
  }
  ProgramSettings again;
  again.SetFilePath(dir.File("veldra.ini"));
  ASSERT_TRUE(again.LoadData());
  HistoryList h(kFixed, setting::kDateHistoryBound);
  h.Load(again, setting::kDateHistory);
  EXPECT_EQ(h.Entries(), (std::vector<std::string>{kFixed, "a", "d=e;f", "b\tc"}));

  // A damaged store (duplicates, gaps, the fixed entry) still loads a clean list.
  again.setStr("DateHistory0", "x");
  again.setStr("DateHistory1", "");
  again.setStr("DateHistory2", "x");
  again.setStr("DateHistory3", kFixed);
  again.setStr("DateHistory4", "y");
  // Load replaces what the list held before. The empty slot 1 is skipped and does not end the
  // reading, the second x and the stored fixed entry are dropped, and y in slot 4 is still found.
  h.Load(again, setting::kDateHistory);
  EXPECT_EQ(h.Entries(), (std::vector<std::string>{kFixed, "x", "y"}));
}

// Through the settings page: a text typed and the page left is the current
// conversion and heads the history the next time, also after a restart.
TEST(HistoryListTest, ThePageKeepsTheConversionsUsedAcrossARestart) {
  TempDir dir;
  CLog log;
  {
    ProgramSettings s;
    s.SetFilePath(dir.File("veldra.ini"));
    s.LoadData();
    s.setStr(setting::kLogFilePath, dir.File("veldra.log"));
    SettingsPageData page = ReadSettingsPage(s);
    EXPECT_EQ(page.dateConversionList, std::vector<std::string>{kFixed});
    for (const char* t : {"first(%s)", "second without"}) {
      // The page is read afresh for each text, as when it is opened again, so the second write
      // starts from the history the first one left.
      page = ReadSettingsPage(s);
      page.dateConversion = t;
      ASSERT_TRUE(WriteSettingsPage(s, page, log, "/usr/bin/veldra"));
    }
  }
  ProgramSettings again;
  again.SetFilePath(dir.File("veldra.ini"));
  ASSERT_TRUE(again.LoadData());
  const SettingsPageData page = ReadSettingsPage(again);
  EXPECT_EQ(page.dateConversion, "second without");
  EXPECT_EQ(page.dateConversionList,
            (std::vector<std::string>{kFixed, "second without", "first(%s)"}));
}

}  // namespace
