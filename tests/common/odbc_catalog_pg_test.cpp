// The driver manager's data sources and drivers, from a private user DSN file
// ($ODBCINI) and the test fixture's system files ($ODBCSYSINI).
#include "common/odbc_catalog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "common/conn_string.h"
#include "common/db.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

// Points $ODBCINI at `path` for the life of the object.
class UserDsnFile {
 public:
  explicit UserDsnFile(const std::string& path) {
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

const OdbcDataSource* FindSource(const std::vector<OdbcDataSource>& list, const std::string& name) {
  for (const OdbcDataSource& s : list)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(OdbcCatalogPgTest, ListsUserAndSystemDataSourcesAndTheDrivers) {
  const std::string conn = testpg::ConnectionString();
  std::string host, port, password;
  ASSERT_TRUE(connstr::Find(conn, {"Server"}, host));
  ASSERT_TRUE(connstr::Find(conn, {"Port"}, port));
  ASSERT_TRUE(connstr::Find(conn, {"PWD"}, password));
  TempDir dir;
  // Two user DSNs for the test server, written out of order; no password in
  // the file, as a user would keep it.
  ASSERT_TRUE(WriteFile(dir.File("odbc.ini"),
                        "[zz_user_dsn]\nDriver=PostgreSQL Unicode\nServername=" + host + "\nPort=" + port +
                            "\nDatabase=veldra\n\n[Veldra_user_dsn]\nDriver=PostgreSQL ANSI\nServername=" +
                            host + "\nPort=" + port + "\nDatabase=veldra\nUsername=veldra\n"));
  UserDsnFile user_file(dir.File("odbc.ini"));

  const std::vector<OdbcDataSource> sources = ListDataSources();
  const OdbcDataSource* mine = FindSource(sources, "Veldra_user_dsn");
  const OdbcDataSource* other = FindSource(sources, "zz_user_dsn");
  const OdbcDataSource* fixture = FindSource(sources, "veldra_test");
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(fixture, nullptr);
  EXPECT_FALSE(mine->system);
  EXPECT_EQ(mine->description, "PostgreSQL ANSI");
  EXPECT_FALSE(other->system);
  EXPECT_EQ(other->description, "PostgreSQL Unicode");
  EXPECT_TRUE(fixture->system);
  EXPECT_EQ(fixture->description, "PostgreSQL ANSI");
  // User entries first, each group by name without regard to case.
  EXPECT_LT(mine, other);
  EXPECT_LT(other, fixture);
  EXPECT_TRUE(std::is_partitioned(sources.begin(), sources.end(),
                                  [](const OdbcDataSource& s) { return !s.system; }));

  // The listed user DSN is a real one: it connects, with the password given.
  std::unique_ptr<CDB> db = CDB::newDB(DS_ODBC);
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = connstr::Append("DSN=Veldra_user_dsn", "PWD", password);
  ASSERT_TRUE(CDB::isOK(db->Connect(info))) << db->LastError;
  db->Disconnect();

  const std::vector<OdbcDriver> drivers = ListDrivers();
  ASSERT_EQ(drivers.size(), 2u);  // the fixture's private driver list
  EXPECT_EQ(drivers[0].name, "PostgreSQL ANSI");
  EXPECT_EQ(drivers[0].description, "PostgreSQL ODBC driver (ANSI version)");
  EXPECT_EQ(drivers[1].name, "PostgreSQL Unicode");
  EXPECT_EQ(drivers[1].description, "PostgreSQL ODBC driver (Unicode version)");
}

TEST(OdbcCatalogPgTest, AMissingUserFileLeavesTheSystemDataSources) {
  TempDir dir;
  UserDsnFile user_file(dir.File("none.ini"));
  const std::vector<OdbcDataSource> sources = ListDataSources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].name, "veldra_test");
  EXPECT_TRUE(sources[0].system);
}

}  // namespace
