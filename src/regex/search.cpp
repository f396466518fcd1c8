// The search: every start position from the given one to the end of the
// subject, the first match winning; plus what the compiler works out about a
// tree to skip start positions that cannot match (this never changes a
// result, only how many positions are tried):
//   - a tree that begins with a start-of-subject anchor is tried at 0 only;
//   - a match needs at least min_length bytes, so the last min_length - 1
//     positions are not tried (off for trees with a recursion, which may run
//     a backward group and so consume leftwards);
//   - when every match must begin with a byte from a known set, positions
//     holding another byte are skipped.

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "regex/program.h"

namespace rx {

namespace {

constexpr int64_t kLengthCap = int64_t{1} << 40;

// Zero-width nodes that never move the position.
bool Transparent(const Node* n) {
  switch (n->kind) {
    case Kind::kEmpty:
    case Kind::kAnchor:
    case Kind::kStartOfSearch:
    case Kind::kGroupMark:
    case Kind::kAssertion:
      return true;
    default:
      return false;
  }
}

bool BeginsAtStart(const Node* n) {
  switch (n->kind) {
    case Kind::kAnchor: {
      const auto* a = static_cast<const Anchor*>(n);
      return a->type == AnchorType::kStartOfSubject && !a->negated;
    }
    case Kind::kSequence: {
      if (n->IsBackward()) return false;
      for (const Node* c : static_cast<const Sequence*>(n)->Children()) {
        if (BeginsAtStart(c)) return true;
        if (!Transparent(c)) return false;
      }
      return false;
    }
    case Kind::kAlternation: {
      const auto& alts = static_cast<const Alternation*>(n)->Alternatives();
      if (alts.empty()) return false;
      for (const Node* c : alts)
        if (!BeginsAtStart(c)) return false;
      return true;
    }
    case Kind::kRepeat:
      return BeginsAtStart(static_cast<const Repeat*>(n)->child);
    case Kind::kGreedyRepeat:
    case Kind::kLazyRepeat:
    case Kind::kPossessiveRepeat: {
      const auto* r = static_cast<const RangeRepeat*>(n);
      return r->minimum >= 1 && BeginsAtStart(r->child);
    }
    case Kind::kAtomicGroup:
      return BeginsAtStart(static_cast<const AtomicGroup*>(n)->child);
    default:
      return false;
  }
}

int64_t MinLength(const Node* n) {
  switch (n->kind) {
    case Kind::kLiteral:
      return static_cast<int64_t>(static_cast<const Literal*>(n)->Bytes().size());
    case Kind::kCharacterSet:
    case Kind::kClassTest:
      return 1;
    case Kind::kSequence: {
      int64_t sum = 0;
      for (const Node* c : static_cast<const Sequence*>(n)->Children()) sum = std::min(kLengthCap, sum + MinLength(c));
      return sum;
    }
    case Kind::kAlternation: {
      const auto& alts = static_cast<const Alternation*>(n)->Alternatives();
      if (alts.empty()) return 0;
      int64_t least = kLengthCap;
      for (const Node* c : alts) least = std::min(least, MinLength(c));
      return least;
    }
    case Kind::kRepeat: {
      const auto* r = static_cast<const Repeat*>(n);
      return std::min(kLengthCap, r->count * MinLength(r->child));
    }
    case Kind::kGreedyRepeat:
    case Kind::kLazyRepeat:
    case Kind::kPossessiveRepeat: {
      const auto* r = static_cast<const RangeRepeat*>(n);
      return std::min(kLengthCap, r->minimum * MinLength(r->child));
    }
    case Kind::kAtomicGroup:
      return MinLength(static_cast<const AtomicGroup*>(n)->child);
    case Kind::kConditional: {
      const auto* c = static_cast<const Conditional*>(n);
      return std::min(c->yes ? MinLength(c->yes) : 0, c->no ? MinLength(c->no) : 0);
    }
    default:
      return 0;  // anchors, marks, back references, assertions, recursions
  }
}

enum class First { kConsumes, kTransparent, kUnknown };

// Whether every match of `n` begins by consuming a byte of `out`. Looks at
// no more than `*budget` nodes (kUnknown past that).
First FirstBytes(const Node* n, ByteSet* out, int* budget) {
  if (--*budget < 0) return First::kUnknown;
  if (Transparent(n)) return First::kTransparent;
  switch (n->kind) {
    case Kind::kLiteral:
    case Kind::kCharacterSet:
    case Kind::kClassTest: {
      if (n->IsBackward()) return First::kUnknown;
      if (n->kind == Kind::kLiteral) {
        const auto* l = static_cast<const Literal*>(n);
        const uint8_t b = static_cast<uint8_t>(l->Bytes()[0]);
        for (int c = 0; c < 256; ++c) {
          const uint8_t u = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : static_cast<uint8_t>(c);
          if (l->CaseInsensitive() ? u == b : c == b) out->Add(static_cast<uint8_t>(c));
        }
      } else {
        out->AddAll(static_cast<const ByteClass*>(n)->Bytes());
      }
      return First::kConsumes;
    }
    case Kind::kSequence: {
      if (n->IsBackward()) return First::kUnknown;
      for (const Node* c : static_cast<const Sequence*>(n)->Children()) {
        const First f = FirstBytes(c, out, budget);
        if (f != First::kTransparent) return f;
      }
      return First::kTransparent;
    }
    case Kind::kAlternation: {
      const auto& alts = static_cast<const Alternation*>(n)->Alternatives();
      if (alts.empty()) return First::kUnknown;
      for (const Node* c : alts)
        if (FirstBytes(c, out, budget) != First::kConsumes) return First::kUnknown;
      return First::kConsumes;
    }
    case Kind::kRepeat:
      return FirstBytes(static_cast<const Repeat*>(n)->child, out, budget);
    case Kind::kGreedyRepeat:
    case Kind::kLazyRepeat:
    case Kind::kPossessiveRepeat: {
      const auto* r = static_cast<const RangeRepeat*>(n);
      if (r->minimum < 1) return First::kUnknown;
      return FirstBytes(r->child, out, budget);
    }
    case Kind::kAtomicGroup:
      return FirstBytes(static_cast<const AtomicGroup*>(n)->child, out, budget);
    default:
      return First::kUnknown;
  }
}

// What the children after `i` of a forward sequence need where child `i`
// leaves off; sets the repeat's hints.
void SetFollow(const std::vector<Node*>& children, size_t i, RangeRepeat* r) {
  ByteSet set;
  int budget = 64;
  for (size_t j = i + 1; j < children.size(); ++j) {
    const Node* c = children[j];
    if (c->kind == Kind::kAnchor) {
      const auto* a = static_cast<const Anchor*>(c);
      if (a->type == AnchorType::kEndOfSubject && !a->negated) {
        r->follow_end = true;
        return;
      }
    }
    const First f = FirstBytes(c, &set, &budget);
    if (f == First::kTransparent) continue;
    if (f == First::kConsumes && set.Count() < 256) {
      r->has_follow = true;
      r->follow = set;
    }
    return;
  }
}

}  // namespace

namespace {

// Appends the one-byte items of `n` to `items`: false when `n` is anything
// else (or reads backward).
bool SimpleItems(const Node* n, std::vector<Program::SimpleItem>& items) {
  if (n->IsBackward()) return false;
  if (const ByteSet* one = n->OneByte()) {
    items.push_back({*one, 1, 1});
    return true;
  }
  switch (n->kind) {
    case Kind::kEmpty:
    case Kind::kGroupMark:  // zero-width; no search with captures takes the pass
      return true;
    case Kind::kSequence:
      for (const Node* c : static_cast<const Sequence*>(n)->Children())
        if (!SimpleItems(c, items)) return false;
      return true;
    case Kind::kAlternation: {
      const auto& alts = static_cast<const Alternation*>(n)->Alternatives();
      return alts.size() == 1 && SimpleItems(alts[0], items);
    }
    case Kind::kLiteral: {
      const auto* l = static_cast<const Literal*>(n);
      if (l->CaseInsensitive()) return false;
      for (const char c : l->Bytes()) {
        Program::SimpleItem item;
        item.set.Add(static_cast<uint8_t>(c));
        items.push_back(item);
      }
      return true;
    }
    case Kind::kRepeat: {
      const auto* r = static_cast<const Repeat*>(n);
      const ByteSet* one = r->child->OneByte();
      if (one == nullptr || r->child->IsBackward() || r->count < 0) return false;
      items.push_back({*one, r->count, r->count});
      return true;
    }
    case Kind::kGreedyRepeat:
    case Kind::kPossessiveRepeat: {
      const auto* r = static_cast<const RangeRepeat*>(n);
      const ByteSet* one = r->child->OneByte();
      if (one == nullptr || r->child->IsBackward() || r->minimum < 0 || r->optional < 0) return false;
      items.push_back({*one, r->minimum, int64_t{r->minimum} + r->optional});
      return true;
    }
    default:
      return false;
  }
}

bool Disjoint(const ByteSet& a, const ByteSet& b) {
  for (int i = 0; i < 4; ++i)
    if ((a.bits[i] & b.bits[i]) != 0) return false;
  return true;
}

bool IsAnchor(const Node* n, AnchorType type) {
  if (n->kind != Kind::kAnchor) return false;
  const auto* a = static_cast<const Anchor*>(n);
  return a->type == type && !a->negated;
}

}  // namespace

bool Program::SimpleMatch(std::string_view subject) const {
  const auto* p = reinterpret_cast<const uint8_t*>(subject.data());
  const size_t n = subject.size();
  size_t pos = 0;
  for (const SimpleItem& item : simple) {
    const size_t most = item.maximum < static_cast<int64_t>(n - pos) ? static_cast<size_t>(item.maximum) : n - pos;
    size_t k = 0;
    while (k < most && item.set.Has(p[pos + k])) ++k;
    if (static_cast<int64_t>(k) < item.minimum) return false;
    pos += k;
  }
  return pos == n;
}

void Program::Analyze() {
  // The one-pass form (see SimpleMatch): a forward sequence from a
  // start-of-subject anchor to an end-of-subject anchor, nothing else that
  // refers to groups or recurses anywhere.
  is_simple = false;
  simple.clear();
  const Node* body = top;
  while (body != nullptr && body->kind == Kind::kAlternation &&
         static_cast<const Alternation*>(body)->Alternatives().size() == 1)
    body = static_cast<const Alternation*>(body)->Alternatives()[0];
  if (body != nullptr && body->kind == Kind::kSequence && !body->IsBackward() && recursions.empty() &&
      named_references.empty() && named_conditions.empty()) {
    const std::vector<Node*>& children = static_cast<const Sequence*>(body)->Children();
    std::vector<SimpleItem> items;
    bool ok = children.size() >= 2 && IsAnchor(children.front(), AnchorType::kStartOfSubject) &&
              IsAnchor(children.back(), AnchorType::kEndOfSubject);
    for (size_t i = 1; ok && i + 1 < children.size(); ++i) ok = SimpleItems(children[i], items);
    ok = ok && items.size() <= kSimpleMaxItems;
    // No item taken a variable number of times may take a byte that could
    // begin the rest: the items after it up to the first that must be
    // taken (the end takes no byte).
    for (size_t i = 0; ok && i < items.size(); ++i) {
      if (items[i].minimum == items[i].maximum) continue;
      for (size_t j = i + 1; ok && j < items.size(); ++j) {
        ok = Disjoint(items[i].set, items[j].set);
        if (items[j].minimum > 0) break;
      }
    }
    if (ok) {
      is_simple = true;
      simple = std::move(items);
    }
  }
  anchored = BeginsAtStart(top);
  min_length = recursions.empty() ? MinLength(top) : 0;
  ByteSet set;
  int budget = 10000;
  has_first = FirstBytes(top, &set, &budget) == First::kConsumes && set.Count() < 256;
  if (has_first) {
    first = set;
    if (set.Count() == 1)
      for (int c = 0; c < 256; ++c)
        if (set.Has(static_cast<uint8_t>(c))) first_single = c;
  }
  for (const auto& owned : nodes_) {
    if (owned->kind != Kind::kSequence || owned->IsBackward()) continue;
    const std::vector<Node*>& children = static_cast<const Sequence*>(owned.get())->Children();
    for (size_t i = 0; i + 1 < children.size(); ++i) {
      Node* c = children[i];
      if (c->kind != Kind::kGreedyRepeat && c->kind != Kind::kLazyRepeat) continue;
      auto* r = static_cast<RangeRepeat*>(c);
      if (r->child->OneByte() != nullptr && !r->child->IsBackward()) SetFollow(children, i, r);
    }
  }
}

void Program::Budget(State& s, const RegExpLimits& limits, size_t length) {
  s.steps = 0;
  s.step_limit = limits.step_budget + limits.steps_per_byte * static_cast<int64_t>(length);
  s.max_recursion = limits.max_recursion;
  s.max_depth = limits.max_depth;
  s.max_stack_bytes = limits.max_stack_bytes;
}

SearchStatus Program::Search(std::string_view subject, int32_t start, State& s, MatchOutcome* outcome,
                             bool fresh_budget) const {
  if (outcome != nullptr) outcome->MutableValues().clear();
  if (status != SearchStatus::kMatch) return status;
  if (top == nullptr) return SearchStatus::kNoMatch;
  if (subject.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return SearchStatus::kSubjectTooLong;
  const int32_t length = static_cast<int32_t>(subject.size());
  if (start < 0) start = 0;
  if (fresh_budget) Budget(s, limits, subject.size());
  // The one-pass form, where the search could reach none of its limits: it
  // needs far fewer steps than a whole budget, and no depth or stack to
  // speak of.
  if (is_simple && outcome == nullptr && start == 0 && subject.size() <= kSimpleMaxSubject &&
      s.step_limit - s.steps >= kRegExpStepBudget && s.max_depth >= kRegExpMaxDepth &&
      s.max_stack_bytes >= kRegExpMaxStackBytes && s.max_recursion >= kRegExpMaxRecursion)
    return SimpleMatch(subject) ? SearchStatus::kMatch : SearchStatus::kNoMatch;
  // A view without a data pointer (std::string_view{}) is the empty text;
  // the nodes add positions to the subject pointer, which null does not
  // allow, so it points at a byte of its own instead.
  static constexpr uint8_t kNoBytes[1] = {0};
  s.subject = subject.data() != nullptr ? reinterpret_cast<const uint8_t*>(subject.data()) : kNoBytes;
  s.length = length;
  s.search_start = start;
  int64_t last = int64_t{length} - min_length;
  if (anchored) last = std::min<int64_t>(last, 0);
  try {
    s.Charge(highest_group / 64 + 1);
    s.stack.clear();
    s.captures.clear();
    if (highest_group == 0) {
      s.cap_index.resize(1);
      s.cap_index[0] = -1;
    } else {
      s.cap_index.assign(static_cast<size_t>(highest_group) + 1, -1);
    }
    s.closing_counter = 0;
    for (int64_t p = start; p <= last; ++p) {
      if (has_first) {
        // Skip to the next byte that can begin a match.
        const int64_t from = p;
        if (first_single >= 0) {
          const void* hit = p < length ? std::memchr(s.subject + p, first_single, static_cast<size_t>(length - p))
                                       : nullptr;
          p = hit != nullptr ? static_cast<const uint8_t*>(hit) - s.subject : length;
        } else {
          while (p < length && !first.Has(s.subject[p])) ++p;
        }
        s.Charge((p - from) >> 4);
        if (p >= length || p > last) break;
      }
      s.stack.clear();
      s.TruncateCaptures(0);
      s.PushCapture(0, static_cast<int32_t>(p));
      s.captures[0].counter = -1;
      s.pos = static_cast<int32_t>(p);
      s.recursion = 0;
      s.depth = top->height;
      if (!Try(top, s)) continue;
      s.captures[0].end = s.pos;
      if (outcome != nullptr) {
        s.Charge(highest_group / 64);
        std::vector<int32_t>& v = outcome->MutableValues();
        v.assign(2 * (static_cast<size_t>(highest_group) + 2), -1);
        v[0] = 1;
        v[1] = highest_group;
        for (int32_t n = 0; n <= highest_group; ++n) {
          const int32_t idx = s.cap_index[n];
          if (idx < 0) continue;
          const Capture& c = s.captures[idx];
          const int32_t a = c.start, b = c.end == -1 ? s.pos : c.end;
          v[2 * n + 2] = std::min(a, b);
          v[2 * n + 3] = std::max(a, b);
        }
      }
      return SearchStatus::kMatch;
    }
  } catch (const LimitReached& e) {
    if (outcome != nullptr) outcome->MutableValues().clear();
    return e.status;
  } catch (const std::bad_alloc&) {
    if (outcome != nullptr) outcome->MutableValues().clear();
    return SearchStatus::kOutOfMemory;
  }
  return SearchStatus::kNoMatch;
}

}  // namespace rx
