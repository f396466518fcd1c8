/*
 * Turns SIGINT and SIGTERM into flags for running loops to poll.
 */
#include "common/stop_request.h"

#include <signal.h>

std::atomic<int32_t> stopRequested{0};
std::atomic<int32_t> stopSignal{0};

namespace {

void OnStopSignal(int signo) {
  // Stored first, so a thread that sees this handler's stopRequested also finds the signal.
  stopSignal = signo;
  stopRequested = 1;
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}
