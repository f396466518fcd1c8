// Whether a window can be tried, from the environment alone.
#include "app/display_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A platform that is set decides which display variable matters: with wayland, a DISPLAY of :1
// does not help. An empty variable counts as unset. The list "wayland;xcb" gets the general
// message, without the platform's name.
TEST(DisplayCheckTest, TableOfEnvironments) {
  struct Case {
    std::map<std::string, std::string> env;
    bool can;
    const char* names;  // what the message names when it cannot
  };
  const Case cases[] = {
      {{}, false, "DISPLAY is not set"},
      {{{"DISPLAY", ""}}, false, "DISPLAY is not set"},
      {{{"DISPLAY", ":0"}}, true, ""},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true, ""},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, true, ""},
      {{{"QT_QPA_PLATFORM", "minimal"}}, true, ""},
      {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true, ""},
      {{{"QT_QPA_PLATFORM", "xcb"}}, false, "QT_QPA_PLATFORM is xcb and DISPLAY is not set"},
      {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true, ""},
      {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}},
       false,
       "QT_QPA_PLATFORM is wayland and WAYLAND_DISPLAY is not set"},
      {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, false, "DISPLAY is not set"},
      {{{"QT_QPA_PLATFORM", ""}}, false, "DISPLAY is not set"},
  };
  for (const Case& c : cases) {
    // The lookup works like getenv, with null for an unset name, so the test never touches the
    // real environment. The pointer it returns belongs to the case's map, which outlives the call.
    const std::string reason = NoDisplayReason([&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    if (c.can) {
      EXPECT_EQ(reason, "") << shown;
    } else {
      // The whole message is compared, so names must hold the full text between the brackets.
      EXPECT_EQ(reason, std::string("cannot open a window: no display (") + c.names +
                            "); use -c for a console run")
          << shown;
    }
  }
}

}  // namespace
