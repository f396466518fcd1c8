// Matches per second of the built-in patterns on 1,000,000 realistic
// values each, for:
//   Veldra/MatchesPattern  the one-call test through a PatternCache (its
//                          lookup included): a rule decided outside a plan
//   Veldra/Planned         a CompiledPattern through the cache's scratch
//                          space: a planned "Match regular expression" rule
//   Veldra/RegExp          a compiled RegExp with a reused MatchState
//   Veldra/Validator       MatchKnownData, the hand-written validators that
//                          decide "Is well known data"
//   Pcre2                  PCRE2's interpreter (no JIT), match data reused
//   StdRegex               std::regex, ECMAScript, std::regex_search
// Every engine must count the same matches; the table at the end gives the
// ratios. Target: MatchesPattern at least 1/1.5 of PCRE2 and above
// std::regex on every pattern; the validator faster than the engine.
//
// Each benchmark is one pass over the values, repeated (5 times unless
// --benchmark_repetitions says otherwise) with the repetitions of all
// engines randomly interleaved, so that a busy machine slows every engine
// alike; the table takes each engine's best repetition.
//
//   build/bin/regex_bench [--values=N] [google benchmark flags]

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "regex/known_data.h"
#include "regex/known_data_matcher.h"
#include "regex/pattern_cache.h"
#include "regex/regexp.h"
#include "values.h"

namespace {

// Indexed by kind, so the order must follow the kinds that KnownDataPattern and MakeValues take.
// Each name also becomes part of the benchmark names and of the keys in g_matches, so two kinds
// sharing a name would overwrite each other's results.
const char* const kNames[kKnownDataKinds] = {"URL",       "e-mail", "IP address", "Phone 3+7", "Intl Phone",
                                             "ZIP (USA)", "ZIP (Canada)", "e-mail now", "URL now"};

// std::regex has no conditional group: the IP pattern's (?(?=X)\.) is
// written as (?:(?=X)\.|(?!X)), which means the same.
std::string EcmaPattern(int32_t kind) {
  if (kind == 2)
    return R"(^(?:(?:25[0-5]|2[0-4][0-9]|[01][0-9][0-9]|[0-9]?[0-9])(?:(?=\.?[0-9])\.|(?!\.?[0-9]))){4}$)";
  return KnownDataPattern(kind);
}

// Must be final before the first call of Values: the lists are kept at the size they were made
// with, while Finish computes the rates from this number.
size_t g_count = 1000000;
std::vector<std::string> g_values[kKnownDataKinds];
std::map<std::string, int64_t> g_matches;  // per benchmark: matches in one pass

const std::vector<std::string>& Values(int32_t kind) {
  // Made on first use and kept, so the engines and repetitions of a kind read the same strings.
  // The benchmarks fetch the list before their timed loop, which keeps its generation out of the
  // measured time.
  if (g_values[kind].empty()) g_values[kind] = MakeValues(kind, g_count);
  return g_values[kind];
}

void Finish(benchmark::State& state, int64_t matches, const char* engine, int32_t kind) {
  // The library turns this total into the items_per_second counter that Collector reads. Without
  // it the benchmark would have no rate in the final table.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_count));
  state.counters["matched"] = static_cast<double>(matches);
  // The key has to equal the one main builds, such as "Pcre2/URL". A later repetition overwrites
  // the count with its own.
  g_matches[std::string(engine) + "/" + kNames[kind]] = matches;
}

void BM_VeldraMatchesPattern(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  const auto& values = Values(kind);
  const char* pattern = KnownDataPattern(kind);
  PatternCache cache;
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& v : values) matches += cache.Matches(v, pattern, nullptr);
  }
  Finish(state, matches, "Veldra/MatchesPattern", kind);
}

void BM_VeldraPlanned(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  const auto& values = Values(kind);
  PatternCache cache;
  CompiledPattern compiled;
  compiled.Compile(KnownDataPattern(kind), RegExpLimits());
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& v : values) matches += cache.Matches(v, compiled, nullptr);
  }
  Finish(state, matches, "Veldra/Planned", kind);
}

void BM_VeldraValidator(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  const auto& values = Values(kind);
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& v : values) matches += MatchKnownData(kind, v) == KnownDataVerdict::kYes;
  }
  Finish(state, matches, "Veldra/Validator", kind);
}

void BM_VeldraRegExp(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  const auto& values = Values(kind);
  RegExp re;
  // Compiled before the timed loop, so the rate covers searching alone, unlike
  // BM_VeldraMatchesPattern, which hands over the pattern text on each call.
  re.CompilePattern(KnownDataPattern(kind), 0);
  MatchState scratch;
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& v : values) matches += re.Search(v, 0, scratch, nullptr) == SearchStatus::kMatch;
  }
  Finish(state, matches, "Veldra/RegExp", kind);
}

