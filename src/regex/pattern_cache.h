#pragma once
// PatternCache: compiled patterns kept for reuse, with the matcher's scratch
// space kept beside them, and the one-call pattern test over both.
// CompiledPattern: one pattern compiled for a user that keeps it itself (a
// rule's plan), tested through a PatternCache's scratch space without a
// lookup.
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

class PatternCache;

// One pattern (with no flags, up to its first NUL) compiled once and kept by
// its user. Movable, not copyable.
class CompiledPattern {
 public:
  // Compiles `pattern` under `limits`, replacing any earlier compile.
  void Compile(std::string_view pattern, const RegExpLimits& limits);
  // False before the first Compile.
  bool Ready() const { return ready_; }
  // The pattern as compiled (cut at its first NUL).
  const std::string& Pattern() const { return pattern_; }
  const RegExp& Compiled() const { return re_; }

 private:
  friend class PatternCache;
  std::string pattern_;
  RegExp re_;
  bool ready_ = false;
  bool logged_ = false;  // a limit of this pattern has been logged
};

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

  // Matches for a pattern compiled by its user (with this cache's limits):
  // the same answer, template and status as Matches with its text, without
  // a lookup; a limit is logged once per CompiledPattern. REQUIRES:
  // pattern.Ready().
  int32_t Matches(std::string_view subject, CompiledPattern& pattern, std::string* template_text,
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
  int32_t Run(std::string_view subject, CompiledPattern* compiled, std::string_view pattern,
              std::string* template_text, SearchStatus* status);
  void LogTrap(CompiledPattern* compiled, std::string_view pattern);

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
