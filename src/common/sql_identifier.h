#pragma once
// SQL identifiers: quoting a name for the database, and splitting a table name
// as a user wrote it ("orders", "sales.orders", "\"My Schema\".\"Order Lines\"")
// into its owner (schema) part and its name part.

#include <string>

// `name` in the quote character `quote` (usually "\"", "`" for some servers),
// with every quote character inside it doubled. An empty `quote` means the
// database has no identifier quoting: the name is returned as it is.
std::string QuoteIdentifier(const std::string& name, const std::string& quote);

// Splits `text` at the one '.' that stands outside quotes into `owner` and
// `name`. Parts may be quoted with "...", [...] or `...`; with `unquote` the
// quotes are removed from each part and doubled quotes inside are undoubled.
// Blanks around the whole text and around the dot are dropped.
//
// Text without such a dot gives an empty owner and the whole (unquoted) text
// as name. Text that cannot be split safely (three or more parts, an unclosed
// quote) also gives an empty owner and the whole text, trimmed, as name: the
// database then reports the table as unknown instead of reading another one.
// Returns true when an owner part was found.
bool SplitQualifiedName(const std::string& text, std::string& owner, std::string& name,
                        bool unquote);

// One identifier with its outer quotes ("...", [...] or `...`) removed and
// doubled quotes undoubled; other text unchanged (blanks trimmed).
std::string UnquoteIdentifier(const std::string& text);
