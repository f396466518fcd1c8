// veldra with its window: everything happens in RunApplication
// (app/application.h); the window's host makes the window when one is asked
// for.
#include <string>
#include <vector>

#include "app/application.h"
#include "app/engine_runs.h"
#include "gui/qt_window_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  QtWindowHost host(argc > 0 ? argv[0] : "veldra");
  return RunApplication(args, &host, MakeEngineRuns());
}
