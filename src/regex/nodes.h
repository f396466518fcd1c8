#pragma once
// Internal to the pattern engine: the match state and the node kinds of a
// compiled tree. Use regex/regexp.h instead.
//
// A compiled pattern is a tree of nodes. Every node offers TryMatch (match at
// the current position, advancing it, and leave on the backtracking stack
// whatever a later retry needs) and RetryMatch (called after something later
// failed: find the node's next way of matching, or undo everything the node
// did, restoring the position and popping its stack entries, and answer
// false). Nodes are immutable while matching; all choice points live in the
// State, so one tree serves any number of searches.
//
// Limits are checked where the work happens (Step, Push, EnterRecursion) and
// end the search by throwing LimitReached, which only RegExp::Search catches.

#include <cstdint>
#include <string>
#include <vector>

#include "regex/regexp.h"

namespace rx {

// 256 bits: which bytes a one-byte node accepts.
struct ByteSet {
  uint64_t bits[4] = {0, 0, 0, 0};
  bool Has(uint8_t b) const { return (bits[b >> 6] >> (b & 63)) & 1; }
  void Add(uint8_t b) { bits[b >> 6] |= uint64_t{1} << (b & 63); }
  void AddAll(const ByteSet& o) {
    for (int i = 0; i < 4; ++i) bits[i] |= o.bits[i];
  }
  void Invert() {
    for (uint64_t& w : bits) w = ~w;
  }
  int Count() const;
};

// Thrown by the matcher when a limit is reached.
struct LimitReached {
  SearchStatus status;
};

// One capture record. `prev` is the group's previous record (or -1), so that
// dropping records restores the group index exactly.
struct Capture {
  int32_t group;
  int32_t start;
  int32_t end;      // -1 while the group is open
  int32_t counter;  // closing order once closed; negative while re-entered
  int32_t prev;
};

struct State {
  std::vector<int32_t> stack;       // the backtracking stack
  std::vector<Capture> captures;    // the capture stack
  std::vector<int32_t> cap_index;   // per group: its latest record, or -1
  int32_t pos = 0;
  int32_t search_start = 0;
  const uint8_t* subject = nullptr;
  int32_t length = 0;
  int32_t closing_counter = 0;

  int64_t steps = 0;
  int64_t step_limit = 0;
  int32_t recursion = 0;  // recursions in progress
  int32_t depth = 0;      // pattern levels in progress (recursions included)
  int32_t max_recursion = 0;
  int32_t max_depth = 0;
  int64_t max_stack_bytes = 0;  // the two stacks together

  __attribute__((always_inline)) void Step() {
    if (__builtin_expect(++steps > step_limit, 0)) StepLimitReached();
  }
  void Charge(int64_t n) {
    steps += n;
    if (steps > step_limit) throw LimitReached{SearchStatus::kStepLimit};
  }
  __attribute__((always_inline)) void Push(int32_t v) {
    if (__builtin_expect(stack.size() == stack.capacity(), 0)) Grow();
    stack.push_back(v);
  }
  __attribute__((always_inline)) int32_t Pop() {
    int32_t v = stack.back();
    stack.pop_back();
    return v;
  }
  __attribute__((always_inline)) void PushCapture(int32_t group, int32_t start) {
    if (__builtin_expect(captures.size() == captures.capacity(), 0)) GrowCaptures();
    captures.push_back(Capture{group, start, -1, 0, cap_index[group]});
    cap_index[group] = static_cast<int32_t>(captures.size()) - 1;
  }
  // Drops the capture records above `size`, newest first, restoring the group
  // index as it was before each was pushed.
  void TruncateCaptures(size_t size) {
    while (captures.size() > size) {
      const Capture& c = captures.back();
      cap_index[c.group] = c.prev;
      captures.pop_back();
    }
  }
  void EnterRecursion(int32_t levels) {
    if (++recursion > max_recursion) throw LimitReached{SearchStatus::kRecursionLimit};
    depth += levels;
    if (depth > max_depth) throw LimitReached{SearchStatus::kRecursionLimit};
  }
  void LeaveRecursion(int32_t levels) {
    --recursion;
    depth -= levels;
  }

 private:
  [[noreturn]] __attribute__((noinline, cold)) static void StepLimitReached();
  __attribute__((noinline, cold)) void Grow();
  __attribute__((noinline, cold)) void GrowCaptures();
};

enum class Kind : uint8_t {
  kEmpty,
  kLiteral,
  kCharacterSet,
  kClassTest,
  kAnchor,
  kStartOfSearch,
  kSequence,
  kAlternation,
  kGroupMark,
  kBackReference,
  kRepeat,
  kGreedyRepeat,
  kLazyRepeat,
  kPossessiveRepeat,
  kAtomicGroup,
  kAssertion,
  kConditional,
  kRecursion,
};

class Node {
 public:
  explicit Node(Kind kind) : kind(kind) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  virtual bool TryMatch(State& s) const = 0;
  virtual bool RetryMatch(State& s) const = 0;

  // For nodes that always match exactly one byte (sets, classes, one-byte
  // literals): the bytes they accept, so that repeats can loop without calls.
  const ByteSet* OneByte() const { return one_byte_; }
  // -1 when the node moves leftwards, else +1.
  int32_t Direction() const { return backward_ ? -1 : 1; }
  bool IsBackward() const { return backward_; }

  const Kind kind;
  int32_t height = 1;  // levels of nodes below and including this one

