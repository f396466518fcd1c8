#pragma once
// The pattern engine: a compiler and a backtracking matcher for the pattern
// language of "Match regular expression" rules, the `like` comparison and the
// built-in well-known-data patterns.
//
// ---------------------------------------------------------------------------
// Using it
// ---------------------------------------------------------------------------
//   MatchesPattern(value, pattern)          1 when the pattern matches anywhere
//                                           in the value, else 0; compiles the
//                                           pattern at every call.
//   RegExp re; re.CompilePattern(p, n, 0);  a compiled pattern of your own;
//   MatchOutcome m = re.Search(s, 0);       the first match and its groups.
//   PatternCache (regex/pattern_cache.h)    MatchesPattern with compiled
//                                           patterns and scratch space kept;
//                                           CompiledPattern, one kept by its user.
//   KnownDataPattern (regex/known_data.h)   the nine built-in patterns.
//
// The first match is the one reported: the earliest start position wins,
// alternatives are tried left to right, greedy repeats take as many
// repetitions as they can first, lazy ones as few.
//
// Patterns and subjects are byte strings: one character is one byte, and no
// byte is special (a NUL inside a subject is an ordinary byte). Positions are
// byte offsets. Nothing here throws: limits and failures come back as a
// SearchStatus.
//
// ---------------------------------------------------------------------------
// Syntax (every byte sequence compiles; what cannot be read as a construct is
// read as literal bytes, as an empty match, or is ignored, as noted)
// ---------------------------------------------------------------------------
// Literals
//   x              the byte itself. Meta characters outside a set:
//                  $ ( ) * + . ? [ { | } ^   (a ] outside a set is literal;
//                  * + ? { } with no atom before them are literal, so `*a`
//                  matches "*a", and `a**` is a* followed by a literal *)
//   \x             for any other byte x: x itself (\. \\ \( \- \: ...)
//   \a \e \f \n \r \t \v   bytes 7 27 12 10 13 9 11
//   \xHH           a byte from up to 2 hex digits (\x alone is "x")
//   \x{H...} \u{H...}      up to 8 hex digits, cut to the low byte; the rest up
//                  to the closing } is skipped
//   \uHHHH         up to 4 hex digits, cut to the low byte (\u alone is "u")
//   \Q...\E        everything between is literal
//   \L...\E \U...\E        literal, converted to lower / upper case (ASCII)
//   \E elsewhere, and \G inside a set, are ignored; a final \ is literal
//   (?#...)        a comment, to the next )
// Classes
//   .              any byte but line feed (any byte under (?s))
//   \d \D \w \W \s \S      digits 0-9; word bytes A-Z a-z 0-9 _; blanks:
//                  space, tab, CR, LF only (not FF or VT); and their negations
//   [abc] [^abc] [a-z]     sets; members are bytes, ranges x-y, the classes
//                  above and [:name:]. `-` first or last is a member; [] is an
//                  empty set and never matches. Ranges compare bytes as
//                  SIGNED 8-bit values: a range from below 0x80 to 0x80 or
//                  above is empty ([\x00-\xff] matches nothing), [\x80-\xff]
//                  is all high bytes. Sets and classes ignore (?i).
//                  Inside a set \b is byte 8, \ and digits are the bytes
//                  themselves, and a [ nests: the set ends at its first ], but
//                  the bytes after it are read as set bytes (no meta
//                  characters) until the brackets balance, so [a[b]c] is the
//                  set {a [ b} then "c]".
//   [:name:] [:^name:]     inside a set or standing alone: alnum alpha ascii
//                  blank cntrl digit graph lower print punct space upper
//                  xdigit, as the C library classifies bytes in the "C"
//                  locale (bytes 0x80-0xff belong to no class); an unknown
//                  name, or one without its closing colon, never matches
// Anchors (zero width)
//   ^ \A           start of subject (^ is start of line under (?m))
//   $ \Z           end of subject: the very end, never before a final line
//                  feed ($ is end of line under (?m))
//   \b \B          word boundary / not one
//   \G             the search's start position under (?g); else ignored
//   Under (?m) a line starts at 0, after LF, or after a CR not followed by LF,
//   and ends at the end, before CR, or before an LF not preceded by CR.
// Repeats (on the atom before them; a run of literals gives up its last byte)
//   * + ? {m} {m,} {m,n}   greedy; add ? for lazy, + for possessive
//                  m and n have at most 3 digits (a{1000} is a{100}); n < m is
//                  raised to m; {} {,n} {x} and a maximum of 0 make the atom
//                  and its repeat an empty match; other bytes in the braces
//                  are ignored, and an unclosed { takes the rest of the
//                  pattern. {m} ignores a following ? or +.
//                  A greedy repeat retries only its last repetition and then
//                  gives one back; it does not try further repetitions after
//                  a retried one, so ^(a|ab)*c does not match "abac". An
//                  optional repetition that matches empty is dropped.
// Groups
//   (...)          capturing, numbered 1, 2, ... by their opening parentheses
//   (?<n>...) (?'n'...) (?P<n>...)  named: numbered after ALL plain groups,
//                  names compared without regard to case (same name, same
//                  number); a name of digits is that number
//   (?:...)  (?>...)       non-capturing; atomic
//   (?=...) (?!...) (?<=...) (?<!...)  lookahead and lookbehind; lookbehind
//                  matches its content leftwards, so any length works.
//                  Groups captured inside a positive assertion stay set.
//   (?(n)yes|no) (?(name)yes|no) (?(?=...)yes|no)  conditional on group n
//                  having been entered, or on an assertion; a condition that
//                  is neither a number nor a group name is a lookahead for its
//                  own text. The no-branch is everything after the first |.
//   (?R) (?0) (?n) (?Rn) (?R<name>) (?R'name')  recursion into the whole
//                  pattern or a group; an unknown target matches empty
//   (?imsg-imsg)   modes for the rest of the enclosing group: i case-
//                  insensitive literals and back references, m line anchors,
//                  s dot matches LF, g \G is an assertion; (?imsg-imsg:...)
//                  a non-capturing group with those modes
//   A missing ) at the end is supplied; an unmatched ) ends the pattern.
// Back references
//   \n \nn \nnn \gn \kn   group n (at most 3 digits); \0 is the text matched so
//                  far; \k<name> \k'name' \g<name> \g'name' a named group
//                  (an unknown name never matches); \g or \k with neither is
//                  the letter. A reference to a group that took no part
//                  fails; inside its own group it is the group's text so far.
//
// ---------------------------------------------------------------------------
// Limits, and what happens at each (all are fields of RegExpLimits)
// ---------------------------------------------------------------------------
// Reaching a limit never crashes and never hangs: the search stops at once and
// reports the limit's own status; MatchesPattern then answers "no match"
// (unless an earlier match of the template loop already answered 1) and writes
// "Trap on RegExp" to the program log, once per pattern in a PatternCache or
// CompiledPattern. The rule checks (engine/runner.h) read the status instead: a limit
// reached before a match leaves their condition undecided.
//   nesting        groups nested deeper than kRegExpMaxNesting (500): the
//                  pattern compiles to "over the limit" and every search of it
//                  reports kNestingLimit. The compiler's depth is bounded, so
//                  100,000 '(' are safe.
//   size           more than kRegExpMaxNodes (200,000) nodes, or a group number
//                  above kRegExpMaxGroup (65,535): kPatternTooLarge /
//                  kGroupLimit, likewise for every search.
//   steps          a search (or one MatchesPattern call, template loop
//                  included) may take kRegExpStepBudget (1,000,000) steps
//                  plus kRegExpStepsPerByte (20) per subject byte; a step is
//                  one node trying or retrying, about 15 ns: kStepLimit.
//                  A catastrophic pattern on a short value ends within some
//                  20 ms.
//   recursion      at most kRegExpMaxRecursion (1,000) recursions (?R)/(?n)
//                  in progress, and at most kRegExpMaxDepth (10,000) levels of
//                  pattern nesting in progress counting every recursion's
//                  depth: kRecursionLimit.
//   memory         the backtracking and capture stacks together at most
//                  kRegExpMaxStackBytes (128 MiB): kStackLimit. Exhausted
//                  memory: kOutOfMemory.
//   subject        at most 2^31 - 2 bytes: kSubjectTooLong.
//   template       a substitution result above kRegExpMaxTemplateBytes
//                  (16 MiB): kTemplateLimit.
//
// ---------------------------------------------------------------------------
// Speed
// ---------------------------------------------------------------------------
// Compile once: a PatternCache keeps compiled patterns and its scratch space,
// and a rule's plan keeps its CompiledPattern, so a run over a million rows
// spends its time matching. A search skips start
// positions that cannot match, which changes no result: a pattern that begins
// with a start-of-subject anchor is tried at 0 only; the last positions, where
// fewer bytes remain than any match needs, are not tried; when every match
// must begin with a byte from a known set, other positions are passed over.
//
// Threads: a RegExp may be searched from several threads at once, each with
// its own MatchState; a PatternCache is single-threaded; MatchesPattern uses
// no shared state.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rx {
class Program;
struct State;
}  // namespace rx

