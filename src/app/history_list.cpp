/*
 * Keeps recently used texts in a vector whose slot 0 is the fixed entry, and saves slot i + 1
 * under the settings key numbered i.
 */
#include "app/history_list.h"

#include <algorithm>

#include "common/settings.h"

namespace {

std::string Key(const std::string& prefix, size_t n) { return prefix + std::to_string(n); }

}  // namespace

HistoryList::HistoryList(std::string fixed_first, size_t bound)
    : fixed_(std::move(fixed_first)), bound_(std::max<size_t>(bound, 1)) {
  entries_.push_back(fixed_);
}

void HistoryList::SetActiveOrAdd(const std::string& text) {
  current_ = text;
  if (text.empty() || text == fixed_) return;
  auto it = std::find(entries_.begin() + 1, entries_.end(), text);
  if (it != entries_.end()) entries_.erase(it);
  entries_.insert(entries_.begin() + 1, text);
  // One insertion adds at most one entry, so this cuts only the oldest; with a bound of 1 the new
  // text itself goes, though current_ still holds it.
  if (entries_.size() > bound_) entries_.resize(bound_);
}

void HistoryList::RegisterKeys(Settings& settings, const std::string& key_prefix, size_t bound) {
  // Writing i + 1 < bound avoids the wrap of bound - 1 at 0; a bound of 5 gives keys 0 to 3.
  for (size_t i = 0; i + 1 < bound; ++i) settings.Add(Key(key_prefix, i), Settings::kString, 0, "");
}

void HistoryList::Load(const Settings& settings, const std::string& key_prefix) {
  entries_.assign(1, fixed_);
  for (size_t i = 0; i + 1 < bound_; ++i) {
    const std::string text = settings.getStr(Key(key_prefix, i));
    if (text.empty() || std::find(entries_.begin(), entries_.end(), text) != entries_.end()) continue;
    entries_.push_back(text);
  }
}

void HistoryList::Store(Settings& settings, const std::string& key_prefix) const {
  for (size_t i = 0; i + 1 < bound_; ++i)
    settings.setStr(Key(key_prefix, i), i + 1 < entries_.size() ? entries_[i + 1] : std::string());
}
