// The summary files of a console run on PostgreSQL through bin/veldra: the
// counts are the report's, markup and control characters from the database
// leave both files valid, and the connection is described without its
// password.
#include <gtest/gtest.h>

#include <string>

#include "app/program_support.h"
#include "app/summary_files_support.h"
#include "common/conn_string.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

TEST(ConsoleSummaryPgTest, TheFilesHoldTheReportsCountsAndNoPassword) {
  ASSERT_EQ(testpg::Psql("drop table if exists pg_summary_names;"
                         "create table pg_summary_names (id integer primary key, name text);"
                         "insert into pg_summary_names values (1, 'a<b&c'), (2, ']]>'),"
                         " (3, 'x' || chr(1) || 'y'), (4, 'ok'), (5, 'ok');"),
            0);
  const std::string conn = testpg::ConnectionString();
  TempDir home, dir;
  ASSERT_TRUE(WriteFile(
      dir.File("p.vdp"),
      "Connection.dsType=1\nConnection.mode=1\nConnection.connectionString=" + conn +
          "\nConnection.owner=\n[General]\nFormat1=2\nVerifyReport=verify.txt\nItems=1\n"
          "[Rule1]\ntable=pg_summary_names\ncolumn=name\nlevel=2\ncolCheck=0\nopCode=0\n"
          "value=ok\nnote=name is ok\n"));
  const Outcome run = Veldra({"-c", "-v", "--summary", dir.File("s.json"), "--junit",
                              dir.File("j.xml"), dir.File("p.vdp")},
                             home);
  ASSERT_EQ(run.status, 0) << run.err;

  // Three records after the header line.
  const std::string report = ReadFile(dir.File("verify.txt"));
  size_t lines = 0;
  for (size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 4u) << report;

  const nlohmann::json s = ParseJsonFile(dir.File("s.json"));
  ASSERT_TRUE(s.is_object()) << s;
  const nlohmann::json& rule = s["runs"][0]["rules"][0];
  EXPECT_EQ(rule["rowsChecked"], 5);
  EXPECT_EQ(rule["wrongRows"], 3);
  EXPECT_EQ(rule["firstWrongValues"], nlohmann::json::array({"a<b&c", "]]>", "x\x01y"}));
  EXPECT_EQ(s["runs"][0]["totals"]["wrongRows"], 3);
  for (const std::string& password : connstr::Passwords(conn))
    EXPECT_EQ(s.dump().find(password), std::string::npos) << s["connection"];
  EXPECT_EQ(s["connection"].get<std::string>().rfind("ODBC: ", 0), 0u) << s["connection"];

  const JUnitFile x = ParseJUnitFile(dir.File("j.xml"));
  ASSERT_TRUE(x.wellFormed) << x.parseError;
  ASSERT_EQ(x.cases.size(), 2u);
  EXPECT_EQ(x.cases[0].suite, "verification.pg_summary_names");
  EXPECT_EQ(x.cases[0].failure,
            "3 wrong rows; first values: 'a<b&c', ']]>', 'x\xEF\xBF\xBDy'");
  EXPECT_EQ(x.failures, 1);
  EXPECT_EQ(x.errors, 0);
}

}  // namespace
