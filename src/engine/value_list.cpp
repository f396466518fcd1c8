/*
 * Splits a comma-separated text into views of a private copy, and looks a value up in such a list
 * entry by entry with EqualText.
 */
#include "engine/value_list.h"

#include "engine/value_compare.h"

const std::vector<std::string_view>& ValueListMemo::Split(std::string_view list) {
  if (valid_ && list == text_) return entries_;
  text_.assign(list);
  entries_.clear();
  // The views must point into text_, which lives on, and not into the caller's text. "a,,b" gives
  // "a", "" and "b"; an empty list gives one empty entry.
  const std::string_view all(text_);
  size_t start = 0;
  for (;;) {
    const size_t comma = all.find(',', start);
    if (comma == std::string_view::npos) {
      entries_.push_back(all.substr(start));
      break;
    }
    entries_.push_back(all.substr(start, comma - start));
    start = comma + 1;
  }
  valid_ = true;
  return entries_;
}

bool FindInList(std::string_view value, const std::vector<std::string_view>& list,
                bool ignore_case) {
  for (const std::string_view entry : list)
    if (EqualText(value, entry, ignore_case)) return true;
  return false;
}

bool FindInList(std::string_view value, const std::vector<std::string>& list, bool ignore_case) {
  for (const std::string& entry : list)
    if (EqualText(value, entry, ignore_case)) return true;
  return false;
}
