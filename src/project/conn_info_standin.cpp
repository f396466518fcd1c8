/*
 * Stores, loads and describes one database connection, and rebases a relative SQLite path on a
 * given folder. Saving and loading use the same four suffixes after the caller's key, so a suffix
 * changed on one side must change on the other. ResolvedAgainst works on a copy and leaves the
 * stored relative path as it was.
 */
#include "project/conn_info_standin.h"

#include <filesystem>

#include "common/sysreg.h"

void CONN_INFO::Save(CSysReg& store, const std::string& key) const {
  store.Save(key + ".dsType", dsType);
  store.Save(key + ".mode", mode);
  store.Save(key + ".connectionString", connectionString);
  store.Save(key + ".owner", owner);
}

bool CONN_INFO::Load(const CSysReg& store, const std::string& key) {
  store.Read(key + ".dsType", dsType, 0);
  store.Read(key + ".mode", mode, 1);
  // Only this read decides the result; the other entries fall back to their defaults without
  // making the load report false.
  const bool found = store.Read(key + ".connectionString", connectionString, "");
  store.Read(key + ".owner", owner, "");
  return found;
}

std::string CONN_INFO::ConInfo(int with_kind, int with_owner) const {
  std::string text = with_kind ? (dsType == 0 ? "SQLite: " : "ODBC: ") : "";
  text += connectionString;
  if (with_owner && !owner.empty()) text += ", owner: " + owner;
  return text;
}

CONN_INFO CONN_INFO::ResolvedAgainst(const std::string& base_folder) const {
  CONN_INFO copy = *this;
  if (dsType == 0) copy.connectionString = ResolveDatabasePath(connectionString, base_folder);
  return copy;
}

// Walks the parts between semicolons: with base "/home/p", "ReadOnly=1;Database=a/../shop.db"
// becomes "ReadOnly=1;Database=/home/p/shop.db".
std::string ResolveDatabasePath(const std::string& s, const std::string& base_folder) {
  if (base_folder.empty()) return s;
  size_t part = 0;
  while (part <= s.size()) {
    size_t semi = s.find(';', part);
    if (semi == std::string::npos) semi = s.size();
    const size_t eq = s.find('=', part);
    if (eq != std::string::npos && eq < semi) {
      std::string key = s.substr(part, eq - part);
      for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (key == "database") {
        const std::string path = s.substr(eq + 1, semi - eq - 1);
        if (path.empty() || path[0] == '/') return s;
        return s.substr(0, eq + 1) +
               (std::filesystem::path(base_folder) / path).lexically_normal().string() + s.substr(semi);
      }
    }
    part = semi + 1;
  }
  return s;
}