// Compile flags (bits). The system compiles with none; the inline modes
// (?i) (?m) (?s) (?g) set the first four within a group, and lookbehind sets
// Backward.
enum RegExpFlag : int32_t {
  DotMatchesNewline = 1,   // . also matches line feed
  LineAnchors = 2,         // ^ and $ also match at line starts and ends
  AllowStartOfSearch = 4,  // \G is an assertion (otherwise it is ignored)
  CaseInsensitive = 8,     // literal runs and back references ignore case
  Backward = 16,           // match leftwards (the content of a lookbehind)
  FreeSpacing = 32,        // blanks and # comments are skipped (no inline form)
};

inline constexpr int32_t kRegExpMaxNesting = 500;
inline constexpr int32_t kRegExpMaxNodes = 200000;
inline constexpr int32_t kRegExpMaxGroup = 65535;
inline constexpr int64_t kRegExpStepBudget = 1000000;
inline constexpr int64_t kRegExpStepsPerByte = 20;
inline constexpr int32_t kRegExpMaxRecursion = 1000;
inline constexpr int32_t kRegExpMaxDepth = 10000;
inline constexpr int64_t kRegExpMaxStackBytes = int64_t{128} << 20;
inline constexpr int64_t kRegExpMaxTemplateBytes = int64_t{16} << 20;

