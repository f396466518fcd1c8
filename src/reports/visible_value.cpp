/*
 * Appends one value to the caller's HTML as marked-up text. NULL, empty text and text of only
 * blanks and tabs each return early with a single mark. Any other text is split into a leading
 * run, a middle and a trailing run, written in that order, so a tab is marked differently at an
 * end than inside.
 */
#include "reports/visible_value.h"

#include <cstdio>

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

void AppendEscaped(std::string& html, char c) {
  switch (c) {
    case '&': html += "&amp;"; break;
    case '<': html += "&lt;"; break;
    case '>': html += "&gt;"; break;
    case '"': html += "&quot;"; break;
    case '\'': html += "&#39;"; break;
    default: html += c;
  }
}

void AppendCount(std::string& html, size_t n, const char* one, const char* many) {
  // Enough for a 20-digit count, a space, "blanks" and the terminator: 28 bytes.
  char text[32];
  std::snprintf(text, sizeof text, "%zu %s", n, n == 1 ? one : many);
  html += text;
}

// A run of blanks and tabs at one end of the text: one mark, its title
// naming the blanks and tabs in the order they stand.
void AppendEdge(std::string& html, std::string_view run, const char* where) {
  // `where` enters the attribute unescaped, so it must stay free of markup characters.
  html += "<span class=\"ws\" title=\"";
  html += where;
  html += ": ";
  // Each pass takes one stretch of equal characters: two tabs and a blank give "2 tabs, 1 blank".
  for (size_t i = 0; i < run.size();) {
    size_t j = i;
    while (j < run.size() && run[j] == run[i]) ++j;
    if (i > 0) html += ", ";
    if (run[i] == ' ')
      AppendCount(html, j - i, "blank", "blanks");
    else
      AppendCount(html, j - i, "tab", "tabs");
    i = j;
  }
  html += "\">";
  for (char c : run) html += c == ' ' ? "\xC2\xB7" : "\xE2\x87\xA5";  // middle dot, tab arrow
  html += "</span>";
}

void AppendInner(std::string& html, std::string_view text) {
  for (char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass as control
    // characters below.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\t') {
      html += "<span class=\"ctl\" title=\"tab\">\xE2\x87\xA5</span>";
    } else if (c == '\r') {
      html += "<span class=\"ctl\" title=\"carriage return\">\xE2\x90\x8D</span>";
    } else if (c == '\n') {
      html += "<span class=\"ctl\" title=\"line break\">\xE2\x86\xB5</span>\n";
    } else if (u < 0x20 || u == 0x7f) {
      char mark[96];
      std::snprintf(mark, sizeof mark,
                    "<span class=\"ctl\" title=\"control character 0x%02X\">\\x%02X</span>", u, u);
      html += mark;
    } else {
      AppendEscaped(html, c);
    }
  }
}

}  // namespace

void AppendVisibleValue(std::string& html, std::string_view text, bool isNull) {
  if (isNull) {
    html += "<span class=\"null\" title=\"NULL: no value\">NULL</span>";
    return;
  }
  if (text.empty()) {
    html += "<span class=\"empty\" title=\"empty text\">empty</span>";
    return;
  }
  size_t lead = 0;
  while (lead < text.size() && IsBlankOrTab(text[lead])) ++lead;
  if (lead == text.size()) {
    // Only blanks and tabs: one mark says it all.
    AppendEdge(html, text, "only");
    return;
  }
  // A character other than blank or tab stands at `lead`, so the middle is never empty and the
  // runs cannot overlap.
  size_t end = text.size();
  while (end > lead && IsBlankOrTab(text[end - 1])) --end;
  if (lead > 0) AppendEdge(html, text.substr(0, lead), "leading");
  AppendInner(html, text.substr(lead, end - lead));
  if (end < text.size()) AppendEdge(html, text.substr(end), "trailing");
}
