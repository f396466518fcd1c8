// Wraps PCRE2 as the reference matcher for the tests and converts bytes to and from readable text.
// The constructor compiles a pattern and allocates match data sized for its groups, which each
// Match call reuses and the destructor frees. The width macro must come before pcre2.h, which uses
// it to map the generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "regex/pcre2_support.h"

#include <pcre2.h>

#include <cstdio>

Pcre2Pattern::Pcre2Pattern(std::string_view pattern, uint32_t options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                   &error, &offset, nullptr);
  if (code == nullptr) return;
  code_ = code;
  data_ = pcre2_match_data_create_from_pattern(code, nullptr);
}

Pcre2Pattern::~Pcre2Pattern() {
  pcre2_match_data_free(static_cast<pcre2_match_data*>(data_));
  pcre2_code_free(static_cast<pcre2_code*>(code_));
}

int Pcre2Pattern::Match(std::string_view subject, std::vector<int32_t>* groups) const {
  auto* code = static_cast<pcre2_code*>(code_);
  auto* data = static_cast<pcre2_match_data*>(data_);
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return 0;
  if (rc < 0) return -1;
  if (groups != nullptr) {
    uint32_t count = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    groups->clear();
    for (uint32_t n = 0; n <= count; ++n) {
      // A successful rc is the highest matched group plus one, so later groups need padding:
      // (a)|(b) on "a" gives rc 2 and 0 1 0 1 -1 -1. Groups skipped below rc are PCRE2_UNSET.
      if (static_cast<int>(n) < rc && ov[2 * n] != PCRE2_UNSET) {
        groups->push_back(static_cast<int32_t>(ov[2 * n]));
        groups->push_back(static_cast<int32_t>(ov[2 * n + 1]));
      } else {
        groups->push_back(-1);
        groups->push_back(-1);
      }
    }
  }
  return 1;
}

std::string FromHex(std::string_view hex) {
  // Setting bit 0x20 lowercases letters, so "4A" and "4a" both give 74. Input must be hex digits;
  // nothing is checked.
  auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1])));
  return out;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  // The unsigned type keeps bytes from 0x80 up from being sign-extended.
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}
