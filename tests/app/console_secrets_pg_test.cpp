// A console run on PostgreSQL whose project carries the password among the
// libpq options that the driver passes on: the run connects with it, and
// neither the report, the log nor the console shows it. PostgreSQL only: the
// options (pqopt) are psqlODBC's way of passing libpq settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/program_support.h"
#include "common/conn_string.h"
#include "common/db.h"
#include "common/html.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

TEST(ConsoleSecretsPgTest, APasswordAmongTheLibpqOptionsConnectsAndIsShownNowhere) {
  ASSERT_EQ(testpg::Psql("drop table if exists sec_people;"
                         "create table sec_people (id integer primary key, name varchar(20));"
                         "insert into sec_people values (1, 'Ann  '), (2, 'Bob');"),
            0);
  const std::string conn = testpg::ConnectionString();
  const std::string password = connstr::Passwords(conn).at(0);
  // As a user may write it by hand: no PWD, the password among the options.
  const std::string with_pqopt =
      connstr::StripPasswords(conn) + ";pqopt={sslmode=disable password=" + password + "}";

  TempDir home;
  TempDir dir;
  std::filesystem::create_directories(home.File("config/veldra"));
  ASSERT_TRUE(WriteFile(home.File("config/veldra/veldra.ini"), "[Settings]\nLogLevel=1\n"));
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"),
                        "Connection.dsType=1\nConnection.mode=1\nConnection.connectionString=" +
                            with_pqopt +
                            "\nConnection.owner=\n[General]\nFormat2=0\nClearReport=clean.html\n"
                            "Items=1\n[Rule1]\nisVeldra=1\ntable=sec_people\ncolumn=name\nlevel=2\n"
                            "colCheck=7\nAction=7\n"));
  const Outcome run = Veldra({"-c", "-r", dir.File("p.vdp")}, home);
  EXPECT_EQ(run.out, " QOR Data Veldra (console mode)...\n\nResult code is 0\n") << run.err;

  // It connected with that password: the value was trimmed.
  std::unique_ptr<CDB> db = CDB::newDB(DS_ODBC);
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = conn;
  ASSERT_EQ(db->Connect(info), DbStatus::kOk) << db->LastError;
  ASSERT_EQ(db->Execute("select name from sec_people where id = 1", 0), DbStatus::kOk);
  ASSERT_EQ(db->Fetch(0), DbStatus::kOk);
  std::string name;
  int32_t len = 0;
  db->GetData(1, name, len, 0, 0);
  EXPECT_EQ(name, "Ann");

  const std::string report = ReadFile(dir.File("clean.html"));
  const std::string shown = "ODBC: " + connstr::StripPasswords(with_pqopt);
  EXPECT_NE(shown.find("pqopt={sslmode=disable}"), std::string::npos) << shown;
  EXPECT_NE(report.find("<td width=40%>Connection</td><td>" + HTML::Escape(shown) + "</td>"),
            std::string::npos)
      << report;
  const std::string log = ReadFile(home.File("state/veldra/veldra.log"));
  EXPECT_FALSE(log.empty());
  for (const std::string* text : {&report, &log, &run.out, &run.err})
    EXPECT_EQ(text->find(password), std::string::npos) << *text;
}

}  // namespace
