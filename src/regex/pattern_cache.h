#pragma once
// PatternCache: compiled patterns kept for reuse, with the matcher's scratch
// space kept beside them, and the one-call pattern test over both.
// MatchesPattern (regex/regexp.h) uses one process-wide PatternCache.
//
// Each distinct pattern is compiled once and kept until it is the least
// recently used one and the cache is over its bounds (entries or bytes of
// compiled trees). A search on a cached pattern gives exactly what a fresh
// compile gives: compiled trees hold no match state.
//
// Single-threaded.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "regex/regexp.h"

class PatternCache {
 public:
  // Keeps at most `max_entries` patterns and about `max_bytes` of compiled
  // trees (the pattern just used always stays).
  explicit PatternCache(const RegExpLimits& limits = RegExpLimits(), size_t max_entries = 256,
                        size_t max_bytes = size_t{64} << 20);
  ~PatternCache();
  PatternCache(const PatternCache&) = delete;
  PatternCache& operator=(const PatternCache&) = delete;

  // MatchesPattern (see regex/regexp.h) through this cache. `status` (may be
  // null) receives how the call ended: kMatch, kNoMatch, or the limit that
  // stopped it. Logs a limit once per pattern per cache.
  int32_t Matches(std::string_view subject, std::string_view pattern, std::string* template_text,
                  SearchStatus* status = nullptr);

  // The compiled form of `pattern` (with no flags, up to its first NUL),
  // compiled now if it is not cached. Valid until the next call on this cache.
  const RegExp& Get(std::string_view pattern);

  size_t Size() const { return map_.size(); }
  // How many compiles the cache has done.
  int64_t Compiles() const { return compiles_; }
  // How many "Trap on RegExp" entries it has written.
  int64_t LoggedTraps() const { return logged_traps_; }

 private:
  struct Entry;
  Entry* Lookup(std::string_view pattern);
  SearchStatus Substitute(const RegExp& re, std::string_view subject, std::string& text);
  SearchStatus ReplaceAll(std::string& text, std::string_view needle, std::string_view with);
  void LogTrap(Entry* entry, std::string_view pattern);

  RegExpLimits limits_;
  size_t max_entries_;
  size_t max_bytes_;
  size_t bytes_ = 0;
  int64_t compiles_ = 0;
  int64_t logged_traps_ = 0;
  std::unordered_map<std::string_view, std::unique_ptr<Entry>> map_;  // keys point into the entries
  std::list<Entry*> lru_;  // most recently used first
  Entry* last_ = nullptr;
  std::unordered_set<uint64_t> logged_;  // hashes of the patterns already logged
  MatchState state_;
  MatchOutcome outcome_;
  std::string scratch_;
};
