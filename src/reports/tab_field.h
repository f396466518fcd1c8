#pragma once
// One field of a tab-separated report line.
//
// A field never holds the bytes that end a field or a line: a tab, CR or LF
// in the text is written as the two characters \t, \r or \n, and a backslash
// as \\ (the convention of PostgreSQL's COPY text format), so every line of a
// report is one record whatever its values hold, and a reader gets the text
// back by undoing the four escapes. Every other byte, NUL and invalid UTF-8
// included, is written as it is.

#include <string>
#include <string_view>

// Appends `text`, escaped as above, to `line`. Allocates only when `line`
// must grow.
void AppendTabField(std::string& line, std::string_view text);