// The bounds of one engine. The defaults are the constants above; the fuzz
// target lowers them.
struct RegExpLimits {
  int32_t max_nesting = kRegExpMaxNesting;
  int32_t max_nodes = kRegExpMaxNodes;
  int32_t max_group = kRegExpMaxGroup;
  int64_t step_budget = kRegExpStepBudget;
  int64_t steps_per_byte = kRegExpStepsPerByte;
  int32_t max_recursion = kRegExpMaxRecursion;
  int32_t max_depth = kRegExpMaxDepth;
  int64_t max_stack_bytes = kRegExpMaxStackBytes;
  int64_t max_template_bytes = kRegExpMaxTemplateBytes;
};

// How a search ended. Everything after kNoMatch is a limit or a failure.
enum class SearchStatus : int32_t {
  kMatch = 0,
  kNoMatch,
  kNestingLimit,     // the pattern nests groups too deeply
  kPatternTooLarge,  // the pattern needs too many nodes
  kGroupLimit,       // a group number above max_group
  kStepLimit,        // the step budget is spent
  kRecursionLimit,   // too many recursions, or too deep, in progress
  kStackLimit,       // the matcher's stacks reached max_stack_bytes
  kSubjectTooLong,   // a subject of 2^31 - 1 bytes or more
  kTemplateLimit,    // a template substitution grew past max_template_bytes
  kOutOfMemory,      // an allocation failed
};

// True for the statuses that are limits or failures (not kMatch/kNoMatch).
inline bool IsLimit(SearchStatus s) { return s != SearchStatus::kMatch && s != SearchStatus::kNoMatch; }

// A short name for the status ("match", "step limit", ...).
const char* SearchStatusName(SearchStatus s);

// The result of a search: empty when there is no match; otherwise the array
// 1, highest group number H, then for each group n = 0..H its start and end
// (smaller first), or -1 and -1 for a group that took no part. Group 0 is
// the whole match.
class MatchOutcome {
 public:
  bool Matched() const { return !values_.empty(); }
  int32_t HighestGroup() const { return Matched() ? values_[1] : -1; }
  // REQUIRES: Matched(). -1 for a group that took no part or is above H.
  int32_t Start(int32_t group) const { return At(group, 0); }
  int32_t End(int32_t group) const { return At(group, 1); }
  bool TookPart(int32_t group) const { return Start(group) >= 0; }
  // The raw array described above.
  const std::vector<int32_t>& Values() const { return values_; }
  std::vector<int32_t>& MutableValues() { return values_; }

