// The validators of the built-in known-data forms against the pattern
// engine: the first byte picks the form, the rest is the value. Any value
// the validators decide must get the engine's answer, and the engine must
// not stop at a limit on it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "regex/known_data.h"
#include "regex/known_data_matcher.h"
#include "regex/regexp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static RegExp* forms = [] {
    RegExp* re = new RegExp[kKnownDataKinds];
    for (int32_t k = 0; k < kKnownDataKinds; ++k) re[k].CompilePattern(KnownDataPattern(k), 0);
    return re;
  }();
  static MatchState* state = new MatchState;
  const int32_t kind = data[0] % kKnownDataKinds;
  const std::string_view value(reinterpret_cast<const char*>(data) + 1, size - 1);
  const KnownDataVerdict fast = MatchKnownData(kind, value);
  if (fast == KnownDataVerdict::kAskEngine) return 0;
  const SearchStatus st = forms[kind].Search(value, 0, *state, nullptr);
  if (IsLimit(st)) std::abort();
  if ((st == SearchStatus::kMatch) != (fast == KnownDataVerdict::kYes)) std::abort();
  return 0;
}
