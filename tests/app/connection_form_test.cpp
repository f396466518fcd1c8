// The connection dialog's form without widgets: the fields <-> CONN_INFO both
// ways, the quoting of the values it writes, its checks and its Test on real
// SQLite files.
#include "app/connection_form.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/conn_string.h"
#include "common/db.h"
#include "support/temp_dir.h"

namespace {

// Turns connection forms into CONN_INFO records and back, and compares both with tables of
// expected values. Sqlite, Dsn and Driver build the forms, as input in some tables and as the
// expected result in others, and leave the fields they take no argument for at their defaults.
// ConnectionFromForm writes the connection string, FormFromConnection reads it, and connstr::Parse
// gives a second reading that checks the quoting. CheckForm and TestConnection also look at the
// disk, so the tests that need real files make them in a temporary folder of their own.
ConnectionForm Sqlite(const std::string& file, bool read_only = false, const std::string& owner = "") {
  ConnectionForm f;
  f.kind = ConnectionKind::kSqliteFile;
  f.file = file;
  f.readOnly = read_only;
  f.owner = owner;
  return f;
}

ConnectionForm Dsn(const std::string& dsn, const std::string& attributes, const std::string& user,
                   const std::string& password, const std::string& owner = "") {
  ConnectionForm f;
  f.kind = ConnectionKind::kOdbcDataSource;
  f.dsn = dsn;
  f.attributes = attributes;
  f.user = user;
  f.password = password;
  f.owner = owner;
  return f;
}

ConnectionForm Driver(const std::string& driver, const std::string& attributes, const std::string& user,
                      const std::string& password, const std::string& owner = "") {
  // Dsn sets the kind to a data source, so the kind has to be set again after this call, not
  // before it.
  ConnectionForm f = Dsn("", attributes, user, password, owner);
  f.kind = ConnectionKind::kOdbcDriver;
  f.driver = driver;
  return f;
}

// Creating a table makes SQLite write a real header and schema, which opening alone would not do.
// The ASSERT macros need a function that returns void, so the caller works out the path and passes
// it in.
void MakeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t(id integer primary key)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(ConnectionFormTest, FormsMakeTheseConnectionsAndComeBackFromThem) {
  struct Case {
    ConnectionForm form;
    int32_t dsType;
    std::string text;
  };
  // A value with a blank or a semicolon goes into braces, a plain one stays bare: /data/shop.db is
  // written as it is, /my data/a;b.db as {/my data/a;b.db}. Empty fields write no attribute at
  // all, so an empty driver gives no DRIVER= part. The attributes text goes unchanged between the
  // DSN or DRIVER and the UID and PWD, with the braces it already has.
  const std::vector<Case> cases = {
      {Sqlite("/data/shop.db"), DS_SQLITE, "Database=/data/shop.db"},
      {Sqlite("/data/shop.db", true, "main"), DS_SQLITE, "Database=/data/shop.db;ReadOnly=1"},
      {Sqlite("/my data/a;b.db"), DS_SQLITE, "Database={/my data/a;b.db}"},
      {Dsn("shop", "", "", ""), DS_ODBC, "DSN=shop"},
      {Dsn("shop", "Port=5433", "me", "secret", "sales"), DS_ODBC, "DSN=shop;Port=5433;UID=me;PWD=secret"},
      {Dsn("my shop", "", "me", ""), DS_ODBC, "DSN={my shop};UID=me"},
      {Driver("PostgreSQL ANSI", "Server=db1;Port=5432;Database=shop", "me", "pw"), DS_ODBC,
       "DRIVER={PostgreSQL ANSI};Server=db1;Port=5432;Database=shop;UID=me;PWD=pw"},
      {Driver("SQLite3", "Database=/x.db", "", ""), DS_ODBC, "DRIVER=SQLite3;Database=/x.db"},
      {Driver("", "FILEDSN=/etc/shop.dsn", "", ""), DS_ODBC, "FILEDSN=/etc/shop.dsn"},
      {Driver("PostgreSQL ANSI", "Server=db1;ConnSettings={set search_path to a;b}", "", ""), DS_ODBC,
       "DRIVER={PostgreSQL ANSI};Server=db1;ConnSettings={set search_path to a;b}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CONN_INFO info = ConnectionFromForm(c.form);
    EXPECT_EQ(info.dsType, c.dsType);
    EXPECT_EQ(info.mode, 1);
    EXPECT_EQ(info.connectionString, c.text);
    // The owner travels in its own member and is not part of the connection string.
    EXPECT_EQ(info.owner, c.form.owner);
    EXPECT_EQ(FormFromConnection(info), c.form);
  }
}

TEST(ConnectionFormTest, ConnectionsWrittenByOthersFillTheFields) {
  struct Case {
    int32_t dsType;
    std::string text;
    ConnectionForm form;
  };
  // Keys match in either case and in any order, and blanks around keys and values are dropped. In
  // Password={a;b}}c} the outer braces are quoting and the doubled brace stands for one, so the
  // field gets a;b}c. Of two keys for the same field the first wins: Username=u fills the user,
  // and the later UID=second stays among the attributes.
  const std::vector<Case> cases = {
      {DS_SQLITE, "Database={/a b.db};ReadOnly=1", Sqlite("/a b.db", true)},
      {DS_SQLITE, "ReadOnly=yes; Database = rel.db ", Sqlite("rel.db", true)},
      {DS_SQLITE, "", Sqlite("")},
      {DS_ODBC, "uid=me;dsn=shop;Password={a;b}}c};Port=1;", Dsn("shop", "Port=1", "me", "a;b}c")},
      {DS_ODBC, "DRIVER={PostgreSQL ANSI};Server=h;Username=u;UID=second",
       Driver("PostgreSQL ANSI", "Server=h;UID=second", "u", "")},
      // The first of DSN and DRIVER decides the kind; the other stays an attribute.
      {DS_ODBC, "DSN=a;DRIVER=b", Dsn("a", "DRIVER=b", "", "")},
      {DS_ODBC, "Server=h;Port=1", Driver("", "Server=h;Port=1", "", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CONN_INFO info;
    info.dsType = c.dsType;
    info.connectionString = c.text;
    EXPECT_EQ(FormFromConnection(info), c.form);
  }
}

TEST(ConnectionFormTest, ARememberedConnectionOpensWithoutItsPassword) {
  // The semicolon puts this password into braces. Stripping has to remove the whole braced value:
  // a cut at the first semicolon would leave x} behind, which the search for s3cret would miss but
  // the comparison of the whole form would show.
  const CONN_INFO chosen = ConnectionFromForm(Dsn("shop", "Port=5433", "me", "s3cret;x", "sales"));
  CONN_INFO remembered = chosen;
  remembered.connectionString = connstr::StripPasswords(chosen.connectionString);
  EXPECT_EQ(remembered.connectionString.find("s3cret"), std::string::npos);
  const ConnectionForm form = FormFromConnection(remembered);
  EXPECT_EQ(form, Dsn("shop", "Port=5433", "me", "", "sales"));
  // Typing the password again gives the connection that was chosen.
  ConnectionForm again = form;
  again.password = "s3cret;x";
  EXPECT_EQ(ConnectionFromForm(again).connectionString, chosen.connectionString);
}

TEST(ConnectionFormTest, AValueNeverAddsOrChangesAnAttribute) {
  // Each value serves as both user and password. The list covers separators, single and doubled
  // braces, blanks at either end, a tab, and text that looks like an attribute. {a;b}}c} looks
  // quoted already, yet it is plain input here and has to come back with all its braces.
  const std::vector<std::string> values = {
      "a;b",     "}c",   "{d",      "e}",    " lead", "trail ", "k=v",         "a;b}c",
      "}}",      "{}",   ";PWD=x",  "x;UID=root", "{a;b}}c}", "\t", "all ;{}= of them", "plain",
  };
  for (const std::string& v : values) {
    SCOPED_TRACE("[" + v + "]");
    const CONN_INFO info = ConnectionFromForm(Driver("PostgreSQL ANSI", "Server=db1", v, v));
    const std::vector<connstr::Attribute> attrs = connstr::Parse(info.connectionString);
    // The four are DRIVER, Server, UID and PWD. Written bare, the user x;UID=root would add a
    // second UID and raise the count. This has to be an ASSERT, because the indexing below would
    // run past the end of a shorter list.
    ASSERT_EQ(attrs.size(), 4u) << info.connectionString;
    EXPECT_EQ(attrs[0].key, "DRIVER");
    EXPECT_EQ(attrs[0].value, "PostgreSQL ANSI");
    EXPECT_EQ(attrs[1].key, "Server");
    EXPECT_EQ(attrs[1].value, "db1");
    EXPECT_EQ(attrs[2].key, "UID");
    EXPECT_EQ(attrs[2].value, v);
    EXPECT_EQ(attrs[3].key, "PWD");
    EXPECT_EQ(attrs[3].value, v);
    for (const connstr::Attribute& a : attrs) EXPECT_FALSE(a.malformed);
    // Hiding the secrets drops exactly the password.
    EXPECT_EQ(connstr::StripPasswords(info.connectionString),
              ConnectionFromForm(Driver("PostgreSQL ANSI", "Server=db1", v, "")).connectionString);
    EXPECT_EQ(FormFromConnection(info).password, v);
  }
}

TEST(ConnectionFormTest, ChecksNameWhatIsMissingOrWrong) {
  TempDir dir;
  const std::string db = dir.File("shop.db");
  MakeDatabase(db);
  struct Case {
    ConnectionForm form;
    std::string message;
  };
  // An empty message means the form passes. A file name of blanks only counts as no file, and a
  // path that runs through a regular file, such as shop.db/inner.db, is reported as missing like
  // any other. The brace left open in Server={db1 matters because attributes written after it
  // would be read as part of its value. Misplaced keys are found in either case and named as the
  // user typed them, so pwd=x is reported as pwd.
  const std::vector<Case> cases = {
      {Sqlite(db), ""},
      {Sqlite(""), conn_text::kNoFile},
      {Sqlite("  "), conn_text::kNoFile},
      {Sqlite(dir.File("gone.db")), "The database file does not exist: " + dir.File("gone.db")},
      {Sqlite(db + "/inner.db"), "The database file does not exist: " + db + "/inner.db"},
      {Sqlite(dir.path()), "Not a database file (a folder): " + dir.path()},
      {Dsn("", "", "me", "pw"), conn_text::kNoDataSource},
      {Dsn("shop", "", "", ""), ""},
      {Driver("", "", "me", ""), conn_text::kNoDriver},
      {Driver("", "FILEDSN=/f.dsn", "", ""), ""},
      {Driver("X", "Server={db1", "", ""),
       "The attributes are incomplete: the value of Server opens a '{' that is never closed."},
      {Dsn("shop", "Port=1;pwd=x", "", ""), "Enter pwd in the Password field, not among the attributes."},
      {Dsn("shop", "Password=x", "", ""), "Enter Password in the Password field, not among the attributes."},
      {Driver("X", "UID=x", "", ""), "Enter UID in the User field, not among the attributes."},
      {Dsn("shop", "DSN=other", "", ""), "Enter DSN in the Data source field, not among the attributes."},
      {Driver("X", "Driver=Y", "", ""), "Enter Driver in the Driver field, not among the attributes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.file + c.form.dsn + c.form.driver + c.form.attributes);
    EXPECT_EQ(CheckForm(c.form), c.message);
  }
}

TEST(ConnectionFormTest, TestConnectsATemporarySessionToARealFile) {
  TempDir dir;
  const std::string db = dir.File("shop.db");
  MakeDatabase(db);
  // SQLite opens files lazily: sqlite3_open accepts a text file, and the error comes only with the
  // first read. This case therefore fails as expected only if the test really reads from the file.
  ASSERT_TRUE(WriteFile(dir.File("text.db"), "this is not a database, only some text\n"));
  struct Case {
    ConnectionForm form;
    bool ok;
    std::string message;  // the start of it
  };
  const std::vector<Case> cases = {
      {Sqlite(db), true, conn_text::kConnected},
      {Sqlite(db, true), true, conn_text::kConnected},
      {Sqlite(dir.File("gone.db")), false, "The database file does not exist: " + dir.File("gone.db")},
      {Sqlite(dir.File("text.db")), false, "Cannot open database file " + dir.File("text.db")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.file);
    const ConnectionTestResult r = TestConnection(c.form);
    EXPECT_EQ(r.ok, c.ok);
    // Only the start is compared, so a case need not spell out any detail that follows it. A
    // message shorter than expected still fails.
    EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << r.message;
  }
  // The test creates nothing: a missing file stays missing.
  EXPECT_TRUE(ReadFile(dir.File("gone.db")).empty());
}

TEST(ConnectionFormTest, NotesTellTheDriverOfADataSource) {
  // The last member is true for a system data source and false for a user one. Two names differ
  // only in case, and shop must get the note of the entry spelled exactly so. "LAB " still finds
  // lab, since case and outer blanks do not count.
  const std::vector<OdbcDataSource> sources = {
      {"shop", "PostgreSQL Unicode", false}, {"Shop", "PostgreSQL ANSI", true}, {"lab", "MariaDB", true}};
  EXPECT_EQ(DataSourceNote(sources, "shop"), "Driver: PostgreSQL Unicode (user data source)");
  EXPECT_EQ(DataSourceNote(sources, "LAB "), "Driver: MariaDB (system data source)");
  EXPECT_EQ(DataSourceNote(sources, "none"), "Not a data source the driver manager lists");
  EXPECT_EQ(DataSourceNote(sources, ""), "");
  const std::vector<OdbcDriver> drivers = {{"PostgreSQL ANSI", "PostgreSQL ODBC driver (ANSI version)"},
                                           {"Bare", ""}};
  // A driver's note is its own description, so an unlisted driver and one without a description
  // both give an empty note, unlike an unlisted data source.
  EXPECT_EQ(DriverNote(drivers, "postgresql ansi"), "PostgreSQL ODBC driver (ANSI version)");
  EXPECT_EQ(DriverNote(drivers, "Bare"), "");
  EXPECT_EQ(DriverNote(drivers, "Other"), "");
}

TEST(ConnectionFormTest, EachKindUsesItsOwnFields) {
  const ConnectionFields sqlite = FieldsOf(ConnectionKind::kSqliteFile);
  // The && chain demands every field the kind uses, and the || chain below forbids the others. A
  // flag added to ConnectionFields has to be named in one of the two for each kind.
  EXPECT_TRUE(sqlite.file && sqlite.readOnly);
  EXPECT_FALSE(sqlite.dsn || sqlite.driver || sqlite.attributes || sqlite.user || sqlite.password);
  const ConnectionFields dsn = FieldsOf(ConnectionKind::kOdbcDataSource);
  EXPECT_TRUE(dsn.dsn && dsn.attributes && dsn.user && dsn.password);
  EXPECT_FALSE(dsn.file || dsn.readOnly || dsn.driver);
  const ConnectionFields driver = FieldsOf(ConnectionKind::kOdbcDriver);
  EXPECT_TRUE(driver.driver && driver.attributes && driver.user && driver.password);
  EXPECT_FALSE(driver.file || driver.readOnly || driver.dsn);
  const ConnectionFields native = FieldsOf(ConnectionKind::kPostgresNative);
  EXPECT_TRUE(native.pgConnection);
  EXPECT_FALSE(native.file || native.readOnly || native.dsn || native.driver || native.attributes || native.user ||
               native.password);
  EXPECT_FALSE(driver.pgConnection || dsn.pgConnection || sqlite.pgConnection);
  // A kind's unused fields stay out of the connection.
  ConnectionForm f = Sqlite("/x.db");
  f.dsn = "shop";
  f.password = "pw";
  EXPECT_EQ(ConnectionFromForm(f).connectionString, "Database=/x.db");
}

// The native PostgreSQL kind: libpq's string as written, never a password
// on the screen, an empty string named.
TEST(ConnectionFormTest, TheNativePostgresKindTakesLibpqsConnectionString) {
  ConnectionForm f;
  f.kind = ConnectionKind::kPostgresNative;
  f.pgConnection = "  host=db dbname=shop user=me  ";
  f.owner = "sales";
  f.dsn = "ignored";
  EXPECT_EQ(CheckForm(f), "");
  const CONN_INFO info = ConnectionFromForm(f);
  EXPECT_EQ(info.dsType, DS_PGSQL);
  // Only the outer blanks go. The pairs stay separated by blanks as libpq expects, and the dsn set
  // above does not appear.
  EXPECT_EQ(info.connectionString, "host=db dbname=shop user=me");
  EXPECT_EQ(info.owner, "sales");
  const ConnectionForm back = FormFromConnection(info);
  EXPECT_EQ(back.kind, ConnectionKind::kPostgresNative);
  EXPECT_EQ(back.pgConnection, "host=db dbname=shop user=me");
  EXPECT_EQ(back.owner, "sales");
  CONN_INFO with_password = info;
  // Reading the string into the form drops the password pair together with one of the blanks
  // around it, so the neighbours stay one blank apart.
  with_password.connectionString = "host=db password=hunter2 dbname=shop";
  EXPECT_EQ(FormFromConnection(with_password).pgConnection, "host=db dbname=shop");
  f.pgConnection = "   ";
  EXPECT_EQ(CheckForm(f), conn_text::kNoPgConnection);
  // A text libpq cannot read: the test names the cause.
  f.pgConnection = "host='db";
  const ConnectionTestResult t = TestConnection(f);
  EXPECT_FALSE(t.ok);
  EXPECT_NE(t.message.find("cannot be read"), std::string::npos) << t.message;
}

}  // namespace
