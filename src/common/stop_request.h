#pragma once
// stopRequested: set to 1 by the Stop Execution command and cleared whenever
// the main window switches its running state. The runs read it before each
// table, row and rule and end early when it is set. The only way a command
// reaches a running loop (there is one thread; the window processes its
// messages through PumpMessage).

#include <cstdint>

extern volatile int32_t stopRequested;
