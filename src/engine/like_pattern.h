#pragma once
// Translation of an SQL `like` pattern into the pattern language of the
// engine's regular expressions.
//
//   1. each of the seven characters . + * [ ] ( ) gets a backslash in front;
//   2. every _ becomes . (any one character);
//   3. every % becomes .* (any run of characters).
// Everything else passes unchanged, the pattern characters ? ^ $ | { } and
// the backslash among them. The result is used as an unanchored search, so a
// `like` operand matches anywhere in the value.

#include <string>
#include <string_view>

// Writes the translation of `pattern` into `out` (replacing its contents).
void LikeToRegExpInto(std::string_view pattern, std::string& out);

// Holds the last translation, so that a rule whose operand does not change
// from row to row translates it once.
class LikeMemo {
 public:
  // The translation of `pattern`; valid until the next call.
  const std::string& Translate(std::string_view pattern);

 private:
  bool valid_ = false;
  std::string pattern_;
  std::string regexp_;
};
