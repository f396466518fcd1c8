#pragma once
// VLibrary: the value library, the reference lists (countries and their
// codes and currencies, first names, months, US states) that rules of the
// kind "In value library" check values against.
//
// The library is a read-only database file (lib_vld.db, see library_file.h)
// opened once per program run through a FileSource. Each list is one column
// of one table; a list is read from the file the first time it is asked for
// and kept in memory until the object is destroyed, so every list is read at
// most once per program run. Requests are matched without regard to the case
// of their table, column and where texts ("countries" and "Countries" share
// one entry). A failed read caches nothing, so the next request tries again.
//
// Errors: a file that cannot be opened is logged and shown in one message
// box captioned "Value Library"; a list that cannot be read is only logged.
// Single-threaded.

#include <string>
#include <vector>

#include "library/file_source.h"

class CLog;
class UiServices;

// One list read from the library: the request that produced it and the
// values in the order the database returned them.
struct CachedList {
  std::string table;
  std::string column;
  std::string where;
  std::vector<std::string> values;
};

class VLibrary {
 public:
  // What LoadList reports.
  static constexpr int kFromDatabase = 0;  // read from the file, now cached
  static constexpr int kFromCache = 1;     // served from memory
  static constexpr int kLoadFailed = 2;    // not read; nothing cached

  VLibrary();
  ~VLibrary();
  VLibrary(const VLibrary&) = delete;
  VLibrary& operator=(const VLibrary&) = delete;

  // Opens the library file `name` read-only. `log` receives the errors of
  // this and later calls; `ui` shows the open error. Either may be null (then
  // nothing is logged, or shown). Both are borrowed and must outlive the
  // object. Returns 0 on success, 1 on failure; on failure the text
  // "Open Value Library '<name>' error: <reason>" is logged and shown once in
  // a message box, and every later LoadList fails (and is logged).
  // The engine calls this once per program run, whatever its outcome.
  int Open(const std::string& name, CLog* log, UiServices* ui);

  // Fills `values` with the distinct non-NULL values of `column` in `table`
  // (restricted by the SQL condition `where` when it is not empty). Returns
  // kFromCache when the list was in memory, kFromDatabase when it was read
  // now, kLoadFailed when the read failed: "Load list '<table>.<column>'
  // error: <reason>" is then logged and `values` holds what the read left.
  // `table`, `column` and `where` are put into the query as they are; they
  // come from the program's own list table, never from user data.
  int LoadList(const std::string& table, const std::string& column, const std::string& where,
               std::vector<std::string>& values);

  // The index of the first cached list whose table, column and where equal
  // the request's without regard to case, or -1. When found and `values` is
  // not null, `values` is replaced by a copy of the list.
  int FindCached(const std::string& table, const std::string& column, const std::string& where,
                 std::vector<std::string>* values) const;

  // Appends a cache entry holding copies of the four arguments.
  void AddToCache(const std::string& table, const std::string& column, const std::string& where,
                  const std::vector<std::string>& values);

  // Closes the file. The cache stays until the object is destroyed.
  void Close();

  // The name given to Open.
  const std::string& FileName() const { return fileName; }
  // The cached lists, in the order they were first read.
  const std::vector<CachedList>& Cache() const { return cache; }

 private:
  std::string fileName;
  CLog* log = nullptr;
  UiServices* ui = nullptr;
  FileSource source;
  std::vector<CachedList> cache;
};
