// The current e-mail and URL forms in a console run on a real SQLite file:
// the verification report lists exactly the addresses that are not in the
// form, and the older forms of the same project still reject what they
// always did.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "app/program_support.h"
#include "support/temp_dir.h"

namespace {

TEST(KnownDataRunTest, CurrentFormsReportOnlyAddressesOutOfForm) {
  TempDir home;
  TempDir dir;
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("shop.db").c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "create table contacts (id integer primary key, email text, site text);"
                         "insert into contacts values (1, 'first+tag@mail.example.museum', 'https://example.shop/');"
                         "insert into contacts values (2, 'mary-ann@example.co.uk', 'http://example.com:8080/a?b=c#d');"
                         "insert into contacts values (3, 'bob(at)example.com', 'www.example.com');"
                         "insert into contacts values (4, 'ann@example.com', 'https://example');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the program starts, so that the test holds no connection to the file during the
  // run.
  sqlite3_close(h);
  std::string rules;
  const int kinds[][2] = {{7, 8}, {1, 0}};  // e-mail and URL kinds: current, older
  int n = 0;
  for (const auto& k : kinds) {
    // The counter is raised in both statements, so the two passes write [Rule1] to [Rule4].
    // Items=4 in the project has to agree with that count.
    rules += "[Rule" + std::to_string(++n) + "]\ntable=contacts\ncolumn=email\nlevel=2\ncolCheck=10\nKnownData=" +
             std::to_string(k[0]) + "\nnKeys=1\nKey0=id\n";
    rules += "[Rule" + std::to_string(++n) + "]\ntable=contacts\ncolumn=site\nlevel=2\ncolCheck=10\nKnownData=" +
             std::to_string(k[1]) + "\nnKeys=1\nKey0=id\n";
  }
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"),
                        "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=shop.db\n"
                        "[General]\nFormat1=2\nVerifyReport=verify.txt\nItems=4\n" + rules));
  const Outcome run = Veldra({"-c", "-v", dir.File("p.vdp")}, home);
  // The status is 0 although the report lists ten wrong values: findings do not count as a failure
  // of the run.
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string email = "contacts.email value is e-mail address";
  const std::string site = "contacts.site value is URL";
  // The whole file is compared, so an extra, lost or reordered line fails the test. Within a row
  // the lines follow the rule order, as row 3 shows with its four: current e-mail, current URL,
  // older e-mail, older URL.
  EXPECT_EQ(ReadFile(dir.File("verify.txt")),
            "Row\tKey: id\tWrong Value\tApplied Rule\r\n"
            "1\t1\tfirst+tag@mail.example.museum\t" + email + "\r\n" +
            "1\t1\thttps://example.shop/\t" + site + "\r\n" +
            "2\t2\tmary-ann@example.co.uk\t" + email + "\r\n" +
            "2\t2\thttp://example.com:8080/a?b=c#d\t" + site + "\r\n" +
            "3\t3\tbob(at)example.com\t" + email + " (current form)\r\n" +
            "3\t3\twww.example.com\t" + site + " (http or https)\r\n" +
            "3\t3\tbob(at)example.com\t" + email + "\r\n" +
            "3\t3\twww.example.com\t" + site + "\r\n" +
            "4\t4\thttps://example\t" + site + " (http or https)\r\n" +
            "4\t4\thttps://example\t" + site + "\r\n");
}

}  // namespace
