#include "app/display_check.h"

#include <cstdlib>
#include <string_view>

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// Qt's platform plugins that draw without a display server.
bool NeedsNoDisplay(std::string_view platform) {
  // "offscreen:fontengine=..." and similar carry options after a colon.
  platform = platform.substr(0, platform.find(':'));
  for (std::string_view p : {"offscreen", "minimal", "minimalegl", "vnc", "linuxfb", "eglfs",
                             "vkkhrdisplay"})
    if (platform == p) return true;
  return false;
}

constexpr char kHint[] = "; use -c for a console run";

}  // namespace

std::string NoDisplayReason(const EnvironmentReader& env) {
  const char* platform = env("QT_QPA_PLATFORM");
  const bool x11 = Set(env("DISPLAY"));
  const bool wayland = Set(env("WAYLAND_DISPLAY"));
  if (Set(platform)) {
    const std::string_view p(platform);
    // A list of platforms ("wayland;xcb"): Qt tries them in turn, each
    // needing its display.
    const bool list = p.find(';') != std::string_view::npos;
    if (!list) {
      if (NeedsNoDisplay(p)) return std::string();
      if (p.rfind("xcb", 0) == 0 && !x11)
        return std::string("cannot open a window: no display (QT_QPA_PLATFORM is xcb and DISPLAY "
                           "is not set)") + kHint;
      if (p.rfind("wayland", 0) == 0 && !wayland)
        return std::string("cannot open a window: no display (QT_QPA_PLATFORM is wayland and "
                           "WAYLAND_DISPLAY is not set)") + kHint;
      // A platform of its own: Qt decides, and says when it cannot.
      if (p.rfind("xcb", 0) != 0 && p.rfind("wayland", 0) != 0) return std::string();
    }
  }
  if (x11 || wayland) return std::string();
  return std::string("cannot open a window: no display (DISPLAY is not set)") + kHint;
}

std::string NoDisplayReason() {
  return NoDisplayReason([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}