 private:
  int32_t At(int32_t group, int which) const {
    if (group < 0 || group > HighestGroup()) return -1;
    return values_[2 * group + 2 + which];
  }
  std::vector<int32_t> values_;
};

// Scratch space for searches: the backtracking stack, the capture records and
// the group index. Reusing one across searches saves the allocations; its
// content between searches means nothing. One per thread.
class MatchState {
 public:
  MatchState();
  ~MatchState();
  MatchState(const MatchState&) = delete;
  MatchState& operator=(const MatchState&) = delete;

  // Gives back memory beyond `keep_bytes` that a large search left behind.
  void Trim(size_t keep_bytes);

 private:
  friend class RegExp;
  friend class PatternCache;
  std::unique_ptr<rx::State> state_;
};

// A compiled pattern. Movable, not copyable.
class RegExp {
 public:
  RegExp();
  ~RegExp();
  RegExp(RegExp&&) noexcept;
  RegExp& operator=(RegExp&&) noexcept;

  // The limits used by the next CompilePattern and by every Search.
  void SetLimits(const RegExpLimits& limits);
  const RegExpLimits& Limits() const { return limits_; }

  // Compiles `length` bytes of `pattern` (NUL bytes included) with `flags`
  // (RegExpFlag bits), replacing any earlier compile. Never fails: malformed
  // pieces follow the fallback rules above; a pattern over a limit compiles
  // to a tree whose every search reports that limit (CompileStatus()).
  void CompilePattern(const char* pattern, size_t length, int32_t flags);
  void CompilePattern(std::string_view pattern, int32_t flags = 0) {
    CompilePattern(pattern.data(), pattern.size(), flags);
  }

  // False before the first CompilePattern.
  bool HasTree() const;
  // kMatch after a normal compile, else the limit every search will report.
  SearchStatus CompileStatus() const;
  // The highest group number (0 when the pattern has no groups).
  int32_t HighestGroup() const;
  // True when every match must start at position 0 (the pattern begins with
  // a start-of-subject anchor); later start positions are not tried.
  bool AnchoredAtStart() const;
  // True when the pattern is a run of one-byte items between a start- and
  // an end-of-subject anchor that one greedy pass decides: a search without
  // an outcome (no groups asked for) then takes that pass, with the same
  // answer, where the search could reach none of its limits (the limits at
  // least the defaults, a subject of at most 4,096 bytes).
  bool OnePass() const;
  // Bytes of memory the compiled pattern holds (for the cache's bound).
  size_t MemoryUse() const;

  // Finds the first match starting at `start` or later (negative: 0) and
  // fills `outcome` (may be null) with it, or empties it. Uses `state` as
  // scratch. With no tree the result is kNoMatch.
  SearchStatus Search(std::string_view subject, int32_t start, MatchState& state,
                      MatchOutcome* outcome) const;
  // The same with a fresh state; a limit gives an empty outcome.
  MatchOutcome Search(std::string_view subject, int32_t start = 0) const;

 private:
  friend class PatternCache;
  RegExpLimits limits_;
  std::unique_ptr<rx::Program> program_;
};

// The one-call test of the rule checks: 1 when `pattern` (compiled with no
// flags, up to its first NUL byte) matches anywhere in `subject`, else 0.
//
// With `template_text` (may be null) the matches are also substituted into
// it: after each match, for n = 1, 2, ... while group n took part, every
// "\n" in the template (a backslash and the decimal n) is replaced by the
// group's text, cut to 127 bytes; then the subject is searched again from
// the end of that match. The loop ends when nothing more matches, after an
// empty match, or when a match does not move the search forward.
//
// A limit or failure is logged through theLog ("Trap on RegExp", with the
// pattern); the answer is then 1 only if a match had already been found.
// Compiles the pattern and allocates its scratch space at every call: tests
// of one pattern on many subjects go through a PatternCache
// (regex/pattern_cache.h), which also logs a limit once per pattern.
int32_t MatchesPattern(std::string_view subject, std::string_view pattern,
                       std::string* template_text = nullptr);
