#pragma once
// Connection strings: "key=value;key=value;..." as ODBC writes them, also used
// for the SQLite session ("Database=PATH;ReadOnly=1").
//
// Keys compare without regard to case and surrounding blanks. A value may be
// written in braces, "{...}", to hold ';' or '='; a '}' inside braces is
// written "}}". A brace that is never closed makes the rest of the text that
// attribute's value (and marks the string as malformed).
//
// Passwords: the attributes PWD and Password (any case) hold one. Anything
// that leaves the program's memory (project files, settings, the log, the
// screen) goes through StripPasswords first.

#include <string>
#include <vector>

namespace connstr {

struct Attribute {
  std::string key;    // trimmed, as written
  std::string value;  // braces removed, "}}" undoubled
  size_t begin = 0;   // the attribute's raw text in the string: [begin, end)
  size_t end = 0;
  bool malformed = false;  // an unclosed brace
};

// Splits a connection string into its attributes, in order. Empty segments
// (";;") are skipped.
std::vector<Attribute> Parse(const std::string& text);

// True when `key` names a password attribute (PWD, Password; any case).
bool IsPasswordKey(const std::string& key);

// The value of the first attribute whose key equals one of `keys` (any case);
// false when none is there.
bool Find(const std::string& text, std::initializer_list<const char*> keys, std::string& value);

// `text` without its password attributes, and without any malformed
// attribute (whose extent cannot be trusted). The other attributes keep their
// raw text and order.
std::string StripPasswords(const std::string& text);

// The passwords a connection string holds (to scrub them from diagnostics).
std::vector<std::string> Passwords(const std::string& text);

// `text` with "key=value" appended (';' added between when needed). The value
// is written in braces when it holds a character that needs them.
std::string Append(const std::string& text, const std::string& key, const std::string& value);

}  // namespace connstr
