#pragma once
// The built-in patterns of the "Is well known data" check, by KnownData code.

#include <cstdint>

inline constexpr int32_t kKnownDataKinds = 9;

// The pattern for `kind`: 0 URL, 1 e-mail, 2 IP address, 3 Phone 3+7,
// 4 International Phone, 5 ZIP code (USA), 6 ZIP code (Canada), 7 e-mail
// address (current form), 8 URL (http or https); null for any other kind.
// The text is static.
//
// Kinds 0 and 1 are strict older forms, kept as they are for the projects
// that use them: the URL is http only with a top-level domain of two or
// three letters; the e-mail address has only letters, digits, _ and . in
// its local part and a top-level domain of two to four letters. Kinds 7 and
// 8 are the current forms:
//   7  the valid e-mail address of the HTML standard: a local part of
//      letters, digits, dots and !#$%&'*+/=?^_`{|}~-, an @, and one or more
//      domain labels split by dots, each 1 to 63 letters, digits or hyphens
//      that neither starts nor ends with a hyphen;
//   8  http:// or https:// (any case), a host of two or more such labels
//      whose last one (the top-level domain, of any length) starts with a
//      letter, or four dotted numbers of 1 to 3 digits; then an optional
//      :port of 1 to 5 digits and an optional path, query or fragment:
//      anything without blanks after a /, ? or #.
const char* KnownDataPattern(int32_t kind);
