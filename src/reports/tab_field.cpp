/*
 * Appends unescaped runs whole, breaking them only at the four characters that need escaping.
 */
#include "reports/tab_field.h"

void AppendTabField(std::string& line, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char escape = 0;
    switch (text[i]) {
      case '\t': escape = 't'; break;
      case '\r': escape = 'r'; break;
      case '\n': escape = 'n'; break;
      case '\\': escape = '\\'; break;
      default: continue;
    }
    line.append(text.substr(start, i - start));
    line += '\\';
    line += escape;
    start = i + 1;
  }
  // After a final escaped character, start equals text.size(), which substr accepts as an empty
  // tail.
  line.append(text.substr(start));
}
