#pragma once
// Text for machine-read files: database values made valid UTF-8 and safe as
// XML 1.0 character data.
//
// A value read from a database may be any bytes: invalid UTF-8 (a Latin-1
// byte, a cut multi-byte sequence, an encoded surrogate, an overlong form),
// control bytes, markup. These functions never fail: what cannot stand is
// replaced by U+FFFD (the replacement character), one per offending byte,
// so the rest of the value keeps its place.

#include <string>
#include <string_view>

// `text` with every byte that does not belong to a well-formed UTF-8
// sequence replaced by U+FFFD; valid UTF-8 comes back unchanged.
std::string ValidUtf8(std::string_view text);

// `text` as XML 1.0 character data, fit for an element's content and for an
// attribute value in double or single quotes: valid UTF-8 (as ValidUtf8),
// the characters XML 1.0 forbids (the C0 controls other than tab, LF and CR,
// and U+FFFE / U+FFFF) replaced by U+FFFD, and & < > " ' written as
// entities. Tab, LF and CR are written as character references, so that an
// attribute value keeps them (a parser would turn them into blanks).
std::string XmlEscape(std::string_view text);
