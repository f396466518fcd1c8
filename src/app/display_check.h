#pragma once
// Whether the window can be shown at all: a window needs a display (an X
// server named by DISPLAY or a Wayland compositor named by WAYLAND_DISPLAY)
// unless QT_QPA_PLATFORM names a platform that draws without one
// (offscreen, minimal, vnc, linuxfb, eglfs, ...). Asked before the window
// toolkit is started, because it ends the process when it finds no display.

#include <functional>
#include <string>

// Reads one environment variable: its value, or null when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;

// "" when a window can be tried; otherwise the message for standard error,
// e.g. "cannot open a window: no display (DISPLAY is not set); use -c for a
// console run". An empty variable counts as not set.
std::string NoDisplayReason(const EnvironmentReader& env);

// The same for the process's own environment.
std::string NoDisplayReason();
