/*
 * Maps a code to a pattern through a switch over string literals, so the pointer stays valid for
 * the program's life; callers must test for null before using it.
 */
#include "engine/known_patterns.h"

const char* KnownDataPattern(int32_t kind) {
  switch (kind) {
    case 0: return R"(^http\://[a-zA-Z0-9\-\.]+\.[a-zA-Z]{2,3}(/\S*)?$)";
    case 1: return R"(^[0-9a-zA-Z_\.]+@([0-9a-zA-Z_\-]+?\.){1,2}[a-zA-Z]{2,4}$)";
    case 2: return R"(^(?:(?:25[0-5]|2[0-4][0-9]|[01][0-9][0-9]|[0-9]?[0-9])(?(?=\.?[0-9])\.)){4}$)";
    case 3: return R"(^\(\d{3}\) ?\d{3}[- ]\d{4}$)";
    case 4: return R"(^\+[1-9] \(\d{3}\) ?\d{3}[- ]\d{4}$)";
    case 5: return R"(^\d{5}$|^\d{5}-\d{4}$)";
    case 6: return R"(^[a-zA-Z][0-9][a-zA-Z]\s?[0-9][a-zA-Z][0-9]$)";
    default: return nullptr;
  }
}
