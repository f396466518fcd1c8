// The value library's cost at the first "In value library" rule of a run, and
// per row after it.
//
//   LibraryOpen          VLibrary::Open: the connection and the check of the
//                        whole file, then Close
//   OpenAndLoadNames     Open, the first-name list read, put into an
//                        IndexedList and its hash set built by the first
//                        test: what the first row of a first-name rule costs
//   ReadNames            the first-name list read from an open file
//   IndexNames           the list put into an IndexedList (copied) and its
//                        hash table built
//   NameLookup           one membership test of the loaded list (exact and
//                        with case folded), as every later row pays it
//
// The library is the one beside the program (the build's bin/lib_vld.db),
// or the file VELDRA_BENCH_LIBRARY names: run it once with a library built
// from older sources to compare. Each benchmark reports the list's size.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/list_index.h"
#include "library/file_source.h"
#include "library/library_file.h"
#include "library/vlibrary.h"
#include "project/enums.h"

namespace {

std::string LibraryPath() {
  const char* path = std::getenv("VELDRA_BENCH_LIBRARY");
  return path && *path ? path : FindLibraryFile(ExecutableDir());
}

void LoadNames(VLibrary& library, IndexedList& list) {
  std::vector<std::string> values;
  library.LoadList(LibraryListTable(kLibFirstName), LibraryListColumn(kLibFirstName), "", values);
  list.Assign(std::move(values));
}

void LibraryOpen(benchmark::State& state) {
  const std::string path = LibraryPath();
  for (auto _ : state) {
    VLibrary library;
    if (library.Open(path, nullptr, nullptr) != 0) {
      state.SkipWithError(("cannot open " + path).c_str());
      return;
    }
    library.Close();
  }
}

void OpenAndLoadNames(benchmark::State& state) {
  const std::string path = LibraryPath();
  size_t size = 0;
  for (auto _ : state) {
    VLibrary library;
    if (library.Open(path, nullptr, nullptr) != 0) {
      state.SkipWithError(("cannot open " + path).c_str());
      return;
    }
    IndexedList list;
    LoadNames(library, list);
    benchmark::DoNotOptimize(list.Contains("Donald", false));
    size = list.Values().size();
  }
  state.counters["names"] = static_cast<double>(size);
}

void ReadNames(benchmark::State& state) {
  FileSource source;
  if (source.Open(LibraryPath(), 1) != 1) {
    state.SkipWithError("cannot open the library");
    return;
  }
  std::vector<std::string> values;
  for (auto _ : state) {
    source.LoadDistinct(LibraryListTable(kLibFirstName), LibraryListColumn(kLibFirstName), "", values);
  }
  state.counters["names"] = static_cast<double>(values.size());
}

void IndexNames(benchmark::State& state) {
  VLibrary library;
  if (library.Open(LibraryPath(), nullptr, nullptr) != 0) {
    state.SkipWithError("cannot open the library");
    return;
  }
  std::vector<std::string> values;
  library.LoadList(LibraryListTable(kLibFirstName), LibraryListColumn(kLibFirstName), "", values);
  for (auto _ : state) {
    IndexedList list;
    list.Assign(values);
    benchmark::DoNotOptimize(list.Contains("Donald", false));
  }
  state.counters["names"] = static_cast<double>(values.size());
}

void NameLookup(benchmark::State& state) {
  VLibrary library;
  if (library.Open(LibraryPath(), nullptr, nullptr) != 0) {
    state.SkipWithError("cannot open the library");
    return;
  }
  IndexedList list;
  LoadNames(library, list);
  const bool ignore_case = state.range(0) != 0;
  // Present and absent names, so both outcomes are paid for.
  const char* const probes[] = {"Donald", "Jürgen", "Rbert", "Mary", "Sraah", "Zoey", "X.", "Anne-Marie"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.Contains(probes[i], ignore_case));
    i = (i + 1) % std::size(probes);
  }
  state.counters["names"] = static_cast<double>(list.Values().size());
}

}  // namespace

BENCHMARK(LibraryOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndLoadNames)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadNames)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexNames)->Unit(benchmark::kMillisecond);
BENCHMARK(NameLookup)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
