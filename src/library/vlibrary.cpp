/*
 * Serves lists of distinct column values from a database file, keeping each loaded list in memory.
 * LoadList looks in the cache first and queries the file source only on a miss, so a repeated
 * request runs no SQL. Failures go to the log given to Open, which also shows a message box when
 * the file cannot be opened.
 */
#include "library/vlibrary.h"

#include <strings.h>

#include "common/log.h"
#include "common/ui_services.h"

namespace {

// ASCII case folding only: the texts are byte strings, and the names they
// match are plain identifiers.
bool SameNoCase(const std::string& a, const std::string& b) {
  // Equal sizes are required first, so a name never matches a longer one that merely starts with
  // it.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

VLibrary::VLibrary() = default;

VLibrary::~VLibrary() { Close(); }

int VLibrary::Open(const std::string& name, CLog* program_log, UiServices* ui_services) {
  fileName = name;
  // The source returns 1 for success, while this method returns 0 for it. The 1 passed here asks
  // for read-only access.
  const int opened = source.Open(name, 1);
  log = program_log;
  ui = ui_services;
  if (opened) return 0;

  const std::string text = "Open Value Library '" + name + "' error: " + source.errorText;
  if (log) log->Bug(text.c_str(), "VLibrary::Open", "VLibrary", __LINE__);
  if (ui) ui->Message(text, "Value Library", MsgIcon::kError, MsgButtons::kOk);
  return 1;
}

int VLibrary::LoadList(const std::string& table, const std::string& column,
                       const std::string& where, std::vector<std::string>& values) {
  // Index 0 is a hit too; only -1 means not found.
  if (FindCached(table, column, where, &values) >= 0) return kFromCache;

  if (source.LoadDistinct(table, column, where, values) == 0) {
    // An empty result is cached like any other, but a failed load is not, so the next call queries
    // again.
    AddToCache(table, column, where, values);
    return kFromDatabase;
  }
  if (log) {
    const std::string text = "Load list '" + table + "." + column + "' error: " + source.errorText;
    log->Bug(text.c_str(), "VLibrary::LoadList", "VLibrary", __LINE__);
  }
  return kLoadFailed;
}

int VLibrary::FindCached(const std::string& table, const std::string& column,
                         const std::string& where, std::vector<std::string>* values) const {
  for (size_t i = 0; i < cache.size(); ++i) {
    const CachedList& entry = cache[i];
    if (SameNoCase(entry.table, table) && SameNoCase(entry.column, column) &&
        SameNoCase(entry.where, where)) {
      if (values) *values = entry.values;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void VLibrary::AddToCache(const std::string& table, const std::string& column,
                          const std::string& where, const std::vector<std::string>& values) {
  cache.push_back(CachedList{table, column, where, values});
}

void VLibrary::Close() { source.Close(); }
