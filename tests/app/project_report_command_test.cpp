// The Tools menu's "Save Project Report to...".
#include "app/project_report_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// Drives the save command through a scripted UI: a test queues the path the save dialog will
// return, runs the command, then checks the result code, the file on disk and the messages
// recorded. The model is built on the settings, UI and sessions beside it, so it is declared after
// them and destroyed before them. The settings are loaded in the constructor body, when the model
// already exists.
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

TEST(ProjectReportCommandTest, CommitsBothRuleListsFirst) {
  Fixture f;
  Rule r;
  r.isVeldra = 0;
  r.table = "customers";
  r.column = "email";
  r.note = "Every customer has an e-mail address";
  f.model.rules.Append(r);
  // Both pages' edits not committed yet: a changed verification rule and a
  // new cleaning rule, only in the lists' working copies.
  f.model.verifyList.Refill(f.model.rules);
  // Only the working copy changes here; the collection still holds the old note until the command
  // commits the list.
  f.model.verifyList.rules[0].note = "Edited on the page";
  Rule clean = r;
  clean.isVeldra = 1;
  clean.note = "Trim the e-mail address";
  f.model.cleanList.rules.push_back(clean);
  f.ui.save_files.push_back(f.dir.File("report.html"));
  std::string written;
  EXPECT_EQ(SaveProjectReportCommand(f.model, &written), ProjectReportResult::kWritten);
  EXPECT_EQ(written, f.dir.File("report.html"));
  const std::string html = ReadFile(written);
  EXPECT_NE(html.find("Edited on the page"), std::string::npos);
  EXPECT_EQ(html.find("Every customer has an e-mail address"), std::string::npos);
  // The "<" straight after "item" rules out "items", and the count of 1 can come only from the
  // rule pushed into cleanList.
  EXPECT_NE(html.find("Cleaning Rules, 1 item<"), std::string::npos);
  EXPECT_NE(html.find("Trim the e-mail address"), std::string::npos);
  EXPECT_TRUE(f.ui.messages.empty());
}

TEST(ProjectReportCommandTest, CancelledWritesNothing) {
  Fixture f;
  // No path was queued in save_files, which the scripted dialog answers as a cancel.
  EXPECT_EQ(SaveProjectReportCommand(f.model), ProjectReportResult::kCancelled);
  EXPECT_TRUE(f.ui.messages.empty());
}

// The message names the file and the system's reason.
TEST(ProjectReportCommandTest, AFileThatCannotBeWrittenIsSaidWithItsReason) {
  Fixture f;
  std::filesystem::create_directories(f.dir.File("a folder.html"));
  const struct {
    std::string path;
    std::string reason;
  } kCases[] = {
      {f.dir.File("no such folder/report.html"), "No such file or directory"},
      {f.dir.File("a folder.html"), "Is a directory"},
  };
  for (const auto& c : kCases) {
    // Both cases share one fixture, so without this the second would find two messages.
    f.ui.messages.clear();
    f.ui.save_files.push_back(c.path);
    EXPECT_EQ(SaveProjectReportCommand(f.model), ProjectReportResult::kFailed) << c.path;
    ASSERT_EQ(f.ui.messages.size(), 1u) << c.path;
    EXPECT_EQ(f.ui.messages[0].text,
              "The project report could not be written to " + c.path + ":\n" + c.reason);
    EXPECT_EQ(f.ui.messages[0].caption, "Error");
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kError);
  }
}

}  // namespace
