#include "engine/key_names.h"

std::string_view StripKeyName(std::string_view entry) {
  size_t b = 0;
  size_t e = entry.size();
  while (b < e && (entry[b] == '"' || entry[b] == '[' || entry[b] == '\'')) ++b;
  while (e > b && (entry[e - 1] == '"' || entry[e - 1] == ']' || entry[e - 1] == '\'')) --e;
  return entry.substr(b, e - b);
}

void JoinKeyValues(const std::vector<std::string_view>& values, const std::vector<uint16_t>& positions,
                   std::string& out) {
  out.clear();
  bool first = true;
  for (const uint16_t p : positions) {
    if (!first) out += ',';
    first = false;
    if (p < values.size()) out += values[p];
  }
}
