// A window's placement in the settings, and its clamping to the screen.
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/program_settings.h"
#include "support/temp_dir.h"

namespace {

// The inner block ends the first settings object before the second one loads, so the values
// checked at the end can only have come through the file on disk, not from memory. A fresh file
// has to read as no placement stored, which is checked before anything is written.
TEST(WindowPlacementTest, SurvivesTheSettingsFile) {
  TempDir dir;
  {
    ProgramSettings s;
    s.SetFilePath(dir.File("veldra.ini"));
    s.LoadData();
    EXPECT_FALSE(ReadPlacement(s, setting::kMainWindowPlacement).Stored());
    WindowPlacement p;
    p.rect = {40, 50, 700, 480};
    p.maximized = true;
    WritePlacement(s, setting::kMainWindowPlacement, p);
    ASSERT_TRUE(s.SaveData());
  }
  ProgramSettings again;
  again.SetFilePath(dir.File("veldra.ini"));
  again.LoadData();
  const WindowPlacement p = ReadPlacement(again, setting::kMainWindowPlacement);
  EXPECT_TRUE(p.Stored());
  EXPECT_EQ(p.rect, (ScreenRect{40, 50, 700, 480}));
  EXPECT_TRUE(p.maximized);
}

// One bad dimension is enough: the height of 400 is usable, yet the width of -300 makes the whole
// placement count as not stored.
TEST(WindowPlacementTest, ANegativeSizeReadsAsNoneStored) {
  ProgramSettings s;
  s.setInt("mainWnd.width", -300);
  s.setInt("mainWnd.height", 400);
  EXPECT_FALSE(ReadPlacement(s, "mainWnd").Stored());
}

TEST(WindowPlacementTest, ClampedToTheScreen) {
  const ScreenRect screen{0, 0, 1280, 800};
  const ScreenRect second{1280, 0, 1920, 1080};  // a screen to the right of the first
  struct Case {
    const char* what;
    ScreenRect wanted;
    ScreenRect on;
    ScreenRect want;
  };
  // The size is settled first, then the position. An 800 wide window at x 5000 lands on 1280 - 800
  // = 480. A 200x100 request grows to 620x455 and then moves to 660, 345. On the second screen the
  // right edge is 1280 + 1920 = 3200, which leaves x at 2200.
  const Case cases[] = {
      {"inside stays", {100, 50, 800, 600}, screen, {100, 50, 800, 600}},
      {"off to the right", {5000, 50, 800, 600}, screen, {480, 50, 800, 600}},
      {"off to the left and above", {-900, -700, 800, 600}, screen, {0, 0, 800, 600}},
      {"larger than the screen", {10, 10, 5000, 4000}, screen, {0, 0, 1280, 800}},
      {"huge numbers", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, screen, {0, 0, 1280, 800}},
      {"most negative", {INT_MIN, INT_MIN, 700, 500}, screen, {0, 0, 700, 500}},
      {"below the minimum", {100, 100, 200, 100}, screen, {100, 100, 620, 455}},
      {"minimum pushed back in", {1000, 700, 200, 100}, screen, {660, 345, 620, 455}},
      {"none stored: default, centred", {0, 0, 0, 0}, screen, {190, 80, 900, 640}},
      {"none stored on a small screen", {0, 0, 0, 0}, {0, 0, 800, 600}, {0, 0, 800, 600}},
      {"a screen smaller than the minimum", {0, 0, 700, 500}, {0, 0, 600, 400}, {0, 0, 600, 400}},
      {"second screen keeps its place", {1400, 100, 1000, 700}, second, {1400, 100, 1000, 700}},
      {"onto the second screen's edge", {4000, 900, 1000, 700}, second, {2200, 380, 1000, 700}},
  };
  // 620x455 is the smallest size and 900x640 the default, centred at (1280 - 900) / 2 = 190 and
  // (800 - 640) / 2 = 80.
  for (const Case& c : cases)
    EXPECT_EQ(ClampToScreen(c.wanted, c.on, 620, 455, 900, 640), c.want) << c.what;
}

}  // namespace
