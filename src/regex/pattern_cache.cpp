#include "regex/pattern_cache.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <new>

#include "common/log.h"
#include "regex/program.h"

namespace {

// What MatchesPattern keeps of its scratch space between calls.
constexpr size_t kKeepScratchBytes = size_t{1} << 20;
// Patterns remembered as logged; past this, further trapping patterns are
// not logged at all, so that per-row patterns cannot flood the log.
constexpr size_t kMaxLoggedPatterns = 10000;
// How much of a pattern the log entry shows.
constexpr size_t kLoggedPatternBytes = 512;
// A group's text put into a template is cut to this many bytes.
constexpr size_t kTemplateGroupBytes = 127;

std::string_view UpToNul(std::string_view s) {
  const size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

}  // namespace

struct PatternCache::Entry {
  CompiledPattern compiled;
  size_t bytes = 0;
  std::list<Entry*>::iterator lru;
};

void CompiledPattern::Compile(std::string_view pattern, const RegExpLimits& limits) {
  pattern_.assign(UpToNul(pattern));
  re_.SetLimits(limits);
  re_.CompilePattern(pattern_.data(), pattern_.size(), 0);
  ready_ = true;
  logged_ = false;
}

PatternCache::PatternCache(const RegExpLimits& limits, size_t max_entries, size_t max_bytes)
    : limits_(limits), max_entries_(std::max<size_t>(1, max_entries)), max_bytes_(max_bytes) {}

PatternCache::~PatternCache() = default;

PatternCache::Entry* PatternCache::Lookup(std::string_view pattern) {
  if (last_ != nullptr && last_->compiled.pattern_ == pattern) return last_;
  auto it = map_.find(pattern);
  if (it != map_.end()) {
    Entry* e = it->second.get();
    lru_.splice(lru_.begin(), lru_, e->lru);
    last_ = e;
    return e;
  }
  auto entry = std::make_unique<Entry>();
  Entry* e = entry.get();
  e->compiled.Compile(pattern, limits_);
  ++compiles_;
  e->bytes = e->compiled.re_.MemoryUse() + e->compiled.pattern_.size();
  lru_.push_front(e);
  e->lru = lru_.begin();
  map_.emplace(std::string_view(e->compiled.pattern_), std::move(entry));
  bytes_ += e->bytes;
  while ((map_.size() > max_entries_ || bytes_ > max_bytes_) && lru_.size() > 1) {
    Entry* old = lru_.back();
    lru_.pop_back();
    bytes_ -= old->bytes;
    map_.erase(std::string_view(old->compiled.pattern_));
  }
  last_ = e;
  return e;
}

const RegExp& PatternCache::Get(std::string_view pattern) { return Lookup(UpToNul(pattern))->compiled.re_; }

void PatternCache::LogTrap(CompiledPattern* compiled, std::string_view pattern) {
  if (compiled != nullptr && compiled->logged_) return;
  if (compiled != nullptr) compiled->logged_ = true;
  const uint64_t h = std::hash<std::string_view>()(pattern);
  if (logged_.count(h) != 0 || logged_.size() >= kMaxLoggedPatterns) return;
  logged_.insert(h);
  ++logged_traps_;
  const std::string shown(pattern.substr(0, kLoggedPatternBytes));
  theLog.Bug(shown.c_str(), "Trap on RegExp", nullptr, 0);
}

// Replaces every occurrence of `needle` in `text` by `with`, left to right,
// not looking again inside what was put in.
SearchStatus PatternCache::ReplaceAll(std::string& text, std::string_view needle, std::string_view with) {
  rx::State& s = *state_.state_;
  s.Charge(static_cast<int64_t>(text.size() >> 5) + 1);
  size_t at = text.find(needle);
  if (at == std::string::npos) return SearchStatus::kMatch;
  scratch_.clear();
  size_t from = 0;
  while (at != std::string::npos) {
    scratch_.append(text, from, at - from);
    scratch_.append(with);
    if (static_cast<int64_t>(scratch_.size()) > limits_.max_template_bytes) return SearchStatus::kTemplateLimit;
    from = at + needle.size();
    at = text.find(needle, from);
  }
  scratch_.append(text, from, std::string::npos);
  if (static_cast<int64_t>(scratch_.size()) > limits_.max_template_bytes) return SearchStatus::kTemplateLimit;
  text.swap(scratch_);
  return SearchStatus::kMatch;
}

// The template loop, after the first match (in outcome_) of a search from 0.
SearchStatus PatternCache::Substitute(const RegExp& re, std::string_view subject, std::string& text) {
  rx::State& s = *state_.state_;
  int32_t search_start = 0;
  while (true) {
    const int32_t highest = outcome_.HighestGroup();
    for (int32_t n = 1; n <= highest && outcome_.TookPart(n); ++n) {
      char needle[16] = {'\\'};
      const auto end = std::to_chars(needle + 1, needle + sizeof needle, n).ptr;
      const size_t start = static_cast<size_t>(outcome_.Start(n));
      const size_t len = std::min<size_t>(static_cast<size_t>(outcome_.End(n)) - start, kTemplateGroupBytes);
      const SearchStatus st = ReplaceAll(text, std::string_view(needle, end - needle), subject.substr(start, len));
      if (st != SearchStatus::kMatch) return st;
    }
    const int32_t match_end = outcome_.End(0);
    // Searching again from the end of an empty match would find it again;
    // and a match that does not end past where its search began (it ran
    // leftwards) would be found again too.
    if (outcome_.Start(0) == match_end || match_end <= search_start) return SearchStatus::kMatch;
    search_start = match_end;
    const SearchStatus st = re.program_->Search(subject, search_start, s, &outcome_, false);
    if (st == SearchStatus::kNoMatch) return SearchStatus::kMatch;
    if (st != SearchStatus::kMatch) return st;
  }
}

int32_t PatternCache::Matches(std::string_view subject, std::string_view pattern, std::string* template_text,
                              SearchStatus* status) {
  // The pattern of the last call is the common case; a stored pattern has no
  // NUL, so a pattern equal to it needs no cutting.
  CompiledPattern* compiled = nullptr;
  if (last_ != nullptr && last_->compiled.pattern_ == pattern)
    compiled = &last_->compiled;
  else
    pattern = UpToNul(pattern);
  return Run(subject, compiled, pattern, template_text, status);
}

int32_t PatternCache::Matches(std::string_view subject, CompiledPattern& pattern, std::string* template_text,
                              SearchStatus* status) {
  return Run(subject, &pattern, pattern.pattern_, template_text, status);
}

// One test of `pattern`, compiled (`compiled`) or looked up now (null).
int32_t PatternCache::Run(std::string_view subject, CompiledPattern* compiled, std::string_view pattern,
                          std::string* template_text, SearchStatus* status) {
  int32_t result = 0;
  SearchStatus st = SearchStatus::kNoMatch;
  try {
    if (compiled == nullptr) compiled = &Lookup(pattern)->compiled;
    rx::State& s = *state_.state_;
    const rx::Program* program = compiled->re_.program_.get();
    if (program == nullptr) {
      st = SearchStatus::kOutOfMemory;
    } else {
      rx::Program::Budget(s, limits_, subject.size());
      st = program->Search(subject, 0, s, template_text != nullptr ? &outcome_ : nullptr, false);
      if (st == SearchStatus::kMatch) {
        result = 1;
        if (template_text != nullptr) {
          const SearchStatus sub = Substitute(compiled->re_, subject, *template_text);
          if (sub != SearchStatus::kMatch) st = sub;
        }
      }
    }
  } catch (const rx::LimitReached& e) {
    st = e.status;  // spent while substituting
  } catch (...) {
    st = SearchStatus::kOutOfMemory;
  }
  if (IsLimit(st)) {
    try {
      LogTrap(compiled, pattern);
    } catch (...) {
    }
  }
  const rx::State& s = *state_.state_;
  if (s.stack.capacity() * sizeof(int32_t) > kKeepScratchBytes ||
      s.captures.capacity() * sizeof(rx::Capture) > kKeepScratchBytes ||
      s.cap_index.capacity() * sizeof(int32_t) > kKeepScratchBytes)
    state_.Trim(kKeepScratchBytes);
  if (status != nullptr) *status = st;
  return result;
}

int32_t MatchesPattern(std::string_view subject, std::string_view pattern, std::string* template_text) {
  PatternCache cache;
  return cache.Matches(subject, pattern, template_text);
}
