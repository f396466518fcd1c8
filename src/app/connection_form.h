#pragma once
// ConnectionForm: the fields of the connection dialog as a plain value, and
// every decision the dialog makes with them, without widgets. The dialog
// serves the main connection and a rule's own connection alike, so nothing
// here knows of the main window or its sessions.
//
// Four kinds of connection:
//   kSqliteFile      a SQLite file: "Database=PATH", ";ReadOnly=1" when
//                    read-only (dsType 0)
//   kOdbcDataSource  an ODBC data source: "DSN=name" (dsType 1)
//   kOdbcDriver      an ODBC driver named directly: "DRIVER={name}" (dsType 1)
//   kPostgresNative  PostgreSQL through libpq: libpq's connection string as
//                    the user writes it ("host=db dbname=shop user=me"),
//                    the password from ~/.pgpass or PGPASSWORD (dsType 2)
// The ODBC kinds take further attributes as the user writes them
// ("Server=db1;Port=5432"), a user (UID) and a password (PWD) written after
// them. An empty user or password writes no attribute, so that a data
// source's own entries (in odbc.ini) apply. Every value the form writes is
// braced when it needs braces (a ';', '{', '}', '=' or a blank: "PWD={a;b}}c}"),
// so that no field can add or change an attribute.
//
// The password is memory only: it travels in the form and in the connection
// string handed back, and is never written anywhere by this code.
//
// Values only; no state, no threads.

#include <cstdint>
#include <string>
#include <vector>

#include "common/conn_info.h"
#include "common/odbc_catalog.h"

enum class ConnectionKind : int32_t { kSqliteFile = 0, kOdbcDataSource = 1, kOdbcDriver = 2, kPostgresNative = 3 };

struct ConnectionForm {
  ConnectionKind kind = ConnectionKind::kSqliteFile;
  std::string file;        // kSqliteFile: the database file
  bool readOnly = false;   // kSqliteFile
  std::string dsn;         // kOdbcDataSource
  std::string driver;      // kOdbcDriver
  std::string attributes;  // ODBC kinds: further "key=value;..." attributes
  std::string user;        // ODBC kinds
  std::string password;    // ODBC kinds; never stored
  std::string pgConnection;  // kPostgresNative: libpq's connection string
  std::string owner;       // every kind: the schema of tables named without one

  bool operator==(const ConnectionForm& other) const = default;
};

// Which fields a kind uses (the dialog shows only those; owner is always used).
struct ConnectionFields {
  bool file = false;
  bool readOnly = false;
  bool dsn = false;
  bool driver = false;
  bool attributes = false;
  bool user = false;
  bool password = false;
  bool pgConnection = false;
};
ConnectionFields FieldsOf(ConnectionKind kind);

namespace conn_text {
inline constexpr char kFileFilter[] = "SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)";
inline constexpr char kNoFile[] = "Choose a SQLite database file.";
inline constexpr char kNoDataSource[] = "Choose an ODBC data source (DSN).";
inline constexpr char kNoDriver[] = "Choose an ODBC driver or enter a connection string.";
inline constexpr char kNoPgConnection[] =
    "Enter a PostgreSQL connection string, such as host=localhost dbname=shop user=me.";
inline constexpr char kPgConnectionNote[] =
    "libpq's connection string; the password comes from ~/.pgpass or PGPASSWORD.";
inline constexpr char kConnected[] = "Connected successfully.";
}  // namespace conn_text

// The form for `info`. A SQLite description fills file and readOnly; a
// native PostgreSQL one (dsType 2) fills pgConnection with its connection
// string without any password in it (the field is shown as it is); an ODBC
// one (any other dsType) fills dsn (kind kOdbcDataSource) or driver
// (kind kOdbcDriver, also when it names neither), user from UID, User or
// Username, password from PWD or Password (the first of each), and keeps
// every other attribute, as written and in order, in attributes. A
// remembered connection, saved without its password, gives an empty
// password.
ConnectionForm FormFromConnection(const CONN_INFO& info);

// Why the form cannot make a connection, or "" when it can: an empty file,
// DSN or driver (conn_text), a SQLite file that does not exist or is a folder
// (the text names the path), an empty PostgreSQL connection string
// (kNoPgConnection), attributes with an unclosed brace, or
// attributes that set what a field sets (DSN, DRIVER, UID, PWD, ...: the
// text names the attribute and the field).
std::string CheckForm(const ConnectionForm& form);

// The connection the form describes (mode 1). Fields the kind does not use
// are left out. REQUIRES: CheckForm(form) is "" (otherwise the string is
// built all the same, as far as the fields go).
CONN_INFO ConnectionFromForm(const ConnectionForm& form);

struct ConnectionTestResult {
  bool ok = false;
  std::string message;  // conn_text::kConnected, CheckForm's text or the session's LastError
};

// Checks the form, then connects a temporary session of the form's kind
// (CDB::newDB) and disconnects it. The message on failure is the session's
// LastError exactly, which never holds the password. Blocks while the
// driver connects (up to its login timeout).
ConnectionTestResult TestConnection(const ConnectionForm& form);

// A note on the data source named `dsn` among `sources`: "Driver: NAME (user
// data source)" or "(system data source)", the user's entry first as the
// driver manager picks it; "Not a data source the driver manager lists" for
// a name it does not list; "" for an empty name. Names compare without
// regard to case, as the driver manager compares them.
std::string DataSourceNote(const std::vector<OdbcDataSource>& sources, const std::string& dsn);

// The description of the driver named `driver` among `drivers`, or "".
std::string DriverNote(const std::vector<OdbcDriver>& drivers, const std::string& driver);
