#include "app/window_placement.h"

#include <algorithm>
#include <cstdint>

#include "common/settings.h"

namespace {

std::string Key(const std::string& name, const char* part) { return name + "." + part; }

constexpr const char* kParts[] = {"x", "y", "width", "height", "maximized"};

// 64-bit arithmetic: the stored numbers may be anything a 32-bit integer
// holds, and their sums must not overflow.
int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

void RegisterPlacement(Settings& settings, const std::string& name) {
  for (const char* part : kParts) settings.Add(Key(name, part), Settings::kInteger, 0, "0");
}

WindowPlacement ReadPlacement(const Settings& settings, const std::string& name) {
  WindowPlacement p;
  p.rect.x = settings.getInt(Key(name, "x"));
  p.rect.y = settings.getInt(Key(name, "y"));
  p.rect.width = std::max<int32_t>(0, settings.getInt(Key(name, "width")));
  p.rect.height = std::max<int32_t>(0, settings.getInt(Key(name, "height")));
  p.maximized = settings.getInt(Key(name, "maximized")) != 0;
  return p;
}

void WritePlacement(Settings& settings, const std::string& name, const WindowPlacement& p) {
  settings.setInt(Key(name, "x"), p.rect.x);
  settings.setInt(Key(name, "y"), p.rect.y);
  settings.setInt(Key(name, "width"), p.rect.width);
  settings.setInt(Key(name, "height"), p.rect.height);
  settings.setInt(Key(name, "maximized"), p.maximized ? 1 : 0);
}

ScreenRect ClampToScreen(const ScreenRect& wanted, const ScreenRect& screen, int32_t min_width,
                         int32_t min_height, int32_t default_width, int32_t default_height) {
  const int64_t sw = std::max<int32_t>(screen.width, 1);
  const int64_t sh = std::max<int32_t>(screen.height, 1);
  const bool stored = wanted.width > 0 && wanted.height > 0;
  int64_t w = stored ? wanted.width : default_width;
  int64_t h = stored ? wanted.height : default_height;
  // The minimum first, then the screen: a screen smaller than the minimum wins.
  w = std::min<int64_t>(std::max<int64_t>(w, min_width), sw);
  h = std::min<int64_t>(std::max<int64_t>(h, min_height), sh);
  int64_t x = stored ? wanted.x : screen.x + (sw - w) / 2;
  int64_t y = stored ? wanted.y : screen.y + (sh - h) / 2;
  x = Clamp(x, screen.x, screen.x + sw - w);
  y = Clamp(y, screen.y, screen.y + sh - h);
  return ScreenRect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                    static_cast<int32_t>(h)};
}
