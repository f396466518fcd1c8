#pragma once
// HistoryList: the list of an editable history combo box (the settings
// page's date conversion). It keeps the texts used before, most recent first,
// without duplicates (compared exactly), at most `bound` entries. A fixed
// first entry heads the list at all times and is never dropped; the texts
// used later follow it, newest first.
//
// The list persists in the settings under numbered string keys
// (`key_prefix` + "0", "1", ...), which RegisterKeys adds with empty
// defaults; an empty stored entry is no entry.
//
// A value type; not thread-safe.

#include <cstddef>
#include <string>
#include <vector>

class Settings;

class HistoryList {
 public:
  // REQUIRES: bound >= 1 (the fixed entry counts towards it).
  HistoryList(std::string fixed_first, size_t bound);

  // Makes `text` the current text and, unless it is empty or already the
  // fixed entry, moves it (or adds it) right below the fixed entry; the
  // oldest entry falls off when the list would grow past the bound. The text
  // is kept as given (it need not hold "%s").
  void SetActiveOrAdd(const std::string& text);
  // The current text ("" until SetActiveOrAdd).
  const std::string& Current() const { return current_; }
  // The list, fixed entry first.
  const std::vector<std::string>& Entries() const { return entries_; }
  size_t Bound() const { return bound_; }

  // Registers the keys `key_prefix`0 .. `key_prefix`(bound-2) as strings
  // with empty defaults (the fixed entry is not stored).
  static void RegisterKeys(Settings& settings, const std::string& key_prefix, size_t bound);
  // Replaces the list by the one stored under `key_prefix` (the fixed entry
  // first; duplicates and empty entries skipped). The current text is left.
  void Load(const Settings& settings, const std::string& key_prefix);
  // Writes the list (without the fixed entry) under `key_prefix`; the unused
  // keys are emptied. Does not save the settings file.
  void Store(Settings& settings, const std::string& key_prefix) const;

 private:
  std::string fixed_;
  size_t bound_;
  std::vector<std::string> entries_;
  std::string current_;
};
