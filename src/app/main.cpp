// veldra: the program's entry point. Start-up is still a stub: it starts the
// log and reports its version.
#include <cstdio>
#include <cstring>

#include "common/log.h"

int main(int argc, char** argv) {
  theLog.InstallCrashHandlers();
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("veldra %s\n", CLog::Version().c_str());
    return 0;
  }
  std::printf("QOR Data Veldra %s\n", CLog::Version().c_str());
  return 0;
}
