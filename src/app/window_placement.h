#pragma once
// WindowPlacement: where a window stands on the screen and how large it is,
// kept in the program settings under the window's name ("mainWnd" for the
// main window) as the integer keys NAME.x, NAME.y, NAME.width, NAME.height
// and NAME.maximized. A width or height of 0 means "never stored": the
// window then opens at its default size.
//
// The settings file can be edited by hand or come from a machine with a
// larger screen, so whatever it holds is clamped to the screen that is there
// before a window uses it (ClampToScreen).

#include <cstdint>
#include <string>

class Settings;

// A rectangle in screen pixels: left, top, width, height.
struct ScreenRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct WindowPlacement {
  ScreenRect rect;         // the window's frame; width or height 0: none stored
  bool maximized = false;
  bool Stored() const { return rect.width > 0 && rect.height > 0; }
};

// Registers the five keys of `name` (all 0) in `settings`. Called by the
// settings object before the settings are loaded.
void RegisterPlacement(Settings& settings, const std::string& name);

// The placement stored under `name`; negative sizes read as "none stored".
WindowPlacement ReadPlacement(const Settings& settings, const std::string& name);
// Stores `placement` under `name` (in memory; the settings are saved later).
void WritePlacement(Settings& settings, const std::string& name, const WindowPlacement& placement);

// `wanted` moved and shrunk so that it lies wholly inside `screen` (the
// available area of the screen the window opens on): never larger than the
// screen, never smaller than `min_width` x `min_height` unless the screen
// itself is smaller, and never beyond any of its edges. A `wanted` with no
// size gets `default_width` x `default_height` (clamped the same way),
// centred on the screen.
ScreenRect ClampToScreen(const ScreenRect& wanted, const ScreenRect& screen, int32_t min_width,
                         int32_t min_height, int32_t default_width, int32_t default_height);
