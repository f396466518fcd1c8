// The program as installed on PATH: `cmake --install` into a fresh prefix,
// then the installed veldra, started by name, runs a value-library rule and
// finds its library in PREFIX/share/veldra/ (nothing lies beside it in
// PREFIX/bin/); the help pages lie in PREFIX/share/veldra/help/.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/help_files.h"
#include "app/program_support.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

// Runs `cmd` through the shell, its output into `log`; the exit status.
int Shell(const std::string& cmd, const std::string& log) {
  const int raw = std::system((cmd + " >" + ShellQuote(log) + " 2>&1 </dev/null").c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(InstalledProgramTest, InstalledVeldraFindsItsValueLibrary) {
  TempDir prefix;
  TempDir work;
  const std::string log = work.File("log.txt");
  ASSERT_EQ(Shell(ShellQuote(VELDRA_CMAKE_COMMAND) + " --install " + ShellQuote(testenv::BinaryDir()) +
                      " --prefix " + ShellQuote(prefix.path()),
                  log),
            0)
      << ReadFile(log);
  const std::string library = prefix.File("share/veldra/lib_vld.db");
  ASSERT_TRUE(std::filesystem::is_regular_file(library)) << ReadFile(log);
  for (const char* program : {"veldra", "veldra-match", "veldra-eval"})
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix.File(std::string("bin/") + program))) << program;
  EXPECT_FALSE(std::filesystem::exists(prefix.File("bin/lib_vld.db")));
  // The help pages, where the installed program looks for them.
  const std::string help = HelpFolder(prefix.File("bin"));
  EXPECT_EQ(help, prefix.File("share/veldra/help"));
  for (const std::string& topic : help::Topics()) {
    const HelpTopicFile page = FindHelpTopic(help, topic);
    EXPECT_TRUE(page.found()) << page.error;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix.File("share/veldra/help/help.css")));

  // Country codes: two the library knows, two it does not.
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(work.File("shop.db").c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "create table customers (id integer primary key, country text);"
                         "insert into customers values (1, 'GB'), (2, 'UK'), (3, 'DE'), (4, 'XX');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  ASSERT_TRUE(WriteFile(work.File("p.vdp"),
                        "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=shop.db\n"
                        "[General]\nFormat1=2\nVerifyReport=verify.txt\nItems=1\n"
                        "[Rule1]\ntable=customers\ncolumn=country\nlevel=2\ncolCheck=11\nKnownData=1\n"
                        "nKeys=1\nKey0=id\n"));
  // Started by name from PATH, as a user who followed the README would.
  const std::string run = "cd " + ShellQuote(work.path()) + " && PATH=" + ShellQuote(prefix.File("bin")) +
                          ":\"$PATH\" XDG_CONFIG_HOME=" + ShellQuote(work.File("config")) +
                          " XDG_STATE_HOME=" + ShellQuote(work.File("state")) + " veldra -c -v p.vdp";
  ASSERT_EQ(Shell(run, log), 0) << ReadFile(log);
  EXPECT_EQ(ReadFile(work.File("verify.txt")),
            "Row\tKey: id\tWrong Value\tApplied Rule\r\n"
            "2\t2\tUK\tcustomers.country in value library 'Country Code 2'\r\n"
            "4\t4\tXX\tcustomers.country in value library 'Country Code 2'\r\n")
      << ReadFile(log) << ReadFile(work.File("state/veldra/veldra.log"));
}

}  // namespace