void BM_Pcre2(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  const auto& values = Values(kind);
  int error = 0;
  PCRE2_SIZE offset = 0;
  const char* p = KnownDataPattern(kind);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
  // Returning here skips Finish, so this engine has neither a rate nor a count for the pattern,
  // and main leaves it out of the comparison.
  if (code == nullptr) {
    state.SkipWithError("PCRE2 refuses the pattern");
    return;
  }
  // Sized from the compiled pattern's groups and reused for all values, so no match data is
  // allocated per value.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    // pcre2_match returns a negative number for no match and for errors, so both count as
    // unmatched. The length is passed explicitly, which also handles empty values.
    for (const std::string& v : values)
      matches += pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(v.data()), v.size(), 0, 0, data, nullptr) >= 0;
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  Finish(state, matches, "Pcre2", kind);
}

void BM_StdRegex(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  const auto& values = Values(kind);
  // Built once outside the loop because constructing a std::regex is costly; it throws
  // std::regex_error if the ECMAScript grammar rejects the pattern.
  const std::regex re(EcmaPattern(kind), std::regex::ECMAScript);
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& v : values) matches += std::regex_search(v, re);
  }
  Finish(state, matches, "StdRegex", kind);
}

// Collects each run's rate for the table at the end.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // With repetitions the library also reports aggregates such as mean and standard deviation.
      // Those are not runs and must not compete for the best rate.
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      auto it = r.counters.find("items_per_second");
      if (it == r.counters.end()) continue;
      // function_name is the registered name without the argument and iteration suffixes,
      // "Pcre2/URL" for example, which is the key main looks up. A new entry starts at 0, so the
      // first rate always replaces it.
      double& best = rates[r.run_name.function_name];
      best = std::max(best, it->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;  // the best repetition of each
};

void Register() {
  for (int32_t kind = 0; kind < kKnownDataKinds; ++kind) {
    const std::string name = kNames[kind];
    using Fn = void (*)(benchmark::State&);
    const std::pair<const char*, Fn> engines[] = {{"Veldra/MatchesPattern/", BM_VeldraMatchesPattern},
                                                  {"Veldra/Planned/", BM_VeldraPlanned},
                                                  {"Veldra/RegExp/", BM_VeldraRegExp},
                                                  {"Veldra/Validator/", BM_VeldraValidator},
                                                  {"Pcre2/", BM_Pcre2},
                                                  {"StdRegex/", BM_StdRegex}};
    for (const auto& [engine, fn] : engines)
      benchmark::RegisterBenchmark((engine + name).c_str(), fn)->Arg(kind)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  bool repetitions = false, interleaving = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--values=", 9) == 0) {
      g_count = std::strtoul(argv[i] + 9, nullptr, 10);
      continue;
    }
    repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    interleaving = interleaving || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    args.push_back(argv[i]);
  }
  static char kRepetitions[] = "--benchmark_repetitions=5";
  static char kInterleaving[] = "--benchmark_enable_random_interleaving=true";
  if (!repetitions) args.push_back(kRepetitions);
  if (!interleaving) args.push_back(kInterleaving);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  Register();
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\nMillion values per second, best repetition (%zu values per pattern)\n", g_count);
  std::printf("%-13s %10s %10s %10s %10s %10s %10s  %9s %9s %9s  %s\n", "pattern", "Matches", "Planned", "RegExp",
              "Validator", "PCRE2", "std::regex", "vs PCRE2", "vs std", "valid/RE", "matched");
  bool target = true;
  for (int32_t kind = 0; kind < kKnownDataKinds; ++kind) {
    const std::string k = kNames[kind];
    auto rate = [&](const char* engine) {
      auto it = collector.rates.find(std::string(engine) + "/" + k);
      return it == collector.rates.end() ? 0.0 : it->second / 1e6;
    };
    const double ours = rate("Veldra/MatchesPattern"), planned = rate("Veldra/Planned"),
                 direct = rate("Veldra/RegExp"), valid = rate("Veldra/Validator"), pcre = rate("Pcre2"),
                 stdre = rate("StdRegex");
    if (ours == 0.0) continue;
    const int64_t m = g_matches["Veldra/MatchesPattern/" + k];
    bool same = true;
    for (const char* e : {"Veldra/Planned", "Veldra/RegExp", "Veldra/Validator", "Pcre2", "StdRegex"}) {
      auto it = g_matches.find(std::string(e) + "/" + k);
      if (it != g_matches.end() && it->second != m) same = false;
    }
    const bool ok = (pcre == 0.0 || ours * 1.5 >= pcre) && (stdre == 0.0 || ours > stdre) &&
                    (valid == 0.0 || direct == 0.0 || valid > direct);
    target = target && ok && same;
    std::printf("%-13s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f  %8.2fx %8.2fx %8.2fx  %lld%s%s\n", k.c_str(), ours,
                planned, direct, valid, pcre, stdre, pcre > 0 ? ours / pcre : 0.0, stdre > 0 ? ours / stdre : 0.0,
                direct > 0 ? valid / direct : 0.0, static_cast<long long>(m),
                same ? "" : "  ENGINES DISAGREE", ok ? "" : "  BELOW TARGET");
  }
  std::printf("(vs PCRE2 and vs std are MatchesPattern's rate over theirs, target >= 0.67x and > 1x; valid/RE is the\n"
              " validator's rate over the compiled RegExp's, target > 1x)\n");
  std::printf("%s\n", target ? "target met" : "TARGET MISSED");
  benchmark::Shutdown();
  return 0;
}
