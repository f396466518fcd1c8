#pragma once
// Connection strings: "key=value;key=value;..." as ODBC writes them, also used
// for the SQLite session ("Database=PATH;ReadOnly=1").
//
// Keys compare without regard to case and surrounding blanks. A value may be
// written in braces, "{...}", to hold ';' or '='; a '}' inside braces is
// written "}}". A brace that is never closed makes the rest of the text that
// attribute's value (and marks the string as malformed).
//
// Secrets (passwords and the like) never leave the program's memory: project
// files, settings, the log, reports and the screen get a connection string
// only through StripPasswords. An attribute is a secret when
//   - its key contains, in any case, "pwd", "passw" (PWD, Password, Passwd,
//     SSLPassword, KeyStorePwd ...), "secret" or "token" (ClientSecret,
//     AccessToken ...): the whole attribute;
//   - its value is a URL with a password ("scheme://user:pass@host..."):
//     the whole attribute;
//   - its key is "pqopt" (the libpq options that the PostgreSQL driver
//     passes on, "pqopt={sslmode=require password=x}"): each option that is
//     a secret by the rules above, and a "dbname" holding a connection text
//     or URL of its own, which libpq would read for a password too. The
//     other options stay. Options that cannot be read (an unclosed quote, a
//     word without "=") make the whole attribute a secret.
// The rule is deliberately wide: hiding an attribute that was not secret
// costs the user retyping it, showing one that was costs the secret.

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

// True when `key` names a secret attribute by the rule above (PWD,
// Password, ...; any case). Also used for the keys of the libpq options.
bool IsSecretKey(const std::string& key);

// The value of the first attribute whose key equals one of `keys` (any case);
// false when none is there.
bool Find(const std::string& text, std::initializer_list<const char*> keys, std::string& value);

// `text` without its secrets (whole attributes, or the secret options of a
// pqopt attribute, which is then written anew with the rest), and without any
// malformed attribute (whose extent cannot be trusted). The other attributes
// keep their raw text and order; a text without secrets comes back unchanged.
std::string StripPasswords(const std::string& text);

// The secret values a connection string holds (to scrub them from a driver's
// messages): each secret attribute's value, or each secret libpq option's
// value. Empty values are left out.
std::vector<std::string> Passwords(const std::string& text);

// libpq's connection texts (the native PostgreSQL session): either
// "key=value key='quoted value' ..." options or a URI
// "postgresql://user:password@host:port/dbname?key=value&...". A secret is
// an option whose key is secret by the rule above (password, sslpassword
// ...), a value holding a URL with a password, and a "dbname" that holds a
// connection text or URL of its own; in a URI the password of its
// authority and the secret query parameters. A text that cannot be read as
// either form is secret as a whole: StripLibpqPasswords gives "" for it.
std::string StripLibpqPasswords(const std::string& text);
std::vector<std::string> LibpqPasswords(const std::string& text);

// StripPasswords and Passwords for a session kind: dsType 2 (the libpq
// session) reads `text` as libpq's connection text, every other kind as an
// ODBC-style string.
std::string StripPasswordsOf(int dsType, const std::string& text);
std::vector<std::string> PasswordsOf(int dsType, const std::string& text);

// `text` with "key=value" appended (';' added between when needed). The value
// is written in braces when it holds a character that needs them.
std::string Append(const std::string& text, const std::string& key, const std::string& value);

}  // namespace connstr
