#include "common/conn_info.h"

#include <cctype>
#include <filesystem>

#include "common/conn_string.h"
#include "common/sysreg.h"

bool CONN_INFO::operator==(const CONN_INFO& other) const {
  return dsType == other.dsType && mode == other.mode && owner == other.owner &&
         connstr::StripPasswordsOf(dsType, connectionString) ==
             connstr::StripPasswordsOf(other.dsType, other.connectionString);
}

void CONN_INFO::Save(CSysReg& store, const std::string& key) const {
  store.Save(key + ".dsType", dsType);
  store.Save(key + ".mode", mode);
  store.Save(key + ".connectionString", connstr::StripPasswordsOf(dsType, connectionString));
  store.Save(key + ".owner", owner);
}

bool CONN_INFO::Load(const CSysReg& store, const std::string& key) {
  const CONN_INFO defaults;
  store.Read(key + ".dsType", dsType, defaults.dsType);
  store.Read(key + ".mode", mode, defaults.mode);
  const bool found = store.Read(key + ".connectionString", connectionString, defaults.connectionString);
  store.Read(key + ".owner", owner, defaults.owner);
  return found;
}

std::string CONN_INFO::ConInfo(int with_kind, int with_owner) const {
  std::string text;
  if (dsType == 0) {
    if (with_kind) text = "SQLite: ";
    std::string path, read_only;
    if (connstr::Find(connectionString, {"Database"}, path)) {
      text += path.empty() ? "(no database)" : path;
      if (connstr::Find(connectionString, {"ReadOnly"}, read_only) && read_only == "1")
        text += " (read-only)";
    } else {
      text += connectionString.empty() ? "(no database)" : connstr::StripPasswords(connectionString);
    }
  } else {
    if (with_kind)
      text = dsType == 1 ? "ODBC: " : dsType == 2 ? "PostgreSQL: " : "Type " + std::to_string(dsType) + ": ";
    const std::string shown = connstr::StripPasswordsOf(dsType, connectionString);
    text += shown.empty() ? "(no connection string)" : shown;
  }
  if (with_owner && !owner.empty()) text += ", owner: " + owner;
  return text;
}

CONN_INFO CONN_INFO::ResolvedAgainst(const std::string& base_folder) const {
  CONN_INFO copy = *this;
  if (dsType == 0) copy.connectionString = ResolveDatabasePath(connectionString, base_folder);
  return copy;
}

std::string ResolveDatabasePath(const std::string& connection_string, const std::string& base_folder) {
  if (base_folder.empty()) return connection_string;
  for (const connstr::Attribute& a : connstr::Parse(connection_string)) {
    if (a.malformed || connstr::IsSecretKey(a.key)) continue;
    std::string lower = a.key;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "database") continue;
    if (a.value.empty() || a.value[0] == '/') return connection_string;
    const std::string full =
        (std::filesystem::path(base_folder) / a.value).lexically_normal().string();
    const std::string rebuilt = connstr::Append("", a.key, full);
    return connection_string.substr(0, a.begin) + rebuilt + connection_string.substr(a.end);
  }
  return connection_string;
}
