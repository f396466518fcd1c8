// The connection dialog's Test against the PostgreSQL test server: through
// the fixture's data source and through the driver with a connection string,
// the driver manager's and the server's messages; and passwords that need
// braces, on PostgreSQL and MariaDB.
#include "app/connection_form.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "common/conn_string.h"
#include "support/mariadb.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

// The fixture's server as the form's driver kind: "Server=...;Port=...;
// Database=veldra", the user and password apart.
struct Server {
  std::string host, port, database, attributes, user, password;
  // The driver's name (or library) and the data source key of the host.
  std::string driver = "PostgreSQL ANSI", hostKey = "Servername";
};

Server FixtureServer(bool mariaDb = false) {
  const std::string conn = mariaDb ? testmy::ConnectionString() : testpg::ConnectionString();
  Server s;
  if (mariaDb) {
    EXPECT_TRUE(connstr::Find(conn, {"DRIVER"}, s.driver));
    s.hostKey = "Server";
  }
  EXPECT_TRUE(connstr::Find(conn, {"Server"}, s.host));
  EXPECT_TRUE(connstr::Find(conn, {"Port"}, s.port));
  EXPECT_TRUE(connstr::Find(conn, {"Database"}, s.database));
  EXPECT_TRUE(connstr::Find(conn, {"UID"}, s.user));
  EXPECT_TRUE(connstr::Find(conn, {"PWD"}, s.password));
  s.attributes = "Server=" + s.host + ";Port=" + s.port + ";Database=" + s.database;
  return s;
}

ConnectionForm Driver(const Server& s, const std::string& user, const std::string& password) {
  ConnectionForm f;
  f.kind = ConnectionKind::kOdbcDriver;
  f.driver = s.driver;
  f.attributes = s.attributes;
  f.user = user;
  f.password = password;
  return f;
}

ConnectionForm Dsn(const std::string& name) {
  ConnectionForm f;
  f.kind = ConnectionKind::kOdbcDataSource;
  f.dsn = name;
  return f;
}

// `password` doubled where the SQL of the set-up needs it.
std::string Quoted(const std::string& password) {
  std::string quoted;
  for (char c : password) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted;
}

// A login role of this test's own (tests run side by side), with `password`.
void SetRolePassword(const std::string& role, const std::string& password) {
  ASSERT_EQ(testpg::Psql("do $$ begin if not exists (select from pg_roles where rolname = '" + role +
                         "') then create role " + role + " login; end if; end $$;\n" + "alter role " +
                         role + " password '" + Quoted(password) + "';\n"),
            0);
}

// The same on MariaDB: a user of this test's own for the fixture's host,
// without grants (the fixture's user may not give them), so it reaches only
// information_schema.
void SetUserPassword(const std::string& user, const std::string& host, const std::string& password) {
  const std::string account = "'" + user + "'@'" + host + "'";
  ASSERT_EQ(testmy::Sql("create user if not exists " + account + ";\nalter user " + account + " identified by '" +
                        Quoted(password) + "';\n"),
            0);
}

TEST(ConnectionFormPgTest, ReachesTheServerThroughTheDataSourceAndTheDriver) {
  const Server server = FixtureServer();
  // The fixture's DSN holds user and password itself.
  ConnectionTestResult r = TestConnection(Dsn("veldra_test"));
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, conn_text::kConnected);
  r = TestConnection(Driver(server, server.user, server.password));
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, conn_text::kConnected);
}

TEST(ConnectionFormPgTest, FailuresShowTheDriverManagersAndTheServersMessages) {
  const Server server = FixtureServer();
  ConnectionTestResult r = TestConnection(Dsn("veldra_no_such_dsn"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Data source name not found"), std::string::npos) << r.message;

  const std::string wrong = "not-the-password-" + server.password.substr(0, 4);
  r = TestConnection(Driver(server, server.user, wrong));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("password authentication failed for user \"" + server.user + "\""),
            std::string::npos)
      << r.message;
  EXPECT_EQ(r.message.find(wrong), std::string::npos) << r.message;
}

// Points $ODBCINI at a file of this test's own for the life of the object.
class UserDsnFile {
 public:
  UserDsnFile(const std::string& path, const std::string& text) {
    EXPECT_TRUE(WriteFile(path, text));
    if (const char* old = ::getenv("ODBCINI")) old_ = old, had_ = true;
    ::setenv("ODBCINI", path.c_str(), 1);
  }
  ~UserDsnFile() {
    if (had_)
      ::setenv("ODBCINI", old_.c_str(), 1);
    else
      ::unsetenv("ODBCINI");
  }

 private:
  std::string old_;
  bool had_ = false;
};

// The servers whose drivers read the form's braces.
struct FormServer {
  const char* name;
  bool mariaDb;
  const char* refusal;  // the server's words for a wrong password
  friend void PrintTo(const FormServer& s, std::ostream* os) { *os << s.name; }
};

class ConnectionFormServerTest : public ::testing::TestWithParam<FormServer> {};

INSTANTIATE_TEST_SUITE_P(Servers, ConnectionFormServerTest,
                         ::testing::Values(FormServer{"PostgreSQL", false, "password authentication failed"},
                                           FormServer{"MariaDB", true, "Access denied for user"}),
                         [](const ::testing::TestParamInfo<FormServer>& p) { return std::string(p.param.name); });

TEST_P(ConnectionFormServerTest, PasswordsThatNeedBracesLogIn) {
  Server server = FixtureServer(GetParam().mariaDb);
  if (GetParam().mariaDb) {
    server.database = "information_schema";
    server.attributes = "Server=" + server.host + ";Port=" + server.port + ";Database=" + server.database;
  }
  const std::string role = "veldra_form_braces";
  // A data source without user or password of its own, as users keep them.
  // (psqlODBC leaks the DSN's own password when the connection string gives
  // another, so the fixture's DSN, which holds one, is not used here.)
  TempDir dir;
  UserDsnFile dsn_file(dir.File("odbc.ini"), "[veldra_form_dsn]\nDriver=" + server.driver + "\n" + server.hostKey +
                                                 "=" + server.host + "\nPort=" + server.port +
                                                 "\nDatabase=" + server.database + "\n");
  std::vector<std::string> passwords = {"se;mi", "cl}ose", "{open", "k=v;PWD=x", "a;b}}c{d", "it's"};
  // Blanks at the ends, on PostgreSQL only: MariaDB Connector/ODBC trims the
  // value of PWD, braced or not, so such a password cannot log in through it.
  if (!GetParam().mariaDb) passwords.insert(passwords.end(), {" lead", "trail "});
  for (const std::string& password : passwords) {
    SCOPED_TRACE("[" + password + "]");
    if (GetParam().mariaDb)
      SetUserPassword(role, server.host, password);
    else
      SetRolePassword(role, password);
    ConnectionTestResult r = TestConnection(Driver(server, role, password));
    EXPECT_TRUE(r.ok) << r.message;
    // Through a data source, the user and password given in the string.
    ConnectionForm through_dsn = Dsn("veldra_form_dsn");
    through_dsn.user = role;
    through_dsn.password = password;
    r = TestConnection(through_dsn);
    EXPECT_TRUE(r.ok) << r.message;
    // A near miss is refused, and the message shows neither password.
    const std::string wrong = password + "x";
    r = TestConnection(Driver(server, role, wrong));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(GetParam().refusal), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find(wrong), std::string::npos) << r.message;
  }
}

}  // namespace
