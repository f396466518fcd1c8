#pragma once
// Internal to the pattern engine: a compiled pattern (the tree, the node list
// that owns it, the group table) and the search over it. Use regex/regexp.h
// instead.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "regex/nodes.h"
#include "regex/regexp.h"

namespace rx {

struct NamedGroup {
  std::string name;
  Node* node = nullptr;            // the group's Sequence
  std::vector<GroupMark*> marks;   // its two marks
  int32_t number = -1;             // set when the compile finishes
};

class Program {
 public:
  // Owns every node; all go together.
  template <typename T, typename... Args>
  T* Make(Args&&... args) {
    auto node = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = node.get();
    nodes_.push_back(std::move(node));
    return raw;
  }
  size_t NodeCount() const { return nodes_.size(); }

  // The shared stock classes by index (0 empty, 1 any byte, 2 any byte but
  // line feed, 3 \w, 4 \W, 5 \s, 6 \S, 7 \d, 8 \D; 9-16 are 1-8 built
  // backward), created on first use.
  Node* Stock(int index);

  // Searches from `start` on; see RegExp::Search. With `fresh_budget` the
  // step count starts again, otherwise it goes on from the state's.
  SearchStatus Search(std::string_view subject, int32_t start, State& s, MatchOutcome* outcome,
                      bool fresh_budget) const;

  // Prepares `s` for searches of a subject of `length` bytes under `limits`:
  // the budget for a whole call (template loop included).
  static void Budget(State& s, const RegExpLimits& limits, size_t length);

  // Filled by the compiler.
  Node* top = nullptr;
  std::vector<Node*> group_table;       // entry 0 the top node, then groups
  std::vector<int32_t> group_numbers;   // the number of each entry
  int32_t highest_group = 0;
  std::vector<NamedGroup> named;        // in order of appearance
  std::vector<Recursion*> recursions;
  std::vector<BackReference*> named_references;
  std::vector<Conditional*> named_conditions;
  int32_t flags = 0;
  SearchStatus status = SearchStatus::kMatch;  // a compile limit, if reached
  RegExpLimits limits;
  size_t literal_bytes = 0;

  // Worked out when the compile finishes (Analyze); they only skip start
  // positions that cannot match.
  bool anchored = false;      // every match starts at position 0
  int64_t min_length = 0;     // no match consumes fewer bytes
  bool has_first = false;     // every match starts with a byte from `first`
  ByteSet first;
  int first_single = -1;      // `first` holds only this byte

  // A tree that is a start-of-subject anchor, then one-byte items (sets,
  // classes, literal bytes), each taken between a minimum and a maximum
  // number of times (once, a count, or a greedy or possessive repeat), then
  // an end-of-subject anchor, where no item taken a variable number of
  // times accepts a byte that could begin what follows it: the pattern
  // matches exactly when one greedy pass, giving nothing back, takes the
  // whole subject (the backtracking search would give bytes back only to
  // fail again). Searches without captures then take that pass
  // (SimpleMatch) where the search could reach no limit.
  struct SimpleItem {
    ByteSet set;
    int64_t minimum = 1;
    int64_t maximum = 1;
  };
  bool is_simple = false;
  std::vector<SimpleItem> simple;
  // The longest subject, and the most items, for which the pass stands in
  // for the search: far below what the search could need steps for.
  static constexpr size_t kSimpleMaxSubject = 4096;
  static constexpr size_t kSimpleMaxItems = 32;
  bool SimpleMatch(std::string_view subject) const;

  void Analyze();

 private:
  std::vector<std::unique_ptr<Node>> nodes_;
  std::array<Node*, 17> stock_{};
};

// Builds the tree for `pattern` into `program` (which is empty).
void Compile(Program& program, std::string_view pattern, int32_t flags);

}  // namespace rx
