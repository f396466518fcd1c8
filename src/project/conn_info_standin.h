#pragma once
// Stand-in for the database sessions' CONN_INFO (common/conn_info.h), with
// the same members, stored form and helpers, until the sessions land.
//
//   dsType 0 SQLite ("Database=PATH[;ReadOnly=1]"), 1 ODBC; mode 1 = use
//   connectionString; owner: the default schema.

#include <cstdint>
#include <string>

class CSysReg;

struct CONN_INFO {
  int32_t dsType = 0;
  int32_t mode = 1;
  std::string connectionString;
  std::string owner;

  bool operator==(const CONN_INFO& o) const {
    return dsType == o.dsType && mode == o.mode && connectionString == o.connectionString &&
           owner == o.owner;
  }
  bool operator!=(const CONN_INFO& o) const { return !(*this == o); }

  // Writes / reads K.dsType, K.mode, K.connectionString, K.owner in the
  // store's current section; missing entries give the defaults. Load returns
  // true when a connection string was stored.
  void Save(CSysReg& store, const std::string& key) const;
  bool Load(const CSysReg& store, const std::string& key);
  std::string ConInfo(int with_kind = 1, int with_owner = 1) const;

  // A copy whose relative SQLite database path is taken relative to
  // `base_folder`.
  CONN_INFO ResolvedAgainst(const std::string& base_folder) const;
};

// `connection_string` with a relative "Database=" path made absolute against
// `base_folder`.
std::string ResolveDatabasePath(const std::string& connection_string, const std::string& base_folder);
