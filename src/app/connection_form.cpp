/*
 * Converts between a stored connection and the fields of a connection form, checks the fields and
 * tries the connection out. FormFromConnection splits a connection string into fields, and
 * ConnectionFromForm builds the string again. CheckForm returns an empty string when it finds no
 * problem, and TestConnection relies on that before it builds the connection and opens a session
 * of its own. For ODBC, whatever has no field of its own stays in the free attributes text, so it
 * survives the way there and back.
 */
#include "app/connection_form.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "common/conn_string.h"
#include "common/db.h"

namespace {

// Keys are compared without regard to case, so "uid" and "UID" are the same key.
bool IsKey(const std::string& key, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (strcasecmp(key.c_str(), name) == 0) return true;
  return false;
}

constexpr std::initializer_list<const char*> kUserKeys = {"UID", "User", "Username"};
constexpr std::initializer_list<const char*> kPasswordKeys = {"PWD", "Password"};

// How the SQLite session reads ReadOnly.
bool IsTrue(std::string value) {
  // The cast to unsigned char is needed because std::tower is undefined for negative values, which
  // a plain char may hold.
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "1" || value == "yes" || value == "true" || value == "on";
}

// Semicolons go as well as blanks, so "; A=1;; " becomes "A=1" and can be joined to other
// attributes without empty entries. A text of separators alone becomes empty, which CheckForm uses
// to detect unfilled fields.
std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == ';')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == ';' ||
                         text[end - 1] == '\r' || text[end - 1] == '\n'))
    --end;
  return text.substr(begin, end - begin);
}

// The field that sets an attribute the user may not write among the
// attributes, or nullptr.
const char* FieldOfKey(const std::string& key) {
  // These are the keys that ConnectionFromForm writes from their own fields; writing them among
  // the attributes as well would give the string two values for one thing.
  if (IsKey(key, {"DSN"})) return "Data source";
  if (IsKey(key, {"DRIVER"})) return "Driver";
  if (IsKey(key, kUserKeys)) return "User";
  if (IsKey(key, kPasswordKeys)) return "Password";
  return nullptr;
}

}  // namespace

ConnectionFields FieldsOf(ConnectionKind kind) {
  ConnectionFields f;
  switch (kind) {
    case ConnectionKind::kSqliteFile:
      f.file = f.readOnly = true;
      break;
    case ConnectionKind::kOdbcDataSource:
      f.dsn = f.attributes = f.user = f.password = true;
      break;
    case ConnectionKind::kOdbcDriver:
      f.driver = f.attributes = f.user = f.password = true;
      break;
    case ConnectionKind::kPostgresNative:
      f.pgConnection = true;
      break;
  }
  return f;
}

ConnectionForm FormFromConnection(const CONN_INFO& info) {
  ConnectionForm form;
  form.owner = info.owner;
  const std::string& text = info.connectionString;
  if (info.dsType == DS_SQLITE) {
    form.kind = ConnectionKind::kSqliteFile;
    connstr::Find(text, {"Database"}, form.file);
    std::string read_only;
    // A missing ReadOnly, or a value IsTrue does not know, leaves the box off.
    form.readOnly = connstr::Find(text, {"ReadOnly"}, read_only) && IsTrue(read_only);
    return form;
  }
  if (info.dsType == DS_PGSQL) {
    form.kind = ConnectionKind::kPostgresNative;
    // Passwords are taken out of the text here, since this kind has no separate password field to
    // hold them.
    form.pgConnection = connstr::StripLibpqPasswords(text);
    return form;
  }
  const std::vector<connstr::Attribute> attrs = connstr::Parse(text);
  bool has_dsn = false, has_driver = false, has_user = false, has_password = false;
  for (const connstr::Attribute& a : attrs) {
    if (a.malformed) continue;
    // Whichever of DSN and DRIVER comes first decides the kind, so at most one of the two flags is
    // set.
    if (!has_dsn && !has_driver && IsKey(a.key, {"DSN"})) has_dsn = true;
    if (!has_dsn && !has_driver && IsKey(a.key, {"DRIVER"})) has_driver = true;
  }
  // A string with neither name also becomes the driver kind, with an empty driver and everything
  // else in the attributes; CheckForm accepts that.
  form.kind = has_dsn ? ConnectionKind::kOdbcDataSource : ConnectionKind::kOdbcDriver;
  bool took_name = false;
  // Only the first name, user and password move into fields. With "UID=a;User=b" the user is a and
  // "User=b" stays among the attributes, where CheckForm later asks for it to be moved. Malformed
  // entries stay there too, so that CheckForm can report them.
  for (const connstr::Attribute& a : attrs) {
    if (!a.malformed) {
      if (!took_name && has_dsn && IsKey(a.key, {"DSN"})) {
        form.dsn = a.value;
        took_name = true;
        continue;
      }
      if (!took_name && has_driver && IsKey(a.key, {"DRIVER"})) {
        form.driver = a.value;
        took_name = true;
        continue;
      }
      if (!has_user && IsKey(a.key, kUserKeys)) {
        form.user = a.value;
        has_user = true;
        continue;
      }
      if (!has_password && IsKey(a.key, kPasswordKeys)) {
        form.password = a.value;
        has_password = true;
        continue;
      }
    }
    // Everything else stays as the user wrote it.
    if (!form.attributes.empty()) form.attributes += ';';
    // Copies the original characters instead of rebuilding the entry from key and value, which
    // keeps the user's quoting and spelling.
    form.attributes.append(text, a.begin, a.end - a.begin);
  }
  form.attributes = Trimmed(form.attributes);
  return form;
}

