#pragma once
// Internal to the pattern engine: the tokenizer, which turns pattern bytes
// into tokens (a byte, whether it has its special meaning, where it stood).
// Use regex/regexp.h instead.
//
// It is a small copyable state machine that produces one token per call, so
// the compiler needs no token array (a pattern may be megabytes long). The
// set depth it keeps is its own: it rises at every meta '[' and falls at every
// meta ']', which is not always where the compiler's sets end.

#include <cstdint>
#include <string_view>

namespace rx {

struct Token {
  uint8_t ch = 0;
  bool meta = false;
  bool end = false;   // past the last byte
  int32_t pos = 0;    // where it starts in the pattern
  int32_t len = 0;    // pattern bytes it took
};

class Tokenizer {
 public:
  Tokenizer(std::string_view pattern, bool free_spacing)
      : p_(reinterpret_cast<const uint8_t*>(pattern.data())),
        n_(static_cast<int32_t>(pattern.size())),
        free_spacing_(free_spacing) {}

  Token Next();

 private:
  enum class After : uint8_t { kOther, kBracket, kBracketColon };
  Token Make(uint8_t ch, bool meta, int32_t start);
  Token Escape(int32_t start);
  int32_t Hex(int32_t at, int32_t most, uint32_t* value) const;

  const uint8_t* p_;
  int32_t n_;
  int32_t i_ = 0;
  int32_t depth_ = 0;
  bool free_spacing_;
  bool quoting_ = false;
  int convert_ = 0;  // 0 none, 1 lower, 2 upper
  After after_ = After::kOther;
};

}  // namespace rx
