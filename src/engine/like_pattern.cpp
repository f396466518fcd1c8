/*
 * Translates character by character, so that the `.` and `*` written for `_` and `%` are not
 * escaped themselves: `a.b%` becomes `a\.b.*`.
 */
#include "engine/like_pattern.h"

void LikeToRegExpInto(std::string_view pattern, std::string& out) {
  out.clear();
  out.reserve(pattern.size() + 8);
  for (const char c : pattern) {
    switch (c) {
      case '.': case '+': case '*': case '[': case ']': case '(': case ')':
        out += '\\';
        out += c;
        break;
      case '_':
        out += '.';
        break;
      case '%':
        out += ".*";
        break;
      default:
        out += c;
    }
  }
}

const std::string& LikeMemo::Translate(std::string_view pattern) {
  // The flag tells "nothing translated yet" from an empty pattern.
  if (!valid_ || pattern != pattern_) {
    pattern_.assign(pattern);
    LikeToRegExpInto(pattern, regexp_);
    valid_ = true;
  }
  return regexp_;
}
