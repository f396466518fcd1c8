#pragma once
// Stand-in for the sessions' CONN_INFO, with the members and stored form the
// rules and the project file rely on. Removed when the sessions land.

#include <cstdint>
#include <string>

#include "common/sysreg.h"

struct CONN_INFO {
  int32_t dsType = 0;            // 0 SQLite, 1 ODBC
  int32_t mode = 0;              // 1: use connectionString
  std::string connectionString;  // "Database=PATH" or an ODBC string
  std::string owner;

  bool operator==(const CONN_INFO& o) const {
    return dsType == o.dsType && mode == o.mode && connectionString == o.connectionString &&
           owner == o.owner;
  }
  bool operator!=(const CONN_INFO& o) const { return !(*this == o); }

  // Writes / reads the entries K.dsType, K.mode, K.connectionString, K.owner
  // in the store's current section. Load leaves the defaults for what is
  // missing.
  void Save(CSysReg& store, const std::string& key) const {
    store.Save(key + ".dsType", dsType);
    store.Save(key + ".mode", mode);
    store.Save(key + ".connectionString", connectionString);
    store.Save(key + ".owner", owner);
  }
  void Load(const CSysReg& store, const std::string& key) {
    *this = CONN_INFO();
    store.Read(key + ".dsType", dsType, 0);
    store.Read(key + ".mode", mode, 0);
    store.Read(key + ".connectionString", connectionString, "");
    store.Read(key + ".owner", owner, "");
  }
  std::string ConInfo() const { return connectionString; }
};
