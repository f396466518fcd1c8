// Fuzz target for the pattern compiler and matcher, with lowered bounds so
// that every input ends quickly. Input: one flags byte, then the pattern, a
// NUL byte, the subject, and optionally a second NUL and a template.
// Each input is compiled and searched (from 0 and from a start taken from the
// flags byte), checked against the outcome's invariants, and run through the
// one-call test with the template.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "regex/pattern_cache.h"
#include "regex/regexp.h"

namespace {

RegExpLimits Lowered() {
  RegExpLimits l;
  l.max_nesting = 40;
  l.max_nodes = 4000;
  l.max_group = 200;
  l.step_budget = 20000;
  l.steps_per_byte = 4;
  l.max_recursion = 30;
  l.max_depth = 600;
  l.max_stack_bytes = 1 << 20;
  l.max_template_bytes = 1 << 16;
  return l;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckOutcome(const MatchOutcome& m, const RegExp& re, size_t length) {
  if (!m.Matched()) return;
  const auto& v = m.Values();
  Check(v[0] == 1 && v[1] == re.HighestGroup());
  Check(v.size() == 2 * (static_cast<size_t>(v[1]) + 2));
  for (int32_t n = 0; n <= v[1]; ++n) {
    const int32_t a = m.Start(n), b = m.End(n);
    Check((a == -1) == (b == -1));
    if (a >= 0) Check(a <= b && static_cast<size_t>(b) <= length);
  }
  Check(m.TookPart(0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t flags = data[0] & 63;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = rest.find('\0');
  const std::string_view pattern = rest.substr(0, nul);
  std::string_view subject, text;
  if (nul != std::string_view::npos) {
    subject = rest.substr(nul + 1);
    const size_t nul2 = subject.find('\0');
    if (nul2 != std::string_view::npos) {
      text = subject.substr(nul2 + 1);
      subject = subject.substr(0, nul2);
    }
  }

  RegExp re;
  re.SetLimits(Lowered());
  re.CompilePattern(pattern, flags);
  MatchState state;
  MatchOutcome m;
  SearchStatus st = re.Search(subject, 0, state, &m);
  Check((st == SearchStatus::kMatch) == m.Matched());
  CheckOutcome(m, re, subject.size());
  st = re.Search(subject, data[0] >> 6, state, &m);
  CheckOutcome(m, re, subject.size());

  static PatternCache* cache = new PatternCache(Lowered(), 8);
  std::string t(text);
  SearchStatus cst;
  const int32_t r = cache->Matches(subject, pattern, nul != std::string_view::npos ? &t : nullptr, &cst);
  Check(r == 0 || r == 1);
  Check(static_cast<int64_t>(t.size()) <= std::max<int64_t>(Lowered().max_template_bytes, text.size()));
  if (flags == 0 && !IsLimit(cst) && !IsLimit(st)) {
    // The cache and a fresh compile agree.
    MatchOutcome fresh;
    RegExp again;
    again.SetLimits(Lowered());
    again.CompilePattern(pattern, 0);
    SearchStatus fst = again.Search(subject, 0, state, &fresh);
    if (!IsLimit(fst)) Check(fresh.Matched() == (r == 1));
  }
  return 0;
}
