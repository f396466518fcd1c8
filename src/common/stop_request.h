#pragma once
// stopRequested: set to 1 by the Stop Execution command and cleared whenever
// the main window switches its running state. The runs read it before each
// table, row and rule and end early when it is set; a cleaning run's
// execution reads it before each statement and rolls back when it is set.
// The only way a command reaches a running loop (the window processes its
// messages through PumpMessage). Atomic: a run's worker threads read it
// while another thread (or a signal handler on any thread) sets it.
//
// A console run also sets it on SIGINT and SIGTERM (InstallStopSignals):
// the handler sets stopRequested and stopSignal and nothing else, which is
// all a signal handler may safely do; the loops do the rest.

#include <atomic>
#include <cstdint>

// Lock-free, so that the signal handler may set it.
static_assert(std::atomic<int32_t>::is_always_lock_free);

extern std::atomic<int32_t> stopRequested;
// The signal that set stopRequested (SIGINT, SIGTERM), or 0.
extern std::atomic<int32_t> stopSignal;

// Installs the handlers of SIGINT and SIGTERM described above (system calls
// they interrupt are restarted). For the console run only: the window keeps
// the default behaviour.
void InstallStopSignals();
