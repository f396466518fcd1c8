/*
 * Puts the public classes in front of the engine: a RegExp owns one compiled rx::Program, a
 * MatchState owns the scratch stacks, and a search joins the two. Compiling must come before
 * searching, since a RegExp without a program answers every search with no match. A compile that
 * runs out of memory is kept as a status in the program instead of being thrown.
 */
#include "regex/regexp.h"

#include <new>

#include "regex/program.h"

const char* SearchStatusName(SearchStatus s) {
  switch (s) {
    case SearchStatus::kMatch: return "match";
    case SearchStatus::kNoMatch: return "no match";
    case SearchStatus::kNestingLimit: return "nesting limit";
    case SearchStatus::kPatternTooLarge: return "pattern too large";
    case SearchStatus::kGroupLimit: return "group limit";
    case SearchStatus::kStepLimit: return "step limit";
    case SearchStatus::kRecursionLimit: return "recursion limit";
    case SearchStatus::kStackLimit: return "stack limit";
    case SearchStatus::kSubjectTooLong: return "subject too long";
    case SearchStatus::kTemplateLimit: return "template limit";
    case SearchStatus::kOutOfMemory: return "out of memory";
  }
  return "?";
}

// Allocated up front, so searches use the state without a null check.
MatchState::MatchState() : state_(std::make_unique<rx::State>()) {}
MatchState::~MatchState() = default;

void MatchState::Trim(size_t keep_bytes) {
  rx::State& s = *state_;
  // Clearing a vector would keep its capacity; swapping with an empty one frees it. Each buffer is
  // judged alone and dropped whole, not shrunk to the bound.
  if (s.stack.capacity() * sizeof(int32_t) > keep_bytes) std::vector<int32_t>().swap(s.stack);
  if (s.captures.capacity() * sizeof(rx::Capture) > keep_bytes) std::vector<rx::Capture>().swap(s.captures);
  if (s.cap_index.capacity() * sizeof(int32_t) > keep_bytes) std::vector<int32_t>().swap(s.cap_index);
}

RegExp::RegExp() = default;
RegExp::~RegExp() = default;
RegExp::RegExp(RegExp&&) noexcept = default;
RegExp& RegExp::operator=(RegExp&&) noexcept = default;

void RegExp::SetLimits(const RegExpLimits& limits) {
  limits_ = limits;
  // The program holds its own copy of the limits, which must follow a change made after compiling.
  if (program_) program_->limits = limits;
}

void RegExp::CompilePattern(const char* pattern, size_t length, int32_t flags) {
  program_.reset();  // every node of the earlier compile goes
  try {
    program_ = std::make_unique<rx::Program>();
    program_->limits = limits_;
    rx::Compile(*program_, std::string_view(pattern, length), flags);
  } catch (const std::bad_alloc&) {
    program_.reset();
    try {
      program_ = std::make_unique<rx::Program>();
      program_->limits = limits_;
      program_->status = SearchStatus::kOutOfMemory;
      program_->top = program_->Stock(0);
    } catch (const std::bad_alloc&) {
      program_.reset();
    }
  }
}

bool RegExp::HasTree() const { return program_ != nullptr && program_->top != nullptr; }

SearchStatus RegExp::CompileStatus() const {
  return program_ != nullptr ? program_->status : SearchStatus::kMatch;
}

int32_t RegExp::HighestGroup() const { return program_ != nullptr ? program_->highest_group : 0; }

bool RegExp::AnchoredAtStart() const { return program_ != nullptr && program_->anchored; }

bool RegExp::OnePass() const { return program_ != nullptr && program_->is_simple; }

size_t RegExp::MemoryUse() const {
  // An estimate: 10 nodes add 960 bytes, 3 group table entries add 24.
  if (program_ == nullptr) return sizeof(RegExp);
  // Nodes average well under 96 bytes with their allocation; literals and
  // names are counted by their bytes.
  return sizeof(RegExp) + sizeof(rx::Program) + program_->NodeCount() * 96 + program_->literal_bytes +
         program_->group_table.size() * 2 * sizeof(int32_t);
}

SearchStatus RegExp::Search(std::string_view subject, int32_t start, MatchState& state,
                            MatchOutcome* outcome) const {
  if (program_ == nullptr) {
    // Empties a reused outcome, so an earlier match is not taken for this one.
    if (outcome != nullptr) outcome->MutableValues().clear();
    return SearchStatus::kNoMatch;
  }
  // True restarts the step count at each call.
  return program_->Search(subject, start, *state.state_, outcome, true);
}

MatchOutcome RegExp::Search(std::string_view subject, int32_t start) const {
  MatchOutcome outcome;
  try {
    MatchState state;
    Search(subject, start, state, &outcome);
  } catch (const std::bad_alloc&) {
    // Drops whatever was written before the allocation failed.
    outcome.MutableValues().clear();
  }
  return outcome;
}
