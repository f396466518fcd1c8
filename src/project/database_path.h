#pragma once
// Relative database paths in stored SQLite connections. A project file may
// name its SQLite database relative to the file's own folder
// ("Database=data/shop.db"), so that a project and its database can move
// together.

#include <string>

// The value of the "Database" part of a SQLite connection string
// ("Database=PATH;ReadOnly=1"; the key's case does not matter), or "" when
// there is none. `found` (when not null) tells whether the part exists.
std::string DatabasePathOf(const std::string& connection_string, bool* found = nullptr);

// `connection_string` with its Database path put in front of by `folder`
// when that path is relative. Absolute paths, an empty path, ":memory:"
// and "file:" URIs are left as they are, and so is a string without a
// Database part. The other parts are kept byte for byte.
std::string ResolveDatabasePath(const std::string& connection_string, const std::string& folder);