 protected:
  const ByteSet* one_byte_ = nullptr;
  bool backward_ = false;
};

// Every call into a child goes through these: one step each. (The matcher
// itself uses its own versions that run the leaf kinds without a virtual
// call.)
inline bool Try(const Node* n, State& s) {
  s.Step();
  return n->TryMatch(s);
}
inline bool Retry(const Node* n, State& s) {
  s.Step();
  return n->RetryMatch(s);
}

class Empty final : public Node {
 public:
  Empty() : Node(Kind::kEmpty) {}
  bool TryMatch(State&) const override { return true; }
  bool RetryMatch(State&) const override { return false; }
};

class Literal final : public Node {
 public:
  Literal(std::string bytes, bool backward, bool case_insensitive);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  const std::string& Bytes() const { return bytes_; }
  bool CaseInsensitive() const { return case_insensitive_; }

 private:
  std::string bytes_;  // upper-cased when case-insensitive
  bool case_insensitive_;
  ByteSet first_;      // the one-byte form
};

// A set, a stock class or a named class: one byte from `bytes`. The set's
// ranges, single bytes and embedded classes are folded into the bit set when
// it is built (ranges by signed comparison); `kind` tells which it was.
class ByteClass final : public Node {
 public:
  ByteClass(Kind kind, const ByteSet& bytes, bool backward);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  const ByteSet& Bytes() const { return bytes_; }

 private:
  ByteSet bytes_;
};

enum class AnchorType : uint8_t {
  kStartOfSubject,
  kEndOfSubject,
  kStartOfLine,
  kEndOfLine,
  kWordBoundary,
};

class Anchor final : public Node {
 public:
  Anchor(AnchorType type, bool negated) : Node(Kind::kAnchor), type(type), negated(negated) {}
  bool TryMatch(State& s) const override;
  bool RetryMatch(State&) const override { return false; }
  const AnchorType type;
  const bool negated;
};

class StartOfSearch final : public Node {
 public:
  StartOfSearch() : Node(Kind::kStartOfSearch) {}
  bool TryMatch(State& s) const override { return s.pos == s.search_start; }
  bool RetryMatch(State&) const override { return false; }
};

class Sequence final : public Node {
 public:
  Sequence(std::vector<Node*> children, bool backward);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  // In the order written (execution runs them reversed when backward).
  const std::vector<Node*>& Children() const { return children_; }

 private:
  bool Forward(State& s, int32_t next) const;
  std::vector<Node*> children_;
  std::vector<const Node*> order_;  // in execution order
};

class Alternation final : public Node {
 public:
  explicit Alternation(std::vector<Node*> alternatives);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  const std::vector<Node*>& Alternatives() const { return alternatives_; }

 private:
  std::vector<Node*> alternatives_;
};

class GroupMark final : public Node {
 public:
  GroupMark(int32_t group, bool opening) : Node(Kind::kGroupMark), group(group), opening(opening) {}
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  int32_t group;  // set when named groups are numbered
  const bool opening;
  int32_t name = -1;  // index into the named-group table, or -1
};

class BackReference final : public Node {
 public:
  BackReference(int32_t group, bool backward, bool case_insensitive);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  int32_t group;             // -1: unresolved, never matches
  std::string name;          // to resolve, when given by name
  const bool case_insensitive;
};

// Exact count (minimum = maximum).
class Repeat final : public Node {
 public:
  Repeat(Node* child, int32_t count);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  Node* const child;
  const int32_t count;
};

// GreedyRepeat, LazyRepeat and PossessiveRepeat: a minimum and a number of
// optional repetitions (maximum - minimum).
class RangeRepeat final : public Node {
 public:
  RangeRepeat(Kind kind, Node* child, int32_t minimum, int32_t optional);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  Node* const child;
  const int32_t minimum;
  const int32_t optional;

  // Set when the compile finishes, for a greedy or lazy repeat of a one-byte
  // child in a forward sequence: what the rest of the sequence needs at the
  // position the repeat leaves, so that its retries go straight past
  // positions where the rest must fail (they would fail there at once,
  // changing nothing, and the repeat would be retried again).
  bool has_follow = false;  // the rest starts by consuming a byte of `follow`
  ByteSet follow;
  bool follow_end = false;  // the rest needs the end of the subject

 private:
  bool GreedyTry(State& s) const;
  bool GreedyRetry(State& s) const;
  int32_t Extend(State& s, int32_t done) const;
  bool LazyRetry(State& s) const;
};

class AtomicGroup final : public Node {
 public:
  explicit AtomicGroup(Node* child);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  Node* const child;
};

class Assertion final : public Node {
 public:
  Assertion(Node* child, bool negative);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  Node* const child;
  const bool negative;
};

class Conditional final : public Node {
 public:
  Conditional(int32_t group, Node* condition, Node* yes, Node* no);
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  int32_t group;      // -1 with a condition node
  Node* condition;    // a lookahead or lookbehind, or null
  std::string name;   // the condition's text, to resolve as a group name
  Node* const yes;    // null: an empty yes-branch
  Node* const no;     // null: no no-branch
};

class Recursion final : public Node {
 public:
  explicit Recursion(int32_t target) : Node(Kind::kRecursion), target_group(target) {}
  bool TryMatch(State& s) const override;
  bool RetryMatch(State& s) const override;
  int32_t target_group;   // -1: by name
  std::string name;
  const Node* target = nullptr;  // null: unresolved, matches empty
};

}  // namespace rx
