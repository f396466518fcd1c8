/*
 * Answers membership tests over a list of texts, by walking up to eight entries and by hashing
 * beyond that. The exact and the case-folded set are built separately, each on the first test that
 * needs it. Changing the list drops both.
 */
#include "engine/list_index.h"

void FoldCase(std::string_view text, std::string& out) {
  out.assign(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
}

bool IndexedList::Contains(std::string_view value, bool ignore_case) {
  // Short lists are walked: building a set would cost more than it saves.
  constexpr size_t kWalkLimit = 8;
  if (values_.size() <= kWalkLimit) {
    for (const std::string& v : values_) {
      // ASCII folding keeps the length, so unequal sizes settle both kinds of test.
      if (v.size() != value.size()) continue;
      if (!ignore_case) {
        if (v == value) return true;
        continue;
      }
      bool same = true;
      for (size_t i = 0; i < v.size() && same; ++i) {
        char a = v[i], b = value[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + ('a' - 'A'));
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + ('a' - 'A'));
        same = a == b;
      }
      if (same) return true;
    }
    return false;
  }
  if (!ignore_case) {
    if (!exact_built_) {
      exact_.reserve(values_.size());
      // The set holds views into `values_`, so it must be cleared whenever the list changes.
      for (const std::string& v : values_) exact_.insert(std::string_view(v));
      exact_built_ = true;
    }
    return exact_.count(value) != 0;
  }
  if (!folded_built_) {
    folded_.reserve(values_.size());
    std::string f;
    for (const std::string& v : values_) {
      FoldCase(v, f);
      folded_.insert(f);
    }
    folded_built_ = true;
  }
  FoldCase(value, probe_);
  return folded_.count(probe_) != 0;
}
