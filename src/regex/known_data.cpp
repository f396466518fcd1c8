/*
 * Keeps a constant table of regular expression texts and looks one up by index, so the order of
 * the entries is the numbering callers rely on.
 */
#include "regex/known_data.h"

namespace {

// Each backslash is one byte of the pattern.
const char* const kPatterns[kKnownDataKinds] = {
    R"(^http\://[a-zA-Z0-9\-\.]+\.[a-zA-Z]{2,3}(/\S*)?$)",
    R"(^[0-9a-zA-Z_\.]+@([0-9a-zA-Z_\-]+?\.){1,2}[a-zA-Z]{2,4}$)",
    R"(^(?:(?:25[0-5]|2[0-4][0-9]|[01][0-9][0-9]|[0-9]?[0-9])(?(?=\.?[0-9])\.)){4}$)",
    R"(^\(\d{3}\) ?\d{3}[- ]\d{4}$)",
    R"(^\+[1-9] \(\d{3}\) ?\d{3}[- ]\d{4}$)",
    R"(^\d{5}$|^\d{5}-\d{4}$)",
    R"(^[a-zA-Z][0-9][a-zA-Z]\s?[0-9][a-zA-Z][0-9]$)",
    R"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)"
    R"((?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)",
    R"(^[hH][tT][tT][pP][sS]?://)"
    R"((?:(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?\.)+[a-zA-Z](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)"
    R"(|[0-9]{1,3}(?:\.[0-9]{1,3}){3}))"
    R"((?::[0-9]{1,5})?(?:[/?#]\S*)?$)",
};

}  // namespace

const char* KnownDataPattern(int32_t kind) {
  // The index is signed, so both ends are tested: -1 and 9 give null, 8 is the last entry.
  if (kind < 0 || kind >= kKnownDataKinds) return nullptr;
  // Adjacent literals with no comma between them join, so kinds 7 and 8 span several lines yet
  // fill one slot each.
  return kPatterns[kind];
}
