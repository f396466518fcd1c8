#include "common/ui_services.h"

#include <utility>

namespace {
// The one hook the window installs; empty in the console run and in tests.
std::function<void()> g_pump;
}  // namespace

void PumpMessage() {
  if (g_pump) g_pump();
}

void SetPumpMessageHook(std::function<void()> hook) { g_pump = std::move(hook); }
