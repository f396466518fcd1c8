// The project commands and Exit while a run is on, and Exit's save prompt.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/session_port.h"
#include "support/scripted_ui.h"
#include "support/session_ports.h"
#include "support/temp_dir.h"

namespace {

// A saved, then modified project: every command that replaced or committed
// the rules would show in the path, the rule count or the file.
struct Fixture {
  Fixture() {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    model.SetRunningQuery([this] { return running; });
    Rule r;
    r.table = "t";
    model.verifyList.rules.push_back(r);
    model.SetModified();
    saved = dir.File("p.vdp");
    ui.save_files.push_back(saved);
    EXPECT_TRUE(model.SaveProjectCommand());
    other = dir.File("other.vdp");
    ui.save_files.push_back(other);
    EXPECT_TRUE(model.SaveProjectAsCommand());  // a second recent file
    model.verifyList.rules.push_back(r);        // not committed yet
    model.SetModified();
    ui.messages.clear();
  }
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  NoSessionPort sessions;
  AppModel model{settings, ui, sessions, false};
  bool running = false;
  std::string saved, other;
};

TEST(ModelWhileRunningTest, ProjectCommandsAndExitRefuseThemselves) {
  struct Case {
    const char* name;
    std::function<void(AppModel&)> fire;
  };
  const std::vector<Case> cases = {
      {"new", [](AppModel& m) { m.NewProject(); }},
      {"load", [](AppModel& m) { m.LoadProjectCommand(); }},
      {"recent file", [](AppModel& m) { m.RecentFileCommand(1); }},
      {"save", [](AppModel& m) { EXPECT_FALSE(m.SaveProjectCommand()); }},
      {"save as", [](AppModel& m) { EXPECT_FALSE(m.SaveProjectAsCommand()); }},
      {"exit", [](AppModel& m) { EXPECT_FALSE(m.ExitCommand()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const std::string file_before = ReadFile(f.other);
    f.running = true;
    // Whatever the person would pick is left unused, and the one message is
    // the refusal, not the save prompt.
    f.ui.open_files.push_back(f.saved);
    f.ui.save_files.push_back(f.dir.File("third.vdp"));
    c.fire(f.model);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text, app_text::kRefusedWhileRunning);
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kWarning);
    EXPECT_EQ(f.ui.open_files.size(), 1u);
    EXPECT_EQ(f.ui.save_files.size(), 1u);
    EXPECT_EQ(f.model.CurrentPath(), f.other);
    EXPECT_EQ(f.model.Modified(), 1);
    EXPECT_EQ(f.model.rules.Count(), 1u);  // the lists were not committed
    EXPECT_EQ(f.model.verifyList.rules.size(), 2u);
    EXPECT_EQ(ReadFile(f.other), file_before);
  }
}

TEST(ModelWhileRunningTest, ExitGoesThroughTheSavePrompt) {
  struct Case {
    const char* name;
    bool modified;
    std::vector<MsgAnswer> answers;
    bool may_close;
    size_t prompts;
  };
  const std::vector<Case> cases = {
      {"unmodified closes without asking", false, {}, true, 0},
      {"no discards", true, {MsgAnswer::kNo}, true, 1},
      {"cancel keeps editing", true, {MsgAnswer::kCancel}, false, 1},
      {"yes saves and closes", true, {MsgAnswer::kYes}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (!c.modified) {
      f.ui.save_files.push_back(f.other);
      ASSERT_TRUE(f.model.SaveProjectCommand());
    }
    f.ui.messages.clear();
    for (MsgAnswer a : c.answers) f.ui.answers.push_back(a);
    EXPECT_EQ(f.model.ExitCommand(), c.may_close);
    EXPECT_EQ(f.ui.messages.size(), c.prompts);
    if (c.may_close && !c.answers.empty() && c.answers[0] == MsgAnswer::kYes) {
      EXPECT_EQ(f.model.Modified(), 0);
    }
  }
}

}  // namespace
