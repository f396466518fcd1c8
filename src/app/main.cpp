// veldra: the program. Everything happens in RunApplication (app/application.h).
#include <string>
#include <vector>

#include "app/application.h"
#include "app/engine_runs.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunApplication(args, nullptr, MakeEngineRuns());
}
