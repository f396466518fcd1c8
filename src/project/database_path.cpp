/*
 * Finds the Database part of a SQLite connection string and rewrites its path against a folder.
 * Both public functions rely on FindDatabase, which reports the value as offsets, so that the text
 * around it can be copied back unchanged. Keys are compared part by part, and the first match
 * wins.
 */
#include "project/database_path.h"

#include <filesystem>

namespace {

bool IsDatabaseKey(const std::string& s, size_t begin, size_t end) {
  while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
  while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
  static const char kKey[] = "database";
  // sizeof counts the terminating NUL, hence the minus one; equal lengths also keep the loop below
  // within kKey.
  if (end - begin != sizeof(kKey) - 1) return false;
  for (size_t i = 0; i < end - begin; ++i) {
    char c = s[begin + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kKey[i]) return false;
  }
  return true;
}

// Finds the value of the Database part: [value_begin, value_end).
bool FindDatabase(const std::string& s, size_t& value_begin, size_t& value_end) {
  size_t part = 0;
  while (part <= s.size()) {
    size_t semi = s.find(';', part);
    if (semi == std::string::npos) semi = s.size();
    const size_t eq = s.find('=', part);
    if (eq != std::string::npos && eq < semi && IsDatabaseKey(s, part, eq)) {
      value_begin = eq + 1;
      value_end = semi;
      return true;
    }
    // When no semicolon is left, semi is the string's size, so this steps past it and ends the
    // loop.
    part = semi + 1;
  }
  return false;
}

}  // namespace

std::string DatabasePathOf(const std::string& connection_string, bool* found) {
  size_t b = 0, e = 0;
  const bool ok = FindDatabase(connection_string, b, e);
  if (found != nullptr) *found = ok;
  return ok ? connection_string.substr(b, e - b) : std::string();
}

std::string ResolveDatabasePath(const std::string& connection_string, const std::string& folder) {
  size_t b = 0, e = 0;
  if (folder.empty() || !FindDatabase(connection_string, b, e)) return connection_string;
  const std::string path = connection_string.substr(b, e - b);
  if (path.empty() || path[0] == '/' || path == ":memory:" || path.compare(0, 5, "file:") == 0)
    return connection_string;
  // With folder "/home/p" the path "../shop.db" becomes "/home/shop.db"; the normalizing is purely
  // textual and does not look at the disk.
  const std::string full =
      (std::filesystem::path(folder) / std::filesystem::path(path)).lexically_normal().string();
  return connection_string.substr(0, b) + full + connection_string.substr(e);
}
