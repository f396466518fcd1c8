#pragma once
// consoleMode: set by the command-line switch "c" before anything else runs.
// While it is 1 nothing may need a window: no page switching, no title
// updates, no message boxes that belong to the window. Read by every layer.

#include <cstdint>

extern int32_t consoleMode;
