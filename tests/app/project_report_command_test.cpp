// The Tools menu's "Save Project Report to...".
#include "app/project_report_command.h"

#include <gtest/gtest.h>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// Members are built in the order they stand in, so settings, ui and sessions exist before model
// takes them, and dir, declared first, is destroyed last. The constructor body runs after that:
// the settings file is named and loaded when model already exists.
struct Fixture {
  Fixture() {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
  }
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  GlobalSessions sessions;
  AppModel model{settings, ui, sessions, false};
};

TEST(ProjectReportCommandTest, WritesTheRulesAsTheyStand) {
  Fixture f;
  Rule r;
  r.isVeldra = 0;
  r.table = "customers";
  r.column = "email";
  r.note = "Every customer has an e-mail address";
  f.model.rules.Append(r);
  // A rule only in the list's working copy is not in the report: the lists
  // are not committed first.
  Rule pending = r;
  pending.note = "still being edited";
  f.model.verifyList.rules.push_back(pending);
  f.ui.save_files.push_back(f.dir.File("report.html"));
  std::string written;
  EXPECT_EQ(SaveProjectReportCommand(f.model, &written), ProjectReportResult::kWritten);
  EXPECT_EQ(written, f.dir.File("report.html"));
  const std::string html = ReadFile(written);
  EXPECT_NE(html.find("Every customer has an e-mail address"), std::string::npos);
  EXPECT_EQ(html.find("still being edited"), std::string::npos);
  EXPECT_TRUE(f.ui.messages.empty());
}

TEST(ProjectReportCommandTest, CancelledWritesNothing) {
  Fixture f;
  // No path waits in save_files, which the scripted dialog answers as a cancel. The second
  // argument is left out, so the command has to manage without a place for the written path.
  EXPECT_EQ(SaveProjectReportCommand(f.model), ProjectReportResult::kCancelled);
  EXPECT_TRUE(f.ui.messages.empty());
}

TEST(ProjectReportCommandTest, AFileThatCannotBeWrittenIsSaid) {
  Fixture f;
  // The folder is not created, so opening the file for writing fails even though the temporary
  // directory exists.
  const std::string path = f.dir.File("no such folder/report.html");
  f.ui.save_files.push_back(path);
  EXPECT_EQ(SaveProjectReportCommand(f.model), ProjectReportResult::kFailed);
  // ASSERT stops the test here if nothing was said, before messages[0] is read.
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text, "The project report could not be written to " + path);
  EXPECT_EQ(f.ui.messages[0].caption, "Error");
  EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kError);
}

}  // namespace
