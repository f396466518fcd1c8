#pragma once
// HTML: a small writer of HTML markup onto a stream the caller owns (and
// keeps alive while the writer is used). Each call writes its piece at once;
// nothing is buffered here, so the stream's state (a full disk) is the
// caller's to check.
//
// Text given to Text() is written unchanged, markup included. Data (database
// values, rule texts, names) must go through Escape() first.

#include <ostream>
#include <string>
#include <string_view>

class HTML {
 public:
  // Starts writing onto `out`.
  void Open(std::ostream& out) { out_ = &out; }

  // The document head with its title (escaped here) and, when `style` is
  // neither null nor empty, that style sheet (written unchanged); `body` 1:
  // the body starts.
  void Head(const std::string& title, const char* style = nullptr, int body = 1);

  // Writes `text` unchanged.
  void Text(const std::string& text);

  void BoldOn();
  void BoldOff();

  // open 1: "<table ATTRS>"; open 0: "</table>". `unused` is 1. `attributes`
  // may be null or empty; a leading blank is added when it has none.
  void Table(int open, int unused, const char* attributes);
  // open 1: "<tr ATTRS>"; open 0: "</tr>". `unused` is 0.
  void TableRow(int open, int unused, const char* attributes);
  // open 1: "<td ATTRS>"; open 0: "</td>".
  void TableElem(int open, const char* attributes);

  // Ends the document; `unused` is 1.
  void Close(int unused = 1);

  // `text` with &, <, >, " and ' replaced by their entities.
  static std::string Escape(const std::string& text);
  // Appends `text`, escaped as Escape() does, to `out`; allocates only when
  // `out` must grow, so a writer that reuses `out` allocates nothing per
  // cell.
  static void AppendEscaped(std::string& out, std::string_view text);

 private:
  void Put(const std::string& s);
  static std::string Attributes(const char* attributes);

  std::ostream* out_ = nullptr;
};
