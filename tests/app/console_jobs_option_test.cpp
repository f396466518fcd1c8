// How many workers a console run asks its runs for: "--jobs N" when given,
// else the setting Jobs brought into 1 to 64.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/app_model.h"
#include "app/command_line.h"
#include "app/console_output.h"
#include "app/console_run.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// Calls ConsoleRun once for each pair of option and setting, with a verification callback that
// only records the options.jobs it receives. Settings, sessions and model are built anew for each
// case, so no count carries over to the next, while the project file is shared.
TEST(ConsoleJobsOptionTest, TheCommandLineWinsOverTheSetting) {
  TempDir dir;
  const std::string project = dir.File("p.vdp");
  ASSERT_TRUE(WriteFile(project,
                        "Connection.dsType=0\nConnection.mode=1\nConnection.connectionString=Database=" +
                            dir.File("none.db") + "\n[General]\nItems=1\n[Rule1]\ntable=t\ncolumn=c\n"
                            "colCheck=3\n"));
  struct Case {
    int32_t option;   // --jobs, 0 when not given
    int32_t setting;  // Jobs
    int32_t jobs;     // what the run is asked for
  };
  // An option of 0 leaves the choice to the setting, which is then limited: 0 and -4 become 1, and
  // 500 becomes 64. With option 1 and setting 8 the run gets 1.
  const Case cases[] = {{0, 3, 3}, {5, 3, 5}, {1, 8, 1}, {0, 0, 1}, {0, -4, 1}, {0, 500, 64}, {64, 1, 64}};
  for (const Case& c : cases) {
    ProgramSettings settings;
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.setInt(setting::kJobs, c.setting);
    ScriptedUi ui;
    GlobalSessions sessions;
    AppModel model{settings, ui, sessions, true};
    CommandLine cmd;
    cmd.consoleMode = 1;
    cmd.verification = 1;
    cmd.quiet = true;
    cmd.startProject = project;
    cmd.jobs = c.option;
    // No case expects -1, so a run that never reaches the callback fails the comparison.
    int32_t asked = -1;
    ConsoleRuns runs;
    runs.verification = [&asked](AppModel&, const ConsoleRunOptions& options) {
      asked = options.jobs;
      return RunOutcome();
    };
    std::FILE* out = std::tmpfile();
    ConsoleOutput console(out);
    ConsoleRun(model, cmd, console, runs);
    std::fclose(out);
    EXPECT_EQ(asked, c.jobs) << c.option << " " << c.setting;
  }
}

}  // namespace
