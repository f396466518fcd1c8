// The backtracking matcher: TryMatch and RetryMatch of every node kind.
//
// The protocol, once more: TryMatch either fails having changed nothing, or
// succeeds with the position advanced and its choice points pushed. After a
// success, everything pushed later sits above this node's entries, so when a
// later node fails and has undone itself, this node's RetryMatch finds its
// own entries on top. A RetryMatch that answers false has undone the node
// completely. Repeats call the same child once per repetition; the
// repetitions' entries are stacked in order, so retrying the child retries
// the latest repetition.
//
// Nodes that match exactly one byte expose their byte set (Node::OneByte), and
// the repeats run those in a loop without a call per byte: such a child has
// exactly one way to match, so its RetryMatch would only step back one byte
// and fail, which the loops do directly.

#include "regex/nodes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace rx {

namespace {

inline uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

inline bool IsWord(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Compares `n` subject bytes at `a` with `b` (already upper-cased when `ci`).
inline bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n, bool ci) {
  if (!ci) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  for (size_t i = 0; i < n; ++i)
    if (Upper(a[i]) != b[i]) return false;
  return true;
}

inline bool SameBytesBothCi(const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Matches `count` one-byte repetitions from the current position.
inline bool OneByteRun(State& s, const ByteSet& set, int32_t dir, int32_t count) {
  if (count == 0) return true;
  if (dir > 0) {
    if (s.length - s.pos < count) return false;
    const uint8_t* p = s.subject + s.pos;
    for (int32_t i = 0; i < count; ++i)
      if (!set.Has(p[i])) return false;
    s.pos += count;
  } else {
    if (s.pos < count) return false;
    const uint8_t* p = s.subject + s.pos - count;
    for (int32_t i = 0; i < count; ++i)
      if (!set.Has(p[i])) return false;
    s.pos -= count;
  }
  s.Charge(count >> 4);
  return true;
}

// Takes up to `limit` more one-byte repetitions; returns how many.
inline int32_t OneByteScan(State& s, const ByteSet& set, int32_t dir, int32_t limit) {
  int32_t k = 0;
  if (dir > 0) {
    const int32_t room = s.length - s.pos;
    const int32_t most = limit < room ? limit : room;
    const uint8_t* p = s.subject + s.pos;
    while (k < most && set.Has(p[k])) ++k;
    s.pos += k;
  } else {
    const int32_t most = limit < s.pos ? limit : s.pos;
    // The bytes before the position, read only while there is one: at
    // position 0 no pointer before the subject is formed.
    const uint8_t* p = s.subject + s.pos;
    while (k < most && set.Has(p[-1 - k])) ++k;
    s.pos -= k;
  }
  s.Charge(k >> 4);
  return k;
}

// Try and Retry for the node kinds with no choice points (sets, classes,
// literals, anchors), run here without a virtual call; the others through
// their own TryMatch and RetryMatch. One step each.
bool TryNode(const Node* n, State& s);
bool RetryNode(const Node* n, State& s);

// Matches the child `count` times, starting with `done` repetitions already
// matched, backtracking among the repetitions when one fails.
bool MatchCount(State& s, const Node* child, int32_t done, int32_t count) {
  int32_t i = done;
  while (i < count) {
    if (TryNode(child, s)) {
      ++i;
      continue;
    }
    // Repetition i failed: find another way for an earlier one.
    while (true) {
      if (i == 0) return false;
      if (RetryNode(child, s)) break;
      --i;
    }
  }
  return true;
}

// Retries `count` matched repetitions, the last one first, then matches
// forward again.
bool RetryCount(State& s, const Node* child, int32_t count) {
  int32_t i = count;
  while (true) {
    if (i == 0) return false;
    if (RetryNode(child, s)) break;
    --i;
  }
  return MatchCount(s, child, i, count);
}

}  // namespace

int ByteSet::Count() const {
  int n = 0;
  for (uint64_t w : bits) n += __builtin_popcountll(w);
  return n;
}

void State::StepLimitReached() { throw LimitReached{SearchStatus::kStepLimit}; }

// The stacks double as they grow, until the two together would pass the
// memory bound; the last growth takes what is left of it.
void State::Grow() {
  const int64_t others = static_cast<int64_t>(captures.capacity() * sizeof(Capture));
  const int64_t room = (max_stack_bytes - others) / static_cast<int64_t>(sizeof(int32_t));
  const int64_t want = std::min<int64_t>(std::max<size_t>(64, stack.capacity() * 2), room);
  if (want <= static_cast<int64_t>(stack.size())) throw LimitReached{SearchStatus::kStackLimit};
  stack.reserve(static_cast<size_t>(want));
}

void State::GrowCaptures() {
  const int64_t others = static_cast<int64_t>(stack.capacity() * sizeof(int32_t));
  const int64_t room = (max_stack_bytes - others) / static_cast<int64_t>(sizeof(Capture));
  const int64_t want = std::min<int64_t>(std::max<size_t>(16, captures.capacity() * 2), room);
  if (want <= static_cast<int64_t>(captures.size())) throw LimitReached{SearchStatus::kStackLimit};
  captures.reserve(static_cast<size_t>(want));
}

// ---- Literal -----------------------------------------------------------

Literal::Literal(std::string bytes, bool backward, bool case_insensitive)
    : Node(Kind::kLiteral), bytes_(std::move(bytes)), case_insensitive_(case_insensitive) {
  backward_ = backward;
  if (case_insensitive_)
    for (char& c : bytes_) c = static_cast<char>(Upper(static_cast<uint8_t>(c)));
  if (bytes_.size() == 1) {
    const uint8_t b = static_cast<uint8_t>(bytes_[0]);
    for (int c = 0; c < 256; ++c)
      if (case_insensitive_ ? Upper(static_cast<uint8_t>(c)) == b : c == b) first_.Add(static_cast<uint8_t>(c));
    one_byte_ = &first_;
  }
}

bool Literal::TryMatch(State& s) const {
  const int32_t n = static_cast<int32_t>(bytes_.size());
  const uint8_t* lit = reinterpret_cast<const uint8_t*>(bytes_.data());
  if (n == 1) {
    if (!backward_) {
      if (s.pos >= s.length || !first_.Has(s.subject[s.pos])) return false;
      ++s.pos;
    } else {
      if (s.pos <= 0 || !first_.Has(s.subject[s.pos - 1])) return false;
      --s.pos;
    }
    return true;
  }
  if (!backward_) {
    if (s.length - s.pos < n) return false;
    if (!SameBytes(s.subject + s.pos, lit, n, case_insensitive_)) return false;
    s.pos += n;
  } else {
    if (s.pos < n) return false;
    if (!SameBytes(s.subject + s.pos - n, lit, n, case_insensitive_)) return false;
    s.pos -= n;
  }
  if (n > 64) s.Charge(n >> 5);
  return true;
}

bool Literal::RetryMatch(State& s) const {
  const int32_t n = static_cast<int32_t>(bytes_.size());
  s.pos += backward_ ? n : -n;
  return false;
}

// ---- Sets and classes ----------------------------------------------------

ByteClass::ByteClass(Kind kind, const ByteSet& bytes, bool backward) : Node(kind), bytes_(bytes) {
  backward_ = backward;
  one_byte_ = &bytes_;
}

bool ByteClass::TryMatch(State& s) const {
  if (!backward_) {
    if (s.pos >= s.length || !bytes_.Has(s.subject[s.pos])) return false;
    ++s.pos;
  } else {
    if (s.pos <= 0 || !bytes_.Has(s.subject[s.pos - 1])) return false;
    --s.pos;
  }
  return true;
}

bool ByteClass::RetryMatch(State& s) const {
  s.pos += backward_ ? 1 : -1;
  return false;
}

// ---- Anchors ---------------------------------------------------------------

bool Anchor::TryMatch(State& s) const {
  const int32_t p = s.pos;
  const uint8_t* b = s.subject;
  bool at = false;
  switch (type) {
    case AnchorType::kStartOfSubject:
      at = p == 0;
      break;
    case AnchorType::kEndOfSubject:
      at = p == s.length;
      break;
    case AnchorType::kStartOfLine:
      at = p == 0 || b[p - 1] == '\n' || (b[p - 1] == '\r' && (p == s.length || b[p] != '\n'));
      break;
    case AnchorType::kEndOfLine:
      at = p == s.length || b[p] == '\r' || (b[p] == '\n' && (p == 0 || b[p - 1] != '\r'));
      break;
    case AnchorType::kWordBoundary: {
      const bool before = p > 0 && IsWord(b[p - 1]);
      const bool after = p < s.length && IsWord(b[p]);
      at = before != after;
      break;
    }
  }
  return at != negated;
}

// ---- Leaf dispatch -------------------------------------------------------------

namespace {

inline __attribute__((always_inline)) bool TryNode(const Node* n, State& s) {
  s.Step();
  switch (n->kind) {
    case Kind::kCharacterSet:
    case Kind::kClassTest:
      return static_cast<const ByteClass*>(n)->ByteClass::TryMatch(s);
    case Kind::kLiteral:
      return static_cast<const Literal*>(n)->Literal::TryMatch(s);
    case Kind::kAnchor:
      return static_cast<const Anchor*>(n)->Anchor::TryMatch(s);
    default:
      return n->TryMatch(s);
  }
}

inline __attribute__((always_inline)) bool RetryNode(const Node* n, State& s) {
  s.Step();
  switch (n->kind) {
    case Kind::kCharacterSet:
    case Kind::kClassTest:
      s.pos -= n->Direction();
      return false;
    case Kind::kLiteral:
      return static_cast<const Literal*>(n)->Literal::RetryMatch(s);
    case Kind::kAnchor:
      return false;
    default:
      return n->RetryMatch(s);
  }
}

}  // namespace

// ---- Sequence ----------------------------------------------------------------

Sequence::Sequence(std::vector<Node*> children, bool backward)
    : Node(Kind::kSequence), children_(std::move(children)) {
  backward_ = backward;
  for (const Node* c : children_) height = std::max(height, c->height + 1);
  order_.assign(children_.begin(), children_.end());
  if (backward_) std::reverse(order_.begin(), order_.end());
}

// Runs the children from index `next` (in execution order) to the end,
// backtracking into earlier ones when one fails.
bool Sequence::Forward(State& s, int32_t next) const {
  const int32_t n = static_cast<int32_t>(order_.size());
  const Node* const* c = order_.data();
  int32_t i = next;
  while (i < n) {
    if (TryNode(c[i], s)) {
      ++i;
      continue;
    }
    while (true) {
      if (--i < 0) return false;
      if (RetryNode(c[i], s)) break;
    }
    ++i;
  }
  return true;
}

bool Sequence::TryMatch(State& s) const { return Forward(s, 0); }

bool Sequence::RetryMatch(State& s) const {
  int32_t i = static_cast<int32_t>(order_.size());
  while (true) {
    if (--i < 0) return false;
    if (RetryNode(order_[i], s)) break;
  }
  return Forward(s, i + 1);
}

// ---- Alternation -----------------------------------------------------------

Alternation::Alternation(std::vector<Node*> alternatives)
    : Node(Kind::kAlternation), alternatives_(std::move(alternatives)) {
  for (const Node* c : alternatives_) height = std::max(height, c->height + 1);
}

bool Alternation::TryMatch(State& s) const {
  const int32_t n = static_cast<int32_t>(alternatives_.size());
  if (n == 0) {
    s.Push(-1);
    return true;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (TryNode(alternatives_[i], s)) {
      s.Push(i);
      return true;
    }
  }
  return false;
}

bool Alternation::RetryMatch(State& s) const {
  const int32_t i = s.Pop();
  if (i < 0) return false;
  if (RetryNode(alternatives_[i], s)) {
    s.Push(i);
    return true;
  }
  const int32_t n = static_cast<int32_t>(alternatives_.size());
  for (int32_t j = i + 1; j < n; ++j) {
    if (TryNode(alternatives_[j], s)) {
      s.Push(j);
      return true;
    }
  }
  return false;
}

// ---- Group marks -------------------------------------------------------------
// Each mark pushes which way it went (a new record or a re-entered one), so
// that its retry undoes exactly that, whatever the counters say by then.

bool GroupMark::TryMatch(State& s) const {
  const int32_t latest = s.cap_index[group];
  if (opening) {
    if (latest >= 0 && s.captures[latest].end == -1) {
      // Re-entered by recursion while still open: count the nesting.
      --s.captures[latest].counter;
      s.Push(1);
    } else {
      s.PushCapture(group, s.pos);
      s.Push(0);
    }
    return true;
  }
  if (latest < 0) {
    s.Push(2);  // nothing to close
    return true;
  }
  Capture& c = s.captures[latest];
  if (c.counter < 0) {
    ++c.counter;
    s.Push(1);
  } else {
    c.end = s.pos;
    c.counter = s.closing_counter++;
    s.Push(0);
  }
  return true;
}

bool GroupMark::RetryMatch(State& s) const {
  const int32_t how = s.Pop();
  const int32_t latest = s.cap_index[group];
  if (opening) {
    if (how == 1) {
      ++s.captures[latest].counter;
    } else {
      s.TruncateCaptures(s.captures.size() - 1);
    }
    return false;
  }
  if (how == 1) {
    --s.captures[latest].counter;
  } else if (how == 0) {
    s.captures[latest].end = -1;
    s.captures[latest].counter = 0;
    --s.closing_counter;
  }
  return false;
}

// ---- Back references ---------------------------------------------------------

BackReference::BackReference(int32_t group, bool backward, bool case_insensitive)
    : Node(Kind::kBackReference), group(group), case_insensitive(case_insensitive) {
  backward_ = backward;
}

bool BackReference::TryMatch(State& s) const {
  if (group < 0 || group >= static_cast<int32_t>(s.cap_index.size())) return false;
  const int32_t idx = s.cap_index[group];
  if (idx < 0) return false;
  const Capture& c = s.captures[idx];
  const int32_t a = c.start;
  const int32_t b = c.end == -1 ? s.pos : c.end;
  const int32_t lo = std::min(a, b);
  const int32_t n = std::max(a, b) - lo;
  const uint8_t* text = s.subject + lo;
  int32_t at;
  if (!backward_) {
    if (s.length - s.pos < n) return false;
    at = s.pos;
  } else {
    if (s.pos < n) return false;
    at = s.pos - n;
  }
  const bool same = case_insensitive ? SameBytesBothCi(s.subject + at, text, n)
                                     : std::memcmp(s.subject + at, text, n) == 0;
  if (n > 64) s.Charge(n >> 5);
  if (!same) return false;
  s.Push(s.pos);
  s.pos += backward_ ? -n : n;
  return true;
}

bool BackReference::RetryMatch(State& s) const {
  s.pos = s.Pop();
  return false;
}

// ---- Repeats -----------------------------------------------------------------

Repeat::Repeat(Node* child, int32_t count) : Node(Kind::kRepeat), child(child), count(count) {
  height = child->height + 1;
}

bool Repeat::TryMatch(State& s) const {
  if (const ByteSet* one = child->OneByte()) return OneByteRun(s, *one, child->Direction(), count);
  return MatchCount(s, child, 0, count);
}

bool Repeat::RetryMatch(State& s) const {
  if (child->OneByte() != nullptr) {
    s.pos -= child->Direction() * count;
    return false;
  }
  return RetryCount(s, child, count);
}

RangeRepeat::RangeRepeat(Kind kind, Node* child, int32_t minimum, int32_t optional)
    : Node(kind), child(child), minimum(minimum), optional(optional) {
  height = child->height + 1;
}

// Further greedy repetitions after `done` optional ones. A repetition that
// consumes nothing is retried for a way that consumes; failing that it is
// dropped and the loop ends.
int32_t RangeRepeat::Extend(State& s, int32_t done) const {
  int32_t k = done;
  while (k < optional) {
    const int32_t before = s.pos;
    if (!TryNode(child, s)) break;
    if (s.pos == before) {
      bool consumed = false;
      while (RetryNode(child, s)) {
        if (s.pos != before) {
          consumed = true;
          break;
        }
      }
      if (!consumed) break;
    }
    ++k;
  }
  return k;
}

bool RangeRepeat::GreedyTry(State& s) const {
  if (const ByteSet* one = child->OneByte()) {
    const int32_t dir = child->Direction();
    if (!OneByteRun(s, *one, dir, minimum)) return false;
    s.Push(OneByteScan(s, *one, dir, optional));
    return true;
  }
  if (!MatchCount(s, child, 0, minimum)) return false;
  s.Push(Extend(s, 0));
  return true;
}

bool RangeRepeat::GreedyRetry(State& s) const {
  const int32_t k = s.Pop();
  if (child->OneByte() != nullptr) {
    const int32_t dir = child->Direction();
    if (k > 0 && !follow_end) {
      if (!has_follow) {
        s.pos -= dir;
        s.Push(k - 1);
        return true;
      }
      // Give back up to the next position where the rest can start.
      const uint8_t* p = s.subject + s.pos;
      for (int32_t j = 1; j <= k; ++j) {
        if (follow.Has(p[-j])) {
          s.pos -= j;
          s.Push(k - j);
          s.Charge(j >> 4);
          return true;
        }
      }
      s.Charge(k >> 4);
    }
    // Fewer repetitions leave the position short of the end.
    s.pos -= dir * (k + minimum);
    return false;
  }
  if (k > 0) {
    // The last repetition's next way, or one repetition fewer.
    s.Push(RetryNode(child, s) ? k : k - 1);
    return true;
  }
  if (!RetryCount(s, child, minimum)) return false;
  s.Push(Extend(s, 0));
  return true;
}

// A lazy repeat keeps, for each optional repetition, the position before it
// on top of the repetition's own entries, and the count on top of all.
bool RangeRepeat::LazyRetry(State& s) const {
  int32_t k = s.Pop();
  if (const ByteSet* one = child->OneByte()) {
    const int32_t dir = child->Direction();
    if (has_follow || follow_end) {
      // Take bytes up to the next position where the rest can start.
      const int32_t from = k;
      while (k < optional && s.pos < s.length && one->Has(s.subject[s.pos])) {
        ++s.pos;
        ++k;
        if (follow_end ? s.pos == s.length : s.pos < s.length && follow.Has(s.subject[s.pos])) {
          s.Push(k);
          s.Charge((k - from) >> 4);
          return true;
        }
      }
      s.Charge((k - from) >> 4);
      s.pos -= k + minimum;
      return false;
    }
    if (k < optional) {
      const bool room = dir > 0 ? s.pos < s.length : s.pos > 0;
      if (room && one->Has(s.subject[dir > 0 ? s.pos : s.pos - 1])) {
        s.pos += dir;
        s.Push(k + 1);
        return true;
      }
    }
    s.pos -= dir * (k + minimum);
    return false;
  }
  if (k < optional) {
    // One more repetition; it counts only if it consumes.
    const int32_t before = s.pos;
    if (TryNode(child, s)) {
      bool consumed = s.pos != before;
      while (!consumed && RetryNode(child, s)) consumed = s.pos != before;
      if (consumed) {
        s.Push(before);
        s.Push(k + 1);
        return true;
      }
    }
  }
  // A different consuming way for the optional repetitions, last first.
  while (k > 0) {
    const int32_t before = s.Pop();
    while (RetryNode(child, s)) {
      if (s.pos != before) {
        s.Push(before);
        s.Push(k);
        return true;
      }
    }
    --k;
  }
  if (!RetryCount(s, child, minimum)) return false;
  s.Push(0);
  return true;
}

bool RangeRepeat::TryMatch(State& s) const {
  switch (kind) {
    case Kind::kGreedyRepeat:
      return GreedyTry(s);
    case Kind::kLazyRepeat:
      if (const ByteSet* one = child->OneByte()) {
        if (!OneByteRun(s, *one, child->Direction(), minimum)) return false;
      } else if (!MatchCount(s, child, 0, minimum)) {
        return false;
      }
      s.Push(0);
      return true;
    default: {  // possessive: greedy, then forget the ways back
      const size_t mark = s.stack.size();
      const int32_t before = s.pos;
      const size_t captures = s.captures.size();
      if (!GreedyTry(s)) return false;
      s.stack.resize(mark);
      s.Push(before);
      s.Push(static_cast<int32_t>(captures));
      return true;
    }
  }
}

bool RangeRepeat::RetryMatch(State& s) const {
  switch (kind) {
    case Kind::kGreedyRepeat:
      return GreedyRetry(s);
    case Kind::kLazyRepeat:
      return LazyRetry(s);
    default: {
      const int32_t captures = s.Pop();
      s.pos = s.Pop();
      s.TruncateCaptures(captures);
      return false;
    }
  }
}

// ---- Atomic groups and assertions --------------------------------------------

AtomicGroup::AtomicGroup(Node* child) : Node(Kind::kAtomicGroup), child(child) {
  height = child->height + 1;
}

bool AtomicGroup::TryMatch(State& s) const {
  const size_t mark = s.stack.size();
  const int32_t before = s.pos;
  const size_t captures = s.captures.size();
  if (!TryNode(child, s)) return false;
  s.stack.resize(mark);
  s.Push(before);
  s.Push(static_cast<int32_t>(captures));
  return true;
}

bool AtomicGroup::RetryMatch(State& s) const {
  const int32_t captures = s.Pop();
  s.pos = s.Pop();
  s.TruncateCaptures(captures);
  return false;
}

Assertion::Assertion(Node* child, bool negative) : Node(Kind::kAssertion), child(child), negative(negative) {
  height = child->height + 1;
}

bool Assertion::TryMatch(State& s) const {
  const int32_t before = s.pos;
  const size_t mark = s.stack.size();
  const size_t captures = s.captures.size();
  bool ok = TryNode(child, s);
  if (negative) ok = !ok;
  s.pos = before;
  s.stack.resize(mark);
  if (!ok) {
    s.TruncateCaptures(captures);
    return false;
  }
  // Captures made inside a positive assertion stay visible until this
  // assertion is retried.
  s.Push(static_cast<int32_t>(captures));
  return true;
}

bool Assertion::RetryMatch(State& s) const {
  s.TruncateCaptures(s.Pop());
  return false;
}

// ---- Conditionals ------------------------------------------------------------

Conditional::Conditional(int32_t group, Node* condition, Node* yes, Node* no)
    : Node(Kind::kConditional), group(group), condition(condition), yes(yes), no(no) {
  for (const Node* c : {condition, yes, no})
    if (c != nullptr) height = std::max(height, c->height + 1);
}

bool Conditional::TryMatch(State& s) const {
  const size_t captures = s.captures.size();
  bool holds = true;
  if (condition != nullptr) {
    const int32_t before = s.pos;
    const size_t mark = s.stack.size();
    holds = TryNode(condition, s);
    s.pos = before;
    s.stack.resize(mark);
  } else if (group >= 0) {
    holds = group < static_cast<int32_t>(s.cap_index.size()) && s.cap_index[group] >= 0;
  }
  const Node* branch = holds ? yes : no;
  if (branch != nullptr && !TryNode(branch, s)) {
    s.TruncateCaptures(captures);
    return false;
  }
  s.Push(static_cast<int32_t>(captures));
  s.Push(holds ? 1 : 0);
  return true;
}

bool Conditional::RetryMatch(State& s) const {
  const int32_t taken = s.Pop();
  const int32_t captures = s.Pop();
  const Node* branch = taken != 0 ? yes : no;
  if (branch != nullptr && RetryNode(branch, s)) {
    s.Push(captures);
    s.Push(taken);
    return true;
  }
  s.TruncateCaptures(captures);
  return false;
}

// ---- Recursion ---------------------------------------------------------------

bool Recursion::TryMatch(State& s) const {
  if (target == nullptr) return true;
  s.EnterRecursion(target->height);
  const bool ok = TryNode(target, s);
  s.LeaveRecursion(target->height);
  return ok;
}

bool Recursion::RetryMatch(State& s) const {
  if (target == nullptr) return false;
  s.EnterRecursion(target->height);
  const bool ok = RetryNode(target, s);
  s.LeaveRecursion(target->height);
  return ok;
}

}  // namespace rx
