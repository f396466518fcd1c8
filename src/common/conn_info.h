#pragma once
// CONN_INFO: the description of a database connection, a plain copyable
// value.
//
//   dsType            0 SQLite (the embedded default), 1 ODBC, 2 PostgreSQL
//                     through libpq
//   mode              1 = connect with connectionString (the only mode the
//                     sessions know; other values are kept but connect the
//                     same way)
//   connectionString  SQLite: "Database=PATH" with optional ";ReadOnly=1".
//                     ODBC: an ODBC connection string ("DSN=..." or
//                     "DRIVER={...};...").
//                     PostgreSQL: libpq's connection text ("host=db
//                     dbname=shop user=me" or "postgresql://me@db/shop");
//                     the password comes from ~/.pgpass (or the file that
//                     PGPASSFILE or passfile= names) or PGPASSWORD.
//   owner             the schema that tables belong to when a rule names a
//                     table without one; may be empty
//
// Passwords and other secrets in the connection string (PWD=, Password=, a
// password among the pqopt options, libpq's password=, ...; conn_string.h
// says which, read by the description's dsType) live
// only in memory:
// Save never writes them, ConInfo never shows them, and two descriptions that
// differ only in their passwords compare equal (a project saved without the
// password names the same connection as the one it was saved from).

#include <cstdint>
#include <string>

class CSysReg;

struct CONN_INFO {
  int32_t dsType = 0;
  int32_t mode = 1;
  std::string connectionString;
  std::string owner;

  bool operator==(const CONN_INFO& other) const;
  bool operator!=(const CONN_INFO& other) const { return !(*this == other); }

  // Writes the entries key.dsType, key.mode, key.connectionString (without
  // passwords) and key.owner into the current section of `store`.
  void Save(CSysReg& store, const std::string& key) const;

  // Reads the entries that Save writes from the current section of `store`.
  // A missing entry gives the field's default (0, 1, "", ""). Returns true
  // when a connection string was stored under the key.
  bool Load(const CSysReg& store, const std::string& key);

  // A one-line description for the user, without any password:
  // "SQLite: /data/shop.db (read-only)", "ODBC: DSN=shop;UID=me" or
  // "PostgreSQL: host=db dbname=shop", followed
  // by ", owner: sales" when `with_owner` and an owner is set. Without
  // `with_kind` the kind's prefix is left out.
  std::string ConInfo(int with_kind = 1, int with_owner = 1) const;

  // A copy whose relative SQLite database path is taken relative to
  // `base_folder` (the project file's folder). ODBC descriptions, absolute
  // paths and an empty base are returned unchanged.
  CONN_INFO ResolvedAgainst(const std::string& base_folder) const;
};

// `connection_string` with a relative "Database=" path made absolute against
// `base_folder`. Other attributes keep their text and order.
std::string ResolveDatabasePath(const std::string& connection_string, const std::string& base_folder);
