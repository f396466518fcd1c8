// A tab-separated report written by a console run on a real SQLite file:
// every field that carries data keeps its tabs, line breaks and backslashes
// as \t, \r, \n and \\, so each reported cell is one line of the file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "app/program_support.h"
#include "support/temp_dir.h"

namespace {

TEST(TabReportTest, ConsoleRunEscapesEveryFieldOfATabSeparatedReport) {
  TempDir home;
  TempDir dir;
  // The table, the key column and the checked column have a tab or a
  // backslash in their names; the key values and the values hold tabs, CR,
  // LF and backslashes.
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("shop.db").c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "create table \"or\tders\" (\"i\td\" text primary key, \"no\\te\" text);"
                         "insert into \"or\tders\" values ('k\t1', 'a\tb\\c');"
                         "insert into \"or\tders\" values ('k' || char(10) || '2', 'one' || char(13, 10) || 'two');"
                         "insert into \"or\tders\" values ('k3', 'plain');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  std::filesystem::create_directories(dir.File("out"));
  // The row filter holds a line break; values with control characters are
  // written in the project's escaped form (\:).
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"),
                        "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=shop.db\n"
                        "[General]\nFormat1=2\nVerifyReport=out/verify.txt\nItems=1\n"
                        "[Rule1]\ntable=\\:or\\tders\ncolumn=no\\te\nwhere=\\:\"i\\td\" <> 'x'\\nand 1=1\n"
                        "level=2\ncolCheck=3\nnKeys=1\nKey0=\\:i\\td\n"));
  const Outcome run = Veldra({"-c", "-v", dir.File("p.vdp")}, home);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string rule = "\tor\\tders.no\\\\te is NULL [on \"i\\td\" <> 'x'\\nand 1=1 ]\r\n";
  EXPECT_EQ(ReadFile(dir.File("out/verify.txt")),
            "Row\tKey: i\\td\tWrong Value\tApplied Rule\r\n"
            "1\tk\\t1\ta\\tb\\\\c" + rule +
            "2\tk\\n2\tone\\r\\ntwo" + rule +
            "3\tk3\tplain" + rule);
}

}  // namespace
