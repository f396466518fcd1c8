// The pattern compiler: a recursive-descent parser over the tokenizer's
// tokens, building the node tree into a Program, then the finishing steps
// (group numbers, references by name and number).
//
// Grammar, each level calling the next:
//   alternative := list ('|' list)*
//   list        := item*            (up to the end, a meta '|' or a meta ')')
//   item        := atom quantifier?
//   atom        := literal run | anchor | class or set | back reference | group
//
// The parser never rejects input; every fallback is noted where it happens.
// It recurses once per group level, and the group nesting is bounded
// (RegExpLimits::max_nesting): past the bound, or past the node bound, the
// parser stops, and the program records the limit, so that the stack never
// depends on how deeply a pattern nests.

#include <algorithm>
#include <cstring>
#include <limits>

#include "regex/program.h"
#include "regex/tokenizer.h"

namespace rx {

namespace {

// Serves both as the maximum of an open-ended repeat and as the ceiling of ClampGroup.
constexpr int32_t kUnbounded = std::numeric_limits<int32_t>::max();

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
// Folds ASCII letters only; bytes from 0x80 up compare exactly.
uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(static_cast<uint8_t>(a[i])) != Lower(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

// A name made only of digits, blanks allowed around them: its number
// (saturating), else -1.
int64_t NameAsNumber(const std::string& name) {
  size_t i = 0;
  while (i < name.size() && IsBlank(static_cast<uint8_t>(name[i]))) ++i;
  const size_t first = i;
  int64_t v = 0;
  while (i < name.size() && IsDigit(static_cast<uint8_t>(name[i]))) {
    // Capping after each digit keeps v * 10 far from overflow, while the cap of 2^40 is still
    // above any int32_t, so a huge number stays recognisably too large for the callers.
    v = std::min<int64_t>(v * 10 + (name[i] - '0'), int64_t{1} << 40);
    ++i;
  }
  // An empty or all-blank name is a name, not the number 0.
  if (i == first) return -1;
  while (i < name.size() && IsBlank(static_cast<uint8_t>(name[i]))) ++i;
  // " 12 " gives 12; "12a" stops at the 'a' before the end and gives -1.
  return i == name.size() ? v : -1;
}

// The C library's classification of the "C" locale.
bool InClass(int test, int c) {
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
  const bool digit = c >= '0' && c <= '9';
  const bool alpha = upper || lower;
  const bool graph = c >= 33 && c <= 126;
  // The codes are the indexes of kNames in ClassByName, so the two lists must keep the same order.
  switch (test) {
    case 0: return alpha || digit;                       // alnum
    case 1: return alpha;                                // alpha
    case 2: return c < 128;                              // ascii
    case 3: return c == ' ' || c == '\t';                // blank
    case 4: return c < 32 || c == 127;                   // cntrl
    case 5: return digit;                                // digit
    case 6: return graph;                                // graph
    case 7: return lower;                                // lower
    case 8: return c >= 32 && c <= 126;                  // print
    case 9: return graph && !alpha && !digit;            // punct
    case 10: return (c >= 9 && c <= 13) || c == ' ';     // space
    case 11: return upper;                               // upper
    case 12: return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');  // xdigit
    default: return false;
  }
}

// Which class a [:name:] text names, compared on 6 bytes (7 for xdigit:);
// -1 for none.
int ClassByName(const std::string& text) {
  static const char* const kNames[] = {"alnum:", "alpha:", "ascii:", "blank:", "cntrl:", "digit:", "graph:",
                                       "lower:", "print:", "punct:", "space:", "upper:", "xdigit:"};
  for (int i = 0; i < 13; ++i) {
    const size_t n = std::strlen(kNames[i]);
    // The colon is part of the comparison: "alpha:" is found, "alpha" is too short and "alphabet:"
    // differs at its sixth byte.
    if (text.size() >= n && text.compare(0, n, kNames[i]) == 0) return i;
  }
  return -1;
}

// The byte sets behind '.' and the shorthand letters, used both for the stock nodes and inside
// [...] sets. From 3 on, an even index is the complement of the odd one before it. Index 0 has no
// bytes: Program::Stock builds it as the empty match.
ByteSet StockBytes(int index) {
  ByteSet b;
  switch (index) {
    case 1:  // any byte: a negated set with no members
      b.Invert();
      break;
    case 2:
      b.Add('\n');
      b.Invert();
      break;
    case 3:
    case 4:
      for (int c = 0; c < 256; ++c)
        if (InClass(0, c) || c == '_') b.Add(static_cast<uint8_t>(c));
      if (index == 4) b.Invert();
      break;
    case 5:
    case 6:
      // Narrower than class 10 of InClass, which also holds the vertical tab and the form feed.
      for (uint8_t c : {' ', '\t', '\r', '\n'}) b.Add(c);
      if (index == 6) b.Invert();
      break;
    case 7:
    case 8:
      for (int c = '0'; c <= '9'; ++c) b.Add(static_cast<uint8_t>(c));
      if (index == 8) b.Invert();
      break;
    default:
      break;
  }
  return b;
}

// Raised when a compile bound is reached; unwinds the parser at once.
struct CompileStopped {};

// Works on the current token and two tokens of lookahead. A parse method starts with cur_ on the
// first token it handles and leaves it on the first one after its construct. Flags passed by
// reference let a mode switch reach the items that follow it; a local copy confines the switch to
// a group. Reaching a bound throws through all levels up to Compile.
class Parser {
 public:
  Parser(Program& program, std::string_view pattern, int32_t flags)
      : prog_(program), pattern_(pattern), lex_(pattern, (flags & FreeSpacing) != 0) {
    // All three tokens must be filled before parsing starts, because the methods test la1_ and
    // la2_ without reading ahead themselves. The tokenizer therefore runs ahead of the parser and
    // gets its free-spacing setting once, here.
    cur_ = lex_.Next();
    la1_ = lex_.Next();
    la2_ = lex_.Next();
  }

  Node* ParseTop(int32_t flags) {
    Node* top = ParseAlternative(flags);
    // An unmatched ')' ends the compilation: the rest is ignored.
    return top;
  }

  std::vector<Node*> plain_groups;  // node of group n at n - 1

 private:
  // ---- tokens ----
  void Advance() {
    // The shift must go in this order, or a token would be overwritten before it is passed on.
    cur_ = la1_;
    la1_ = la2_;
    la2_ = lex_.Next();
  }
  // Meta and Plain are both false for the end token, so a loop waiting for a certain byte has to
  // test cur_.end as well.
  static bool Meta(const Token& t, uint8_t c) { return !t.end && t.meta && t.ch == c; }
  static bool Plain(const Token& t, uint8_t c) { return !t.end && !t.meta && t.ch == c; }
  static bool Quantifier(const Token& t) {
    return !t.end && t.meta && (t.ch == '*' || t.ch == '+' || t.ch == '?' || t.ch == '{');
  }
  // Outside the pattern this gives 0, which is neither a blank, a digit nor ')', so the raw scans
  // in ParseConditional stop at the end by themselves.
  uint8_t RawAt(int32_t pos) const {
    return pos >= 0 && pos < static_cast<int32_t>(pattern_.size()) ? static_cast<uint8_t>(pattern_[pos]) : 0;
  }

  // ---- nodes ----
  template <typename T, typename... Args>
  T* Make(Args&&... args) {
    // Tested before the node is made. Stock nodes bypass this test, but there are at most 17 of
    // them in a program, since one is made per index and then shared.
    if (static_cast<int64_t>(prog_.NodeCount()) >= prog_.limits.max_nodes) Stop(SearchStatus::kPatternTooLarge);
    return prog_.Make<T>(std::forward<Args>(args)...);
  }
  [[noreturn]] void Stop(SearchStatus why) {
    // kMatch stands for "no limit met so far"; the first reason recorded is kept.
    if (prog_.status == SearchStatus::kMatch) prog_.status = why;
    throw CompileStopped{};
  }
  Node* Stock(int index, int32_t flags) {
    // The backward twins of stock sets 1 to 8 sit at 9 to 16. The empty match at 0 consumes
    // nothing and needs no twin.
    if (index != 0 && (flags & Backward) != 0) index += 8;
    return prog_.Stock(index);
  }
  Node* Seq(std::vector<Node*> items, int32_t flags) {
    // No items give the shared empty match and a single item is returned unwrapped, so a Sequence
    // made here has at least two. The items stay in pattern order; the direction is passed as a
    // flag.
    if (items.empty()) return prog_.Stock(0);
    if (items.size() == 1) return items[0];
    return Make<Sequence>(std::move(items), (flags & Backward) != 0);
  }

  // ---- grammar ----
  Node* ParseAlternative(int32_t& flags) {
    std::vector<Node*> lists;
    lists.push_back(ParseList(flags));
    // The branches share one flags variable, so a switch in one branch holds for the later ones:
    // in a(?i)b|c the c ignores case too.
    while (Meta(cur_, '|')) {
      Advance();
      lists.push_back(ParseList(flags));
    }
    if (lists.size() == 1) return lists[0];
    return Make<Alternation>(std::move(lists));
  }

  Node* ParseList(int32_t& flags) {
    std::vector<Node*> items;
    while (!cur_.end && !Meta(cur_, '|') && !Meta(cur_, ')')) {
      // ParseItem consumes at least one token, so the loop ends. A mode switch returns null: it
      // adds no node but has changed flags for the next items.
      if (Node* item = ParseItem(flags)) items.push_back(item);
    }
    return Seq(std::move(items), flags);
  }

  Node* ParseItem(int32_t& flags) {
    Node* atom = ParseAtom(flags);
    // A quantifier after a mode switch has nothing to repeat; it is met as the next atom and
    // becomes a literal, as does the '*' in (?i)*.
    if (atom == nullptr) return nullptr;  // a mode switch
    // One quantifier is taken per atom, so in a** the second '*' is a literal that follows the
    // repeat.
    if (!Quantifier(cur_)) return atom;
    return ParseQuantifier(atom);
  }

  Node* ParseQuantifier(Node* atom) {
    // The defaults describe '*'; '+' and '?' change one bound, braces set both.
    int32_t lo = 0, hi = kUnbounded;
    const uint8_t q = cur_.ch;
    Advance();
    if (q == '+') {
      lo = 1;
    } else if (q == '?') {
      hi = 1;
    } else if (q == '{') {
      std::string text;
      // Without a closing '}' the rest of the pattern is taken as the text of the braces.
      while (!cur_.end && !Meta(cur_, '}')) {
        text.push_back(static_cast<char>(cur_.ch));
        Advance();
      }
      if (Meta(cur_, '}')) Advance();
      // The atom is left out of the tree, as in a{0} or a{,5}. A group inside it keeps its number
      // and its entry in plain_groups, so later groups are not renumbered.
      if (!ReadBraces(text, &lo, &hi)) return prog_.Stock(0);
    }
    // With no range to choose from, {3}? and {3}+ build the same node as {3}.
    if (lo == hi) {
      if (Meta(cur_, '?') || Meta(cur_, '+')) Advance();  // ignored
      return Make<Repeat>(atom, lo);
    }
    Kind kind = Kind::kGreedyRepeat;
    if (Meta(cur_, '?')) {
      kind = Kind::kLazyRepeat;
      Advance();
    } else if (Meta(cur_, '+')) {
      kind = Kind::kPossessiveRepeat;
      Advance();
    }
    // The node takes the minimum and the number of further rounds: {2,5} passes 2 and 3. The
    // subtraction cannot overflow, because lo is between 0 and 999.
    return Make<RangeRepeat>(kind, atom, lo, hi - lo);
  }

  // The text inside {...}: false when the atom and its repeat are to be an
  // empty match (no leading digit, or a maximum of 0).
  static bool ReadBraces(const std::string& t, int32_t* lo, int32_t* hi) {
    size_t i = 0;
    while (i < t.size() && IsBlank(static_cast<uint8_t>(t[i]))) ++i;
    if (i >= t.size() || !IsDigit(static_cast<uint8_t>(t[i]))) return false;
    int32_t m = 0;
    // At most three digits count, and further ones are skipped: {1234} means 123.
    for (int k = 0; k < 3 && i < t.size() && IsDigit(static_cast<uint8_t>(t[i])); ++k, ++i) m = m * 10 + (t[i] - '0');
    // Without a comma the maximum equals the minimum. With one, {2,} is unbounded and {2, 5} gives
    // 5, as anything before the next digit is passed over.
    const size_t comma = t.find(',', i);
    int32_t n = m;
    if (comma != std::string::npos) {
      size_t j = comma + 1;
      while (j < t.size() && !IsDigit(static_cast<uint8_t>(t[j]))) ++j;  // blanks, other bytes
      if (j < t.size()) {
        n = 0;
        for (int k = 0; k < 3 && j < t.size() && IsDigit(static_cast<uint8_t>(t[j])); ++k, ++j)
          n = n * 10 + (t[j] - '0');
      } else {
        n = kUnbounded;
      }
    }
    // A maximum below the minimum is raised to it, so {5,2} acts as {5}.
    if (n < m) n = m;
    if (n == 0) return false;
    *lo = m;
    *hi = n;
    return true;
  }

  Node* ParseAtom(int32_t& flags) {
    // A copy, because Advance replaces cur_ while the token's byte is still needed below.
    const Token t = cur_;
    const bool back = (flags & Backward) != 0;
    // The letters below mean something special only as meta tokens; a plain 'A' or 'w' skips the
    // switch and becomes a literal.
    if (t.meta) {
      switch (t.ch) {
        case '^':
          Advance();
          return Make<Anchor>((flags & LineAnchors) ? AnchorType::kStartOfLine : AnchorType::kStartOfSubject, false);
        case '$':
          Advance();
          return Make<Anchor>((flags & LineAnchors) ? AnchorType::kEndOfLine : AnchorType::kEndOfSubject, false);
        case 'A':
          Advance();
          return Make<Anchor>(AnchorType::kStartOfSubject, false);
        case 'Z':
          Advance();
          return Make<Anchor>(AnchorType::kEndOfSubject, false);
        case 'b':
          Advance();
          return Make<Anchor>(AnchorType::kWordBoundary, false);
        case 'B':
          Advance();
          return Make<Anchor>(AnchorType::kWordBoundary, true);
        case 'G':
          Advance();
          if (flags & AllowStartOfSearch) return Make<StartOfSearch>();
          // Without the flag the token is accepted but places no condition on the match.
          return prog_.Stock(0);
        case '.':
          Advance();
          return Stock((flags & DotMatchesNewline) ? 1 : 2, flags);
        case 'w': Advance(); return Stock(3, flags);
        case 'W': Advance(); return Stock(4, flags);
        case 's': Advance(); return Stock(5, flags);
        case 'S': Advance(); return Stock(6, flags);
        case 'd': Advance(); return Stock(7, flags);
        case 'D': Advance(); return Stock(8, flags);
        case '[':
          // The parsers for sets, references and groups consume their own opening token, so there
          // is no Advance before these calls.
          return ParseSet(flags);
        case '\\':
          return ParseNumberedReference(flags);
        case 'g':
        case 'k':
          // A null result comes back before any token was consumed, so the fall-through to the
          // literal code still finds the letter in cur_.
          if (Node* r = ParseLetterReference(flags)) return r;
          break;  // neither digits nor a name: the letter itself
        case '(':
          return ParseGroup(flags);
        default:
          break;  // * + ? { } and the like with no atom before: literal
      }
    }
    // A run of literal bytes; a byte followed by a quantifier stands alone.
    std::string run(1, static_cast<char>(t.ch));
    // Must be read before Advance, which moves la1_ on by one token.
    const bool alone = Quantifier(la1_);
    Advance();
    if (!alone) {
      // The run stops before a byte that has a quantifier: ab* gives the literal "a", and the next
      // item is b with its '*', so the repeat covers b alone.
      while (!cur_.end && !cur_.meta && !Quantifier(la1_)) {
        run.push_back(static_cast<char>(cur_.ch));
        Advance();
      }
    }
    prog_.literal_bytes += run.size();
    return Make<Literal>(std::move(run), back, (flags & CaseInsensitive) != 0);
  }

  // ---- sets ----
  // At a meta '[' followed by a meta ':': reads [:name:] or [:^name:] up to
  // the closing meta ']'. Sets `*negated`; returns the class, -1 for none.
  int ReadClassName(bool* negated) {
    Advance();  // [
    Advance();  // :
    *negated = false;
    if (Meta(cur_, '^')) {
      *negated = true;
      Advance();
    }
    // The text leaves out the opening colon but keeps the closing one: [:alpha:] gives "alpha:",
    // the form ClassByName compares with.
    std::string text;
    while (!cur_.end && !Meta(cur_, ']')) {
      text.push_back(static_cast<char>(cur_.ch));
      Advance();
    }
    if (Meta(cur_, ']')) Advance();
    // The tokens are consumed by now, so an unknown name is passed over as a whole and just yields
    // -1.
    return ClassByName(text);
  }

  static ByteSet ClassBytes(int test, bool negated) {
    ByteSet b;
    if (test < 0) return b;  // no test: never matches, negated or not
    for (int c = 0; c < 256; ++c)
      if (InClass(test, c) != negated) b.Add(static_cast<uint8_t>(c));
    return b;
  }

  Node* ParseSet(int32_t flags) {
    const bool back = (flags & Backward) != 0;
    // A class written with single brackets, as in [:digit:]+, is an atom of its own; inside a set
    // it is handled in the loop below.
    if (Meta(la1_, ':')) {
      bool negated = false;
      const int test = ReadClassName(&negated);
      return Make<ByteClass>(Kind::kClassTest, ClassBytes(test, negated), back);
    }
    Advance();  // [
    bool negated = false;
    if (Meta(cur_, '^')) {
      negated = true;
      Advance();
    }
    ByteSet members;
    // Runs to a meta ']' or the end of the pattern, so an unclosed set takes all that follows. A
    // ']' that is not meta is an ordinary member.
    while (!cur_.end) {
      if (Meta(cur_, ']')) {
        Advance();
        break;
      }
      if (Meta(cur_, '[') && Meta(la1_, ':')) {
        bool neg = false;
        const int test = ReadClassName(&neg);
        members.AddAll(ClassBytes(test, neg));
        continue;
      }
      if (cur_.meta) {
        int stock = -1;
        switch (cur_.ch) {
          case 'w': stock = 3; break;
          case 'W': stock = 4; break;
          case 's': stock = 5; break;
          case 'S': stock = 6; break;
          case 'd': stock = 7; break;
          case 'D': stock = 8; break;
          default: break;
        }
        // Other meta bytes fall through and are treated like plain ones. A shorthand cannot start
        // a range, because it skips the range test: in [\d-x] the '-' and the x are members of
        // their own.
        if (stock > 0) {
          members.AddAll(StockBytes(stock));
          Advance();
          continue;
        }
      }
      const uint8_t x = cur_.ch;
      // A meta token after the '-' makes no range: where la2_ is the closing ']', as in [a-], the
      // 'a' and the '-' are added one by one.
      if (Meta(la1_, '-') && !la2_.end && !la2_.meta) {
        // A range, by signed comparison: from below 0x80 to 0x80 or above
        // is empty.
        const int lo = static_cast<int8_t>(x), hi = static_cast<int8_t>(la2_.ch);
        // [a-d] runs from 97 to 100 and adds four bytes; [d-a] adds none. The int counter can pass
        // 127 without wrapping, and the cast turns negative values back into bytes from 0x80 up.
        for (int c = lo; c <= hi; ++c) members.Add(static_cast<uint8_t>(c));
        // Consumes the lower end, the '-' and the upper end, also when the range was empty.
        Advance();
        Advance();
        Advance();
        continue;
      }
      members.Add(x);
      Advance();
    }
    // Inverting comes last, so that shorthands, classes and ranges are all in the set: [^\d_]
    // excludes the digits and the underscore.
    if (negated) members.Invert();
    return Make<ByteClass>(Kind::kCharacterSet, members, back);
  }

  // ---- back references ----
  // Up to `most` literal digits; -1 when there are none.
  int64_t ReadDigits(int most) {
    if (cur_.end || cur_.meta || !IsDigit(cur_.ch)) return -1;
    int64_t v = 0;
    for (int k = 0; k < most && !cur_.end && !cur_.meta && IsDigit(cur_.ch); ++k) {
      // Ten digits can reach 9999999999, beyond int32_t, so v has 64 bits and the callers narrow
      // it with ClampGroup.
      v = std::min<int64_t>(v * 10 + (cur_.ch - '0'), int64_t{1} << 40);
      Advance();
    }
    return v;
  }

  // A name up to `delim` (consumed); stops before a meta ')' or at the end.
  std::string ReadName(uint8_t delim) {
    std::string name;
    while (!cur_.end && !Meta(cur_, ')')) {
      // The delimiter counts whether or not the token is meta. If it is missing, the loop stops
      // before the ')' and leaves it for Close.
      if (cur_.ch == delim) {
        Advance();
        break;
      }
      name.push_back(static_cast<char>(cur_.ch));
      Advance();
    }
    return name;
  }

  static int32_t ClampGroup(int64_t v) { return v > kUnbounded ? kUnbounded : static_cast<int32_t>(v); }

  Node* ParseNumberedReference(int32_t flags) {
    Advance();  // the meta backslash
    // A fourth digit is left in place: \1234 refers to group 123 and is followed by a literal '4'.
    const int64_t n = ReadDigits(3);
    return Make<BackReference>(n < 0 ? -1 : ClampGroup(n), (flags & Backward) != 0,
                               (flags & CaseInsensitive) != 0);
  }

  // \g or \k: followed by digits, or by <name> or 'name'; else null.
  Node* ParseLetterReference(int32_t flags) {
    const bool back = (flags & Backward) != 0, ci = (flags & CaseInsensitive) != 0;
    if (!la1_.end && !la1_.meta && IsDigit(la1_.ch)) {
      Advance();
      return Make<BackReference>(ClampGroup(ReadDigits(3)), back, ci);
    }
    if (Plain(la1_, '<') || Plain(la1_, '\'')) {
      const uint8_t delim = la1_.ch == '<' ? '>' : '\'';
      // Passes the letter and then the opening delimiter, so ReadName starts on the name.
      Advance();
      Advance();
      std::string name = ReadName(delim);
      const int64_t n = NameAsNumber(name);
      BackReference* r = Make<BackReference>(n < 0 ? -1 : ClampGroup(n), back, ci);
      // \k<2> is settled here by its number. A real name waits in the list for Finish, because its
      // group may stand further on in the pattern.
      if (n < 0) {
        r->name = std::move(name);
        prog_.named_references.push_back(r);
      }
      return r;
    }
    return nullptr;
  }

  // ---- groups ----
  void Close() {
    if (Meta(cur_, ')')) Advance();  // a missing ')' at the end is supplied
  }

  Node* Capture(int32_t number, Node* content, int32_t flags, GroupMark** marks) {
    const bool back = (flags & Backward) != 0;
    // Built backward, the marks exchange roles: the last is met first.
    GroupMark* first = Make<GroupMark>(number, !back);
    GroupMark* last = Make<GroupMark>(number, back);
    // Handed back so that a named group, built with number -1, can have its marks numbered in
    // Finish.
    marks[0] = first;
    marks[1] = last;
    return Make<Sequence>(std::vector<Node*>{first, content, last}, back);
  }

  Node* ParseGroup(int32_t& flags) {
    // Counted down again only on a normal return; after a Stop the parser is given up, so the
    // count no longer matters.
    if (++nesting_ > prog_.limits.max_nesting) Stop(SearchStatus::kNestingLimit);
    Advance();  // (
    Node* result = nullptr;
    if (Meta(cur_, '?')) {
      Advance();
      result = ParseExtendedGroup(flags);
    } else {
      // A copy, so that a mode switch inside the group ends with it.
      int32_t inner = flags;
      // The number is taken at the opening parenthesis: in ((a)b) the outer group is 1 and the
      // inner one 2.
      const int32_t number = static_cast<int32_t>(plain_groups.size()) + 1;
      if (number > prog_.limits.max_group) Stop(SearchStatus::kGroupLimit);
      // The slot is reserved before the content is parsed, because nested groups derive their
      // numbers from the vector's size. It stays null until the group's node exists.
      plain_groups.push_back(nullptr);
      Node* content = ParseAlternative(inner);
      Close();
      GroupMark* marks[2];
      result = Capture(number, content, flags, marks);
      plain_groups[number - 1] = result;
    }
    --nesting_;
    return result;
  }

  // After "(?". Returns null for a mode switch.
  Node* ParseExtendedGroup(int32_t& flags) {
    const Token t = cur_;
    int32_t inner = flags;
    if (Plain(t, ':')) {
      Advance();
      Node* content = ParseAlternative(inner);
      Close();
      // No node is made for the group itself; a quantifier after it applies to the content.
      return content;
    }
    // Must be tested before the named group, which also starts with '<'; otherwise the '=' or '!'
    // would be read as the start of a name.
    if (Plain(t, '<') && (Plain(la1_, '=') || Plain(la1_, '!'))) {
      const bool negative = la1_.ch == '!';
      Advance();
      Advance();
      // The content of a lookbehind is built to match backward, from the current position to the
      // left.
      inner = flags | Backward;
      Node* content = ParseAlternative(inner);
      Close();
      return Make<Assertion>(content, negative);
    }
    if (Plain(t, '=') || Plain(t, '!')) {
      Advance();
      // A lookahead inside a lookbehind turns the direction forward again.
      inner = flags & ~Backward;
      Node* content = ParseAlternative(inner);
      Close();
      return Make<Assertion>(content, t.ch == '!');
    }
    if (Plain(t, '<') || Plain(t, '\'') || (Plain(t, 'P') && Plain(la1_, '<'))) {
      uint8_t delim = '>';
      if (Plain(t, 'P')) {
        // Skips the P, so that all three spellings continue on their opening delimiter.
        Advance();
      } else if (t.ch == '\'') {
        delim = '\'';
      }
      Advance();
      std::string name = ReadName(delim);
      // An index, not a reference: a named group inside the content adds to the same vector and
      // may move its elements. Entries stand in the order of the opening parentheses.
      const size_t index = prog_.named.size();
      prog_.named.push_back(NamedGroup{});
      prog_.named[index].name = std::move(name);
      Node* content = ParseAlternative(inner);
      Close();
      GroupMark* marks[2];
      Node* node = Capture(-1, content, flags, marks);
      prog_.named[index].node = node;
      prog_.named[index].marks = {marks[0], marks[1]};
      return node;
    }
    if (Plain(t, '>')) {
      Advance();
      Node* content = ParseAlternative(inner);
      Close();
      return Make<AtomicGroup>(content);
    }
    if (Meta(t, '(')) return ParseConditional(flags);
    if (Plain(t, 'R') || (!t.end && !t.meta && IsDigit(t.ch))) return ParseRecursion();
    // Whatever is none of the forms above is read as mode letters.
    return ParseModes(flags);
  }

  Node* ParseRecursion() {
    Recursion* r = nullptr;
    if (Plain(cur_, 'R')) {
      Advance();
      if (Plain(cur_, '<') || Plain(cur_, '\'')) {
        const uint8_t delim = cur_.ch == '<' ? '>' : '\'';
        Advance();
        std::string name = ReadName(delim);
        const int64_t n = NameAsNumber(name);
        r = Make<Recursion>(n < 0 ? -1 : ClampGroup(n));
        if (n < 0) r->name = std::move(name);
      } else {
        const int64_t n = ReadDigits(10);
        // (?R) without a number means 0, the entry of group_table that Finish fills with the whole
        // pattern.
        r = Make<Recursion>(n < 0 ? 0 : ClampGroup(n));
      }
    } else {
      r = Make<Recursion>(ClampGroup(ReadDigits(10)));
    }
    // Numbered recursions are queued too, since a node can be looked up only after all groups have
    // been built.
    prog_.recursions.push_back(r);
    while (!cur_.end && !Meta(cur_, ')')) Advance();  // anything else up to ')' is ignored
    Close();
    return r;
  }

  // (?imsg-imsg) or (?imsg-imsg:...); other bytes are ignored.
  Node* ParseModes(int32_t& flags) {
    int32_t on = 0, off = 0;
    bool minus = false;
    // Letters count in either case, and those after a '-' go to the off set: (?i-s) turns on
    // CaseInsensitive and turns off DotMatchesNewline.
    while (!cur_.end && !Meta(cur_, ')') && !Plain(cur_, ':')) {
      if (!cur_.meta) {
        int32_t bit = 0;
        switch (Lower(cur_.ch)) {
          case 'i': bit = CaseInsensitive; break;
          case 'm': bit = LineAnchors; break;
          case 's': bit = DotMatchesNewline; break;
          case 'g': bit = AllowStartOfSearch; break;
          case '-': minus = true; break;
          default: break;
        }
        (minus ? off : on) |= bit;
      }
      Advance();
    }
    // Off is applied last, so a mode named on both sides of the '-' ends up off.
    const int32_t changed = (flags | on) & ~off;
    if (Plain(cur_, ':')) {
      Advance();
      // With a ':' the change holds for this group's content only; the caller's flags stay as they
      // were.
      int32_t inner = changed;
      Node* content = ParseAlternative(inner);
      Close();
      return content;
    }
    Close();
    flags = changed;  // for the rest of the enclosing group
    return nullptr;
  }

  Node* ParseConditional(int32_t& flags) {
    // cur_ is the inner meta '('.
    Node* condition = nullptr;
    int32_t group = -1;
    std::string name;
    // Telling a lookbehind from a name takes one byte more than the two lookahead tokens show, so
    // that byte is read from the raw pattern.
    const bool assertion =
        Meta(la1_, '?') && (Plain(la2_, '=') || Plain(la2_, '!') ||
                            (Plain(la2_, '<') && (RawAt(la2_.pos + 1) == '=' || RawAt(la2_.pos + 1) == '!')));
    if (assertion) {
      // The inner parenthesis is itself a complete assertion group, which ParseGroup consumes with
      // its ')'.
      condition = ParseGroup(flags);
    } else {
      // A number: blanks, at most 3 digits, blanks, then ')'.
      int32_t i = cur_.pos + 1;
      while (IsBlank(RawAt(i))) ++i;
      int32_t digits = 0, value = 0;
      // Reads up to four digits so that a number too long is noticed: for (?(1234)a) digits is 4,
      // the test below fails and the text is parsed as a lookahead.
      while (digits < 4 && IsDigit(RawAt(i))) {
        value = value * 10 + (RawAt(i) - '0');
        ++digits;
        ++i;
      }
      while (IsBlank(RawAt(i))) ++i;
      if (digits >= 1 && digits <= 3 && RawAt(i) == ')' && i < static_cast<int32_t>(pattern_.size())) {
        group = value;
        // The scan above looked at raw bytes without moving the tokens; they catch up here.
        Advance();  // (
        while (!cur_.end && !Meta(cur_, ')')) Advance();
        Close();
      } else {
        // Otherwise a positive lookahead for the text, remembered as a name.
        if (++nesting_ > prog_.limits.max_nesting) Stop(SearchStatus::kNestingLimit);
        const int32_t from = cur_.pos + 1;
        Advance();
        int32_t inner = flags & ~Backward;
        Node* content = ParseAlternative(inner);
        const int32_t to = cur_.pos;
        Close();
        --nesting_;
        // The raw text is kept beside the parsed lookahead: for (?(word)a|b) it is "word". Finish
        // uses it as a group name if such a group exists; otherwise the lookahead stays the
        // condition.
        name.assign(pattern_.substr(from, std::max(0, to - from)));
        condition = Make<Assertion>(content, false);
      }
    }
    int32_t inner = flags;
    // A list ends at the first '|', which separates the two parts; later ones belong to the second
    // part, so (?(1)a|b|c) means a, or else b|c.
    Node* yes = ParseList(inner);
    Node* no = nullptr;
    if (Meta(cur_, '|')) {
      Advance();
      no = ParseAlternative(inner);
    }
    Close();
    Conditional* c = Make<Conditional>(group, condition, yes, no);
    if (!assertion && group < 0) {
      c->name = std::move(name);
      prog_.named_conditions.push_back(c);
    }
    return c;
  }

  Program& prog_;
  std::string_view pattern_;
  Tokenizer lex_;
  Token cur_, la1_, la2_;
  int32_t nesting_ = 0;
};

// Returns the first group of that name. Groups that repeat a name share its number, so the number
// is right for all of them.
const NamedGroup* FindNamed(const Program& p, const std::string& name) {
  for (const NamedGroup& g : p.named)
    if (SameNameIgnoringCase(g.name, name)) return &g;
  return nullptr;
}

// The finishing steps, in order.
void Finish(Program& p, Parser& parser) {
  // Entry 0 is the whole pattern. The two tables grow in step: group_numbers[i] is the number of
  // the group at group_table[i].
  p.group_table.assign(1, p.top);
  p.group_numbers.assign(1, 0);
  int32_t highest = 0;
  for (size_t i = 0; i < parser.plain_groups.size(); ++i) {
    p.group_table.push_back(parser.plain_groups[i]);
    p.group_numbers.push_back(static_cast<int32_t>(i) + 1);
    highest = static_cast<int32_t>(i) + 1;
  }
  // Named groups go after all plain ones.
  for (size_t i = 0; i < p.named.size(); ++i) {
    NamedGroup& g = p.named[i];
    const int64_t asNumber = NameAsNumber(g.name);
    int64_t number = asNumber;
    if (number < 0) {
      // A repeated name takes the number of its first use; only earlier entries are searched, as
      // later ones have no number yet. After two plain groups, the names year, month, YEAR get 3,
      // 4 and 3.
      for (size_t j = 0; j < i; ++j) {
        if (NameAsNumber(p.named[j].name) < 0 && SameNameIgnoringCase(p.named[j].name, g.name)) {
          number = p.named[j].number;
          break;
        }
      }
      if (number < 0) number = int64_t{highest} + 1;
    }
    // Compared in 64 bits, before the narrowing below, because a name made of digits can be as
    // large as 2^40.
    if (number > p.limits.max_group) {
      p.status = SearchStatus::kGroupLimit;
      return;
    }
    g.number = static_cast<int32_t>(number);
    highest = std::max(highest, g.number);
    // Replaces the -1 the marks were built with; plain groups had their number from the start.
    for (GroupMark* m : g.marks) m->group = g.number;
    p.group_table.push_back(g.node);
    p.group_numbers.push_back(g.number);
  }
  p.highest_group = highest;
  for (Recursion* r : p.recursions) {
    if (!r->name.empty()) {
      const NamedGroup* g = FindNamed(p, r->name);
      r->target_group = g != nullptr ? g->number : -1;
    }
    if (r->target_group >= 0 && r->target_group < static_cast<int32_t>(p.group_table.size()))
      r->target = p.group_table[r->target_group];
  }
  for (BackReference* b : p.named_references) {
    const NamedGroup* g = FindNamed(p, b->name);
    b->group = g != nullptr ? g->number : -1;
  }
  for (Conditional* c : p.named_conditions) {
    const NamedGroup* g = FindNamed(p, c->name);
    // A known name turns the condition into a test of that group and drops the lookahead built
    // from the same text.
    if (g != nullptr && g->number >= 0) {
      c->group = g->number;
      c->condition = nullptr;
    }
  }
}

}  // namespace

// Makes a stock node on first use and returns that same node afterwards. It can therefore stand at
// several places of the tree and must not be changed for one of them.
Node* Program::Stock(int index) {
  if (stock_[index] == nullptr) {
    if (index == 0) {
      stock_[0] = Make<Empty>();
    } else {
      // Index 11 is index 3 built backward: the same bytes, with the direction flag set.
      const int base = index > 8 ? index - 8 : index;
      const Kind kind = Kind::kCharacterSet;
      stock_[index] = Make<ByteClass>(kind, StockBytes(base), index > 8);
    }
  }
  return stock_[index];
}

void Compile(Program& p, std::string_view pattern, int32_t flags) {
  p.flags = flags;
  // Stays outside the try block, since the constructor only reads tokens and makes no nodes.
  Parser parser(p, pattern, flags);
  try {
    int32_t f = flags;
    p.top = parser.ParseTop(f);
  } catch (const CompileStopped&) {
    // Replaces the unfinished tree by the empty match, so that top is set even after a stop.
    p.top = p.Stock(0);
    return;  // every search reports p.status
  }
  Finish(p, parser);
  // Finish can also end early at the group limit, with references still unresolved, so the
  // analysis is skipped then.
  if (p.status == SearchStatus::kMatch) p.Analyze();
}

}  // namespace rx