std::string CheckForm(const ConnectionForm& form) {
  switch (form.kind) {
    case ConnectionKind::kSqliteFile: {
      if (Trimmed(form.file).empty()) return conn_text::kNoFile;
      struct stat st;
      // Tests the path exactly as entered, untrimmed, because ConnectionFromForm passes on the
      // same text.
      if (::stat(form.file.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "The database file does not exist: " + form.file;
        return "Cannot read the database file " + form.file + ": " + std::strerror(errno);
      }
      if (S_ISDIR(st.st_mode)) return "Not a database file (a folder): " + form.file;
      return "";
    }
    case ConnectionKind::kOdbcDataSource:
      if (Trimmed(form.dsn).empty()) return conn_text::kNoDataSource;
      break;
    case ConnectionKind::kOdbcDriver:
      // The driver may be empty when attributes are given, as they may name the connection in
      // another way.
      if (Trimmed(form.driver).empty() && Trimmed(form.attributes).empty()) return conn_text::kNoDriver;
      break;
    case ConnectionKind::kPostgresNative:
      return Trimmed(form.pgConnection).empty() ? conn_text::kNoPgConnection : "";
  }
  // Only the two ODBC kinds get here; the others have returned above. The first problem found is
  // the one reported.
  for (const connstr::Attribute& a : connstr::Parse(form.attributes)) {
    if (a.malformed)
      return "The attributes are incomplete: the value of " + a.key + " opens a '{' that is never closed.";
    if (const char* field = FieldOfKey(a.key))
      return "Enter " + a.key + " in the " + field + " field, not among the attributes.";
  }
  return "";
}

CONN_INFO ConnectionFromForm(const ConnectionForm& form) {
  CONN_INFO info;
  info.mode = 1;
  info.owner = form.owner;
  if (form.kind == ConnectionKind::kSqliteFile) {
    info.dsType = DS_SQLITE;
    info.connectionString = connstr::Append("", "Database", form.file);
    if (form.readOnly) info.connectionString = connstr::Append(info.connectionString, "ReadOnly", "1");
    return info;
  }
  if (form.kind == ConnectionKind::kPostgresNative) {
    info.dsType = DS_PGSQL;
    // Only white space is cut here, not semicolons as Trimmed would, so the rest of the text
    // reaches the session unchanged.
    std::string text = form.pgConnection;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t begin = 0;
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    info.connectionString = text.substr(begin);
    return info;
  }
  info.dsType = DS_ODBC;
  std::string text;
  if (form.kind == ConnectionKind::kOdbcDataSource) {
    text = connstr::Append("", "DSN", Trimmed(form.dsn));
  } else if (!Trimmed(form.driver).empty()) {
    text = connstr::Append("", "DRIVER", Trimmed(form.driver));
  }
  const std::string attributes = Trimmed(form.attributes);
  // The attributes are already in connection string form, so they are joined as they stand; the
  // single values go through connstr::Append.
  if (!attributes.empty()) text += text.empty() ? attributes : ";" + attributes;
  // User and password are not trimmed, since blanks may belong to them. An empty one adds no
  // attribute at all.
  if (!form.user.empty()) text = connstr::Append(text, "UID", form.user);
  if (!form.password.empty()) text = connstr::Append(text, "PWD", form.password);
  info.connectionString = text;
  return info;
}

// Works on a session of its own that ends with the call, so the program's open sessions are not
// involved.
ConnectionTestResult TestConnection(const ConnectionForm& form) {
  ConnectionTestResult result;
  result.message = CheckForm(form);
  if (!result.message.empty()) return result;
  const CONN_INFO info = ConnectionFromForm(form);
  std::unique_ptr<CDB> session = CDB::newDB(info.dsType);
  if (!session) {
    result.message = "This kind of connection is not available";
    return result;
  }
  // A test runs few statements: no server-side cursor is needed.
  session->SetStreaming(false);
  if (!CDB::isOK(session->Connect(info))) {
    // The text is copied into the result before the session that holds it is destroyed on return.
    result.message = session->LastError;
    return result;
  }
  session->Disconnect();
  result.ok = true;
  result.message = conn_text::kConnected;
  return result;
}

std::string DataSourceNote(const std::vector<OdbcDataSource>& sources, const std::string& dsn) {
  const std::string name = Trimmed(dsn);
  if (name.empty()) return "";
  for (const OdbcDataSource& s : sources) {
    // Names are compared without regard to case, and the first match in the list decides.
    if (strcasecmp(s.name.c_str(), name.c_str()) != 0) continue;
    return "Driver: " + s.description + (s.system ? " (system data source)" : " (user data source)");
  }
  return "Not a data source the driver manager lists";
}

std::string DriverNote(const std::vector<OdbcDriver>& drivers, const std::string& driver) {
  const std::string name = Trimmed(driver);
  for (const OdbcDriver& d : drivers)
    if (strcasecmp(d.name.c_str(), name.c_str()) == 0) return d.description;
  // Unlike DataSourceNote, an unknown name gives no note.
  return "";
}
