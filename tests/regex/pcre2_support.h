#pragma once
// A small wrapper over PCRE2's 8-bit interpreter (no JIT), the reference the
// differential tests compare the pattern engine with.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Pcre2Pattern {
 public:
  // Compiles `pattern` with PCRE2 `options`; ok() is false when PCRE2
  // refuses it.
  Pcre2Pattern(std::string_view pattern, uint32_t options);
  ~Pcre2Pattern();
  Pcre2Pattern(const Pcre2Pattern&) = delete;
  Pcre2Pattern& operator=(const Pcre2Pattern&) = delete;

  bool ok() const { return code_ != nullptr; }

  // Searches from offset 0. Returns 1 (match), 0 (no match) or -1 (error,
  // such as a limit). With `groups`, a match fills it with start, end pairs
  // for groups 0..highest, -1 -1 for a group that took no part.
  int Match(std::string_view subject, std::vector<int32_t>* groups = nullptr) const;

 private:
  void* code_ = nullptr;
  void* data_ = nullptr;
};

// Bytes from lower-case hex, and printable text with \xHH escapes.
std::string FromHex(std::string_view hex);
std::string Printable(std::string_view bytes);
