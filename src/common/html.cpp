/*
 * Builds HTML by sending small fragments through Put to the borrowed stream. Head starts the
 * document, the table calls write matching opening and closing tags according to their flag, and
 * Close ends it; nothing checks the nesting, so callers must pair the calls themselves.
 */
#include "common/html.h"

// Until Open has set a stream, output is dropped silently. Writing by size lets NUL bytes through.
void HTML::Put(const std::string& s) {
  if (out_ != nullptr) out_->write(s.data(), static_cast<std::streamsize>(s.size()));
}

// Turns "border=1" into " border=1" so it can follow the tag name directly; the text is not
// escaped.
std::string HTML::Attributes(const char* attributes) {
  if (attributes == nullptr || *attributes == '\0') return "";
  std::string a = attributes;
  if (a.front() != ' ') a.insert(a.begin(), ' ');
  return a;
}

void HTML::Head(const std::string& title, const char* style, int body) {
  Put("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escape(title) +
      "</title>\n");
  if (style != nullptr && *style != '\0') Put(std::string("<style>\n") + style + "</style>\n");
  Put("</head>\n");
  if (body != 0) Put("<body>\n");
}

void HTML::Text(const std::string& text) { Put(text); }

void HTML::BoldOn() { Put("<b>"); }

void HTML::BoldOff() { Put("</b>"); }

void HTML::Table(int open, int, const char* attributes) {
  Put(open != 0 ? "<table" + Attributes(attributes) + ">\n" : "</table>\n");
}

void HTML::TableRow(int open, int, const char* attributes) {
  Put(open != 0 ? "<tr" + Attributes(attributes) + ">" : "</tr>\n");
}

void HTML::TableElem(int open, const char* attributes) {
  Put(open != 0 ? "<td" + Attributes(attributes) + ">" : "</td>");
}

void HTML::Close(int) { Put("</body>\n</html>\n"); }

std::string HTML::Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

// Copies whole runs between special characters; start marks the first byte not yet copied. For
// "a<b", the hit at index 1 appends "a" and "&lt;", start becomes 2, and the final append adds
// "b".
void HTML::AppendEscaped(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&#39;"; break;
      default: continue;
    }
    out.append(text.substr(start, i - start));
    out.append(entity);
    start = i + 1;
  }
  out.append(text.substr(start));
}
