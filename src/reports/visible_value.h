#pragma once
// How an HTML report shows one database value so that a reader sees what it
// holds, not only what a browser would draw of it:
//
// - a NULL is the word NULL in a dark badge (class "null", titled "NULL: no
//   value"), unlike a text that reads "NULL", which stays plain text;
// - an empty text is the word "empty" in a dashed box (class "empty");
// - blanks and tabs at the start or the end are drawn as a middle dot (one
//   per blank) and an arrow (one per tab) on a yellow mark (class "ws"),
//   titled with what they are ("trailing: 1 blank", "leading: 2 tabs,
//   1 blank");
// - a tab, CR or LF inside the text is drawn as its own mark (class "ctl",
//   titled "tab", "carriage return", "line break"); a line break also breaks
//   the line; other control bytes are shown as \xNN (titled "control
//   character 0xNN");
// - everything else is HTML-escaped (&, <, >, " and ').
//
// The cell shows blanks inside the text as they are (the report's style
// sheet keeps them: white-space pre-wrap on the value columns).

#include <string>
#include <string_view>

// Appends the markup of `text` (or of a NULL when `isNull`) to `html`.
// Allocates only when `html` must grow.
void AppendVisibleValue(std::string& html, std::string_view text, bool isNull);
