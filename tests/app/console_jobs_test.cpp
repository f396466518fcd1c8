// Console runs end to end on a real SQLite database: a scheduled job loads a
// project, cleans, verifies, writes its reports and prints its result line.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "support/temp_dir.h"

namespace {

const char kShop[] =
    "create table customers (id integer primary key, name varchar(40), email varchar(80), zip varchar(10));"
    "insert into customers values (1, 'Ann', 'ann@example.com', '02139');"
    "insert into customers values (2, 'Bob  ', 'bob(at)example.com', '2139');"
    "insert into customers values (3, '<script>', 'cy@example.com', '10001');"
    "create table signups (customer_id integer, email varchar(80));"
    "insert into signups values (1, 'ann@example.com');"
    "insert into signups values ('0 or 1=1', 'x@example.com');";

// A project over shop.db beside it (a relative path), reports beside it too.
std::string Project(const std::string& rules, int items) {
  return "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=shop.db\n"
         "Connection.owner=\n[General]\nFormat1=2\nFormat2=2\n"
         "VerifyReport=out/verify.txt\nClearReport=out/clean.txt\nItems=" +
         std::to_string(items) + "\n" + rules;
}

TEST(ConsoleJobTest, CleaningThenVerificationChangesTheDatabaseAndWritesBothReports) {
  TempDir home;
  TempDir dir;
  const std::string db = dir.File("shop.db");
  Sql(db, kShop);
  std::filesystem::create_directories(dir.File("out"));
  // Cleaning: trim the names' right ends; delete the sign-up whose number
  // column holds text. Verification: e-mail addresses and US ZIP codes.
  const std::string rules =
      "[Rule1]\nisVeldra=1\ntable=customers\ncolumn=name\nlevel=2\ncolCheck=7\nAction=7\n"
      "[Rule2]\nisVeldra=1\ntable=signups\ncolumn=customer_id\nlevel=2\ncolCheck=1\n"
      "value=[^0-9]\nAction=5\n"
      "[Rule3]\ntable=customers\ncolumn=email\nlevel=2\ncolCheck=10\nKnownData=1\n"
      "[Rule4]\ntable=customers\ncolumn=zip\nlevel=2\ncolCheck=10\nKnownData=5\n";
  ASSERT_TRUE(WriteFile(dir.File("shop job.vdp"), Project(rules, 4)));

  // As a scheduled job writes it: the path with its blank as one argument.
  const Outcome run = Veldra({"-c", "-r", "-v", dir.File("shop job.vdp")}, home);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, " QOR Data Veldra (console mode)...\n\nResult code is 0\n") << run.err;

  // The statements ran: Bob trimmed, the one hostile sign-up gone, the other kept.
  EXPECT_EQ(Sql(db, "select name from customers where id = 2"), "Bob");
  EXPECT_EQ(Sql(db, "select count(*) from signups"), "1");
  EXPECT_EQ(Sql(db, "select customer_id from signups"), "1");

  const std::string clean = ReadFile(dir.File("out/clean.txt"));
  EXPECT_NE(clean.find("Bob  \tBob\t"), std::string::npos) << clean;
  const std::string verify = ReadFile(dir.File("out/verify.txt"));
  EXPECT_NE(verify.find("bob(at)example.com"), std::string::npos) << verify;
  EXPECT_NE(verify.find("\t2139\t"), std::string::npos) << verify;
  EXPECT_EQ(verify.find("ann@example.com"), std::string::npos) << verify;
}

TEST(ConsoleJobTest, UnreachableDatabaseFailsWithoutReport) {
  TempDir home;
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"),
                        Project("[Rule1]\ntable=customers\ncolumn=email\nlevel=2\ncolCheck=3\n", 1)));
  const Outcome run = Veldra({"-c", "-v", dir.File("p.vdp")}, home);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("Result code is 2"), std::string::npos);
  EXPECT_NE(run.err.find("cannot connect to the database: Database file not found: "),
            std::string::npos)
      << run.err;
  // The report of a run over no table holds no record, and nothing waited.
  EXPECT_EQ(ReadFile(dir.File("out/verify.txt")).find("customers"), std::string::npos);
}

