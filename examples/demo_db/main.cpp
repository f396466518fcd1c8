// veldra-demo-db: writes the demo database (or the benchmark table) as a new
// SQLite file. Deterministic: the same seed and sizes give the same data.
//
//   veldra-demo-db [options] FILE            the demo database
//   veldra-demo-db --bench ROWS [options] FILE   the benchmark table
//
// Options: --force (replace an existing FILE), --seed N (default 7),
// --customers N, --orders N, --signups N (demo sizes), --quiet (no table of
// planted faults).

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_table.h"
#include "demo_data.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: veldra-demo-db [--force] [--seed N] [--quiet] [--customers N] "
               "[--orders N] [--signups N] FILE\n"
               "       veldra-demo-db --bench ROWS [--force] [--seed N] [--quiet] FILE\n");
}

// A whole positive number, or -1.
long long Number(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 0) return -1;
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool force = false, quiet = false;
  long long seed = 7, bench = -1;
  DemoSizes sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](long long& out) {
      if (i + 1 >= argc || (out = Number(argv[i + 1])) < 0) return false;
      ++i;
      return true;
    };
    long long n = 0;
    if (a == "--force") {
      force = true;
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--seed") {
      if (!value(seed)) return Usage(), 2;
    } else if (a == "--bench") {
      if (!value(bench)) return Usage(), 2;
    } else if (a == "--customers" || a == "--orders" || a == "--signups") {
      if (!value(n) || n > 100000000 || (a == "--customers" && n < 1)) return Usage(), 2;
      (a == "--customers" ? sizes.customers
       : a == "--orders"  ? sizes.orders
                          : sizes.signups) = static_cast<int>(n);
    } else if (!a.empty() && a[0] != '-' && path.empty()) {
      path = a;
    } else {
      return Usage(), 2;
    }
  }
  if (path.empty()) return Usage(), 2;

  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!force) {
      std::fprintf(stderr, "veldra-demo-db: %s exists (use --force to replace it)\n", path.c_str());
      return 1;
    }
    if (!S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "veldra-demo-db: %s is not a file\n", path.c_str());
      return 1;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  FaultTally tally;
  std::string error;
  const bool ok = bench >= 0
                      ? WriteBenchDatabase(path, static_cast<uint64_t>(seed), bench, tally, error)
                      : WriteDemoDatabase(path, static_cast<uint64_t>(seed), sizes, tally, error);
  if (!ok) {
    std::fprintf(stderr, "veldra-demo-db: %s\n", error.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!quiet) {
    std::printf("Planted wrong values (count, table.column: kind):\n");
    tally.Print(stdout);
  }
  std::printf("Wrote %s in %.2f s\n", path.c_str(), seconds);
  return 0;
}
