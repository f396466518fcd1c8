#pragma once
// The comma-separated value list of the "In value list" check, and the
// membership test shared with the query and library lists.
//
// The entries are the texts between the commas, in order: a list with no
// comma is one entry, the text before a leading comma is an empty entry.
// Entries are not trimmed and there is no quoting ("a, b" holds "a" and
// " b").

#include <string>
#include <string_view>
#include <vector>

// Keeps the split of the last list text, so that a rule's list is split once
// and not for every row.
class ValueListMemo {
 public:
  // The entries of `list`; the views stay valid until the next call.
  const std::vector<std::string_view>& Split(std::string_view list);

 private:
  bool valid_ = false;
  std::string text_;
  std::vector<std::string_view> entries_;
};

// True when an entry of `list` equals `value`, exactly or (with
// `ignore_case`) with ASCII letters compared without regard to case.
bool FindInList(std::string_view value, const std::vector<std::string_view>& list,
                bool ignore_case);
bool FindInList(std::string_view value, const std::vector<std::string>& list, bool ignore_case);