TEST(ConsoleJobTest, AMissingProjectFileNeverRunsTheLastProject) {
  TempDir home;
  TempDir dir;
  const std::string db = dir.File("shop.db");
  Sql(db, kShop);
  std::filesystem::create_directories(dir.File("out"));
  const std::string last = dir.File("last job.vdp");
  ASSERT_TRUE(WriteFile(
      last, Project("[Rule1]\nisVeldra=1\ntable=customers\ncolumn=name\nlevel=2\ncolCheck=7\nAction=7\n", 1)));
  std::filesystem::create_directories(home.File("config/veldra"));
  ASSERT_TRUE(WriteFile(home.File("config/veldra/veldra.ini"),
                        "[Settings]\nLastFile=" + last + "\nLoadLastFile=1\n"));
  const std::string typo = dir.File("lats job.vdp");

  const std::vector<std::string> runs[] = {
      {"-c", "-r", typo},
      {"-c", "-r", "-v", typo},
      // Read before the console switch: the message box, then the same refusal.
      {typo, "-c", "-r"},
      // A later existing project does not make up for the missing one.
      {"-c", "-r", typo, last},
  };
  for (const auto& args : runs) {
    std::string line;
    for (const std::string& a : args) line += " " + a;
    SCOPED_TRACE(line);
    const Outcome run = Veldra(args, home);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("veldra: project file not found: " + typo), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Result code is 2"), std::string::npos) << run.out;
    EXPECT_EQ(Sql(db, "select name from customers where id = 2"), "Bob  ");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out/clean.txt")));
  }
  EXPECT_NE(ReadFile(home.File("state/veldra/veldra.log")).find("project file not found: " + typo),
            std::string::npos);

  // The fixture is a real job: with no project named, LastFile runs and cleans.
  const Outcome fallback = Veldra({"-c", "-r"}, home);
  EXPECT_EQ(ErrorLines(fallback.err), "");
  EXPECT_EQ(Sql(db, "select name from customers where id = 2"), "Bob");
}

}  // namespace

namespace {

// The whole program on several workers: a cleaning and a verification over
// several tables, one of them large enough to be read in ranges, give the
// reports, the database and the result of one worker, whatever --jobs says
// and whatever the setting Jobs is.
TEST(ConsoleJobTest, JobsGiveTheReportsAndTheDatabaseOfOneWorker) {
  auto run = [](const std::vector<std::string>& options, const std::string& settings) {
    TempDir home;
    TempDir dir;
    if (!settings.empty()) {
      std::filesystem::create_directories(home.File("config/veldra"));
      EXPECT_TRUE(WriteFile(home.File("config/veldra/veldra.ini"), settings));
    }
    const std::string db = dir.File("shop.db");
    Sql(db, std::string(kShop) +
                "create table events (id integer primary key, kind text, n integer);"
                "with recursive s(i) as (select 1 union all select i + 1 from s where i < 250000)"
                "  insert into events select i, case when i % 1009 = 0 then 'bad' else 'ok' end,"
                "  i % 97 from s;");
    std::filesystem::create_directories(dir.File("out"));
    const std::string rules =
        "[Rule1]\nisVeldra=1\ntable=customers\ncolumn=name\nlevel=2\ncolCheck=7\nAction=7\n"
        "[Rule2]\nisVeldra=1\ntable=signups\ncolumn=customer_id\nlevel=2\ncolCheck=1\n"
        "value=[^0-9]\nAction=5\n"
        "[Rule3]\ntable=customers\ncolumn=email\nlevel=2\ncolCheck=10\nKnownData=1\n"
        "[Rule4]\ntable=customers\ncolumn=zip\nlevel=2\ncolCheck=10\nKnownData=5\n"
        "[Rule5]\ntable=events\ncolumn=kind\nlevel=2\ncolCheck=8\nvalue=ok\n"
        "[Rule6]\ntable=events\ncolumn=n\nlevel=2\ncolCheck=0\nopCode=2\nvalue=95\n";
    EXPECT_TRUE(WriteFile(dir.File("p.vdp"), Project(rules, 6)));
    std::vector<std::string> args = {"-c", "-r", "-v"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(dir.File("p.vdp"));
    const Outcome outcome = Veldra(args, home);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return ReadFile(dir.File("out/clean.txt")) + "\n--\n" + ReadFile(dir.File("out/verify.txt")) +
           "\n--\n" + Sql(db, "select group_concat(id || name, ',') from customers") +
           Sql(db, "select count(*) from signups") + "\n--\n" + ErrorLines(outcome.err) +
           std::to_string(outcome.status);
  };
  const std::string one = run({"--jobs", "1"}, "");
  EXPECT_NE(one.find("\tbad\t"), std::string::npos) << one;
  EXPECT_EQ(run({"--jobs", "4"}, ""), one);
  EXPECT_EQ(run({}, "[Settings]\nJobs=3\n"), one);
  EXPECT_EQ(run({"--jobs", "8"}, "[Settings]\nJobs=1\n"), one);
}

}  // namespace
