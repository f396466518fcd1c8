/*
 * Splits pattern bytes into tokens, one for each call of Next, marking every byte as a meta
 * character or a literal and recording where it sits in the pattern. Next deals with quoted runs,
 * comments and set brackets itself and passes the other escapes to Escape; both build their tokens
 * through Make. The same byte can read differently depending on the set depth, the quoting state
 * and the previous token, all kept between calls, so tokens have to be taken in order from the
 * left.
 */
#include "regex/tokenizer.h"

namespace rx {

namespace {

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }
uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

// Callers move i_ past the token first, because the length is taken from it: \x41 at 5 leaves i_
// at 9, so len is 4.
Token Tokenizer::Make(uint8_t ch, bool meta, int32_t start) {
  Token t;
  t.ch = ch;
  t.meta = meta;
  t.pos = start;
  t.len = i_ - start;
  // The '^' and ':' rules inside a set look at the token just before.
  if (meta && ch == '[')
    after_ = After::kBracket;
  else if (meta && ch == ':' && after_ == After::kBracket)
    after_ = After::kBracketColon;
  else
    after_ = After::kOther;
  return t;
}

// Reads up to `most` hex digits at `at`; returns how many.
int32_t Tokenizer::Hex(int32_t at, int32_t most, uint32_t* value) const {
  int32_t k = 0;
  uint32_t v = 0;
  while (k < most && at + k < n_) {
    const int h = HexValue(p_[at + k]);
    if (h < 0) break;
    // Callers ask for at most 8 digits, which just fill 32 bits, so the shift cannot lose any.
    v = v * 16 + static_cast<uint32_t>(h);
    ++k;
  }
  *value = v;
  return k;
}

// A backslash at `start`, not at the end of the pattern.
Token Tokenizer::Escape(int32_t start) {
  const uint8_t d = p_[start + 1];
  if (d >= '0' && d <= '9') {
    i_ = start + 1;  // a back reference; the digits follow as literals
    // \12 becomes a meta backslash of length 1, then the literals 1 and 2.
    return Make('\\', true, start);
  }
  i_ = start + 2;
  switch (d) {
    case 'A': case 'B': case 'D': case 'S': case 'W': case 'Z':
    case 'd': case 'g': case 'k': case 's': case 'w': case 'G':
      return Make(d, true, start);
    case 'b':
      return depth_ == 0 ? Make('b', true, start) : Make(8, false, start);
    case 'a': return Make(7, false, start);
    case 'e': return Make(27, false, start);
    case 'f': return Make(12, false, start);
    case 'n': return Make(10, false, start);
    case 'r': return Make(13, false, start);
    case 't': return Make(9, false, start);
    case 'v': return Make(11, false, start);
    case 'x':
    case 'u': {
      uint32_t v = 0;
      if (start + 2 < n_ && p_[start + 2] == '{') {
        // The digit count is not needed: \x{} gives byte 0, and \x{141} is cut to 0x41.
        Hex(start + 3, 8, &v);
        // Everything up to the closing brace is consumed.
        int32_t j = start + 3;
        while (j < n_ && p_[j] != '}') ++j;
        i_ = j < n_ ? j + 1 : n_;
        return Make(static_cast<uint8_t>(v), false, start);
      }
      const int32_t k = Hex(start + 2, d == 'x' ? 2 : 4, &v);
      // i_ is still just behind the letter, so \xg gives x and then g.
      if (k == 0) return Make(d, false, start);
      i_ = start + 2 + k;
      return Make(static_cast<uint8_t>(v), false, start);
    }
    default:
      return Make(d, false, start);
  }
}

Token Tokenizer::Next() {
  while (true) {
    if (i_ >= n_) {
      Token t;
      t.end = true;
      t.pos = n_;
      return t;
    }
    const int32_t start = i_;
    const uint8_t c = p_[i_];

    // Tested before anything else, so brackets in a quoted run leave depth_ alone: in [\Q]\E] the
    // first ] is a member.
    if (quoting_) {
      if (c == '\\' && i_ + 1 < n_) {
        const uint8_t d = p_[i_ + 1];
        if (d == 'E') {
          quoting_ = false;
          convert_ = 0;
          i_ += 2;
          continue;
        }
        if (d == 'L' || d == 'U') {
          // The first conversion holds until \E: \LAb\UCd\E gives "abcd".
          if (convert_ == 0) convert_ = d == 'L' ? 1 : 2;
          i_ += 2;
          continue;
        }
      }
      ++i_;
      const uint8_t q = convert_ == 1 ? Lower(c) : convert_ == 2 ? Upper(c) : c;
      return Make(q, false, start);
    }

    if (depth_ == 0) {
      if (free_spacing_) {
        if ((c >= 9 && c <= 13) || c == ' ') {
          ++i_;
          continue;
        }
        if (c == '#') {
          while (i_ < n_ && p_[i_] != '\n') ++i_;
          continue;
        }
      }
      if (c == '(' && i_ + 2 < n_ && p_[i_ + 1] == '?' && p_[i_ + 2] == '#') {
        i_ += 3;
        while (i_ < n_ && p_[i_] != ')') ++i_;
        // An unclosed comment has already run to the end, where there is no parenthesis to step
        // over.
        if (i_ < n_) ++i_;
        continue;
      }
    }

    if (c == '\\') {
      if (i_ + 1 >= n_) {
        ++i_;
        return Make('\\', false, start);
      }
      const uint8_t d = p_[i_ + 1];
      if (d == 'Q' || d == 'L' || d == 'U') {
        quoting_ = true;
        if (d != 'Q' && convert_ == 0) convert_ = d == 'L' ? 1 : 2;
        i_ += 2;
        continue;
      }
      // Skipped without Make, so after_ survives and the ^ in [\E^a] still negates.
      if (d == 'E' || (d == 'G' && depth_ > 0)) {
        i_ += 2;
        continue;
      }
      return Escape(start);
    }

    ++i_;
    if (depth_ == 0) {
      switch (c) {
        case '[':
          depth_ = 1;
          return Make(c, true, start);
        case '$': case '(': case ')': case '*': case '+': case '.':
        case '?': case '{': case '|': case '}': case '^':
          return Make(c, true, start);
        default:
          return Make(c, false, start);
      }
    }
    switch (c) {
      case '[':
        ++depth_;
        return Make(c, true, start);
      case ']':
        // For [a[b]c] the depth goes 1, 2, 1, 0, and only then do meta characters count again.
        --depth_;
        return Make(c, true, start);
      case '-':
        return Make(c, true, start);
      case '^':
        return Make(c, after_ == After::kBracket || after_ == After::kBracketColon, start);
      case ':':
        return Make(c, after_ == After::kBracket, start);
      default:
        return Make(c, false, start);
    }
  }
}

}  // namespace rx
