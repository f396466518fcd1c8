// Runs the program itself: the start-up, the long options and the console
// run as a user sees them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

#include "app/program_support.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

const char kBanner[] = " QOR Data Veldra (console mode)...\n\n";

TEST(VeldraProgramTest, LongOptions) {
  TempDir home;
  const Outcome version = Veldra({"--version"}, home);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("veldra ", 0), 0u) << version.out;
  const Outcome help = Veldra({"--help"}, home);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: veldra"), std::string::npos);
  EXPECT_NE(help.out.find(home.File("config") + "/veldra/veldra.ini"), std::string::npos) << help.out;
  const Outcome bogus = Veldra({"-c", "--bogus"}, home);
  EXPECT_EQ(bogus.out.rfind("Unrecognized parameter or project file not found [--bogus]\n", 0), 0u)
      << bogus.out;
}

TEST(VeldraProgramTest, ConsoleRunPrintsItsResult) {
  TempDir home;
  const std::string project = home.File("my project.vdp");
  // A project without a connection: its runs cannot read anything, which
  // the result code and standard error say.
  ASSERT_TRUE(WriteFile(project, "[General]\nItems=1\n[Rule1]\ntable=t\ncolumn=c\nlevel=2\n"));
  const Outcome run = Veldra({"-c", "-r", "-v", "\"" + project + "\""}, home);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, std::string(kBanner) + "Result code is 2\n");
  // Once, although two runs were asked for; the run that stopped the job
  // still sums itself up.
  EXPECT_EQ(ErrorLines(run.err),
            "veldra: cleaning: cannot connect to the database: no connection was opened\n");
  const std::string summary = "\ncleaning: 0 rules, 0 rows, 0 changes in 0 rules, 0 statements, 1 error, ";
  EXPECT_NE(run.err.find(summary), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("verification: "), std::string::npos) << run.err;
  // The result line is logged too, and the project became a recent file.
  EXPECT_NE(ReadFile(home.File("state/veldra/veldra.log")).find("Result code is 2"), std::string::npos);
  EXPECT_NE(ReadFile(home.File("config/veldra/veldra.ini")).find("Profile0=" + project), std::string::npos);

  // A missing project named after the console switch: the message on the
  // console, then nothing runs and the result says it failed.
  const Outcome missing = Veldra({"-c", home.File("gone.vdp")}, home);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "Unrecognized parameter or project file not found [" + home.File("gone.vdp") +
                             "]\n" + kBanner + "Result code is 2\n");
}

TEST(VeldraProgramTest, WithoutConsoleTheMessageIsABox) {
  TempDir home;
  const Outcome run = Veldra({home.File("gone.vdp"), "-c"}, home);
  // Read before the console switch: a message box (on standard error here).
  EXPECT_NE(run.err.find("Warning!"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Unrecognized parameter or project file not found [" + home.File("gone.vdp") + "]"),
            std::string::npos);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, std::string(kBanner) + "Result code is 2\n");
}

}  // namespace
