/*
 * Runs an AppModel through its project commands with no database and no real dialogs, then checks
 * the files, titles, messages and settings that result. A Fixture ties together a settings file in
 * a temporary folder, a ScriptedUi and a session port that stays unconnected. Tests queue dialog
 * answers in ui.answers, ui.save_files or ui.open_files before calling a command, because the
 * command takes them while it runs. Afterwards they read what the ui recorded, the model's state
 * and the files on disk.
 */
#include "app/app_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/program_settings.h"
#include "app/session_port.h"
#include "common/log.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// Sessions that are never connected: the project commands without a
// database.
class Unconnected : public SessionPort {
 public:
  bool Connected() const override { return false; }
  CONN_INFO Connection() const override { return info; }
  // Records the request without opening anything, so Connected() stays false even after a replace.
  void Replace(const CONN_INFO& i) override {
    info = i;
    ++replaced;
  }
  std::string Describe() const override { return "Not connected"; }
  CONN_INFO info;
  int replaced = 0;
};

// A model with its own settings file in a fresh folder.
struct Fixture {
  // The members, model included, are built before this body runs. The model works on this same
  // settings object, so the path and values set here still reach it. The path has to come before
  // LoadData, which reads that file.
  Fixture() {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
  }
  // Declared first so that the folder exists before the other members and outlives them; members
  // are destroyed in reverse order.
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  Unconnected sessions;
  // The last argument is the console switch. With false the model sends titles to the ui and
  // refills verifyList and cleanList on load.
  AppModel model{settings, ui, sessions, false};
};

// The tests use kind 0 for rules in verifyList and kind 1 for rules in cleanList; loading a
// project sorts the rules back into the lists by it.
Rule MakeRule(int kind, const std::string& table) {
  Rule r;
  r.isVeldra = kind;
  r.table = table;
  r.column = "c";
  return r;
}

TEST(AppModelTest, TitleFollowsPathAndModifiedFlag) {
  Fixture f;
  EXPECT_EQ(f.model.TitleText(), "QOR Data Veldra [Untitled]");
  f.model.verifyList.rules.push_back(MakeRule(0, "t"));
  f.model.SetModified();
  EXPECT_EQ(f.ui.titles.back(), "QOR Data Veldra [Untitled *]");
  f.ui.save_files.push_back(f.dir.File("a.vdp"));
  // The project has no path yet, so Save needs the dialog and takes the queued name. Success puts
  // that path in the title and drops the " *" that SetModified added.
  ASSERT_TRUE(f.model.SaveProjectCommand());
  EXPECT_EQ(f.ui.titles.back(), "QOR Data Veldra [" + f.dir.File("a.vdp") + "]");
  EXPECT_EQ(f.model.Modified(), 0);
}

TEST(AppModelTest, SaveAndLoadThroughTheCommands) {
  Fixture f;
  f.model.verifyList.rules = {MakeRule(0, "v1"), MakeRule(0, "v2")};
  f.model.cleanList.rules = {MakeRule(1, "c1")};
  f.model.properties.author = "Ann";
  f.model.SetModified();
  const std::string path = f.dir.File("p.vdp");
  f.ui.save_files.push_back(path);
  ASSERT_TRUE(f.model.SaveProjectCommand());
  // The lists were committed, verification first.
  ASSERT_EQ(f.model.rules.Count(), 3u);
  // v1 and v2 take indexes 0 and 1, so the single cleaning rule lands at 2.
  EXPECT_EQ(f.model.rules.At(2).table, "c1");

  // New Project keeps the properties, empties rules and lists.
  f.model.NewProject();
  EXPECT_TRUE(f.ui.messages.empty());  // nothing to save: no prompt
  EXPECT_EQ(f.model.rules.Count(), 0u);
  EXPECT_TRUE(f.model.verifyList.rules.empty());
  EXPECT_EQ(f.model.CurrentPath(), "");
  EXPECT_EQ(f.model.properties.author, "Ann");

  // Changed without SetModified, so the load below needs no save prompt. The value differs from
  // the stored "Ann", which shows that the load overwrote it.
  f.model.properties.author = "changed";
  f.ui.open_files.push_back(path);
  f.model.LoadProjectCommand();
  EXPECT_EQ(f.model.CurrentPath(), path);
  EXPECT_EQ(f.model.properties.author, "Ann");
  ASSERT_EQ(f.model.verifyList.rules.size(), 2u);
  ASSERT_EQ(f.model.cleanList.rules.size(), 1u);
  EXPECT_EQ(f.model.verifyList.rules[1].table, "v2");
  EXPECT_EQ(f.model.Modified(), 0);

  // Save again: the path exists, no dialog.
  f.model.SetModified();
  // The only queued file name was used by the first save; this one succeeds without another and
  // leaves a .bak beside the file it replaces.
  EXPECT_TRUE(f.model.SaveProjectCommand());
  EXPECT_TRUE(f.ui.save_files.empty());
  EXPECT_TRUE(std::filesystem::exists(path + ".bak"));
}

// AskToSave returns 1 when the caller may go on and drop the project, and 0 when it must stop. Yes
// gives 1 only if the save that follows succeeds.
TEST(AppModelTest, SavePrompt) {
  struct Case {
    MsgAnswer answer;
    const char* save_to;  // what the save dialog answers ("" cancels)
    int result;
    bool saved;
  };
  const Case cases[] = {
      {MsgAnswer::kCancel, "", 0, false},
      {MsgAnswer::kNo, "", 1, false},
      {MsgAnswer::kYes, "p.vdp", 1, true},
      // Yes, then the save dialog is cancelled: nothing is discarded.
      {MsgAnswer::kYes, "", 0, false},
      // Yes, then the save fails: nothing is discarded.
      {MsgAnswer::kYes, "missing/folder/p.vdp", 0, false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so a p.vdp written by one cannot satisfy the existence check of
    // another.
    Fixture f;
    // An unmodified project may be dropped at once, without a question.
    EXPECT_EQ(f.model.AskToSave(), 1);
    EXPECT_TRUE(f.ui.messages.empty());
    f.model.SetModified();
    f.ui.answers.push_back(c.answer);
    // An empty name has to stay empty to count as a cancelled dialog; passed through File() it
    // would become a path. The entry is queued for Cancel and No as well, where no save takes
    // place.
    f.ui.save_files.push_back(*c.save_to ? f.dir.File(c.save_to) : "");
    EXPECT_EQ(f.model.AskToSave(), c.result) << c.save_to;
    // Only the first message is examined, since a failed save can add its own error after the
    // prompt.
    ASSERT_FALSE(f.ui.messages.empty());
    EXPECT_EQ(f.ui.messages[0].text,
              "Current project is not saved.\nPress\n\nYes - for save it,\nNo  - for discard changes or\n"
              "Cancel - for continue editing.");
    EXPECT_EQ(f.ui.messages[0].caption, "Warning!");
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kQuestion);
    EXPECT_EQ(std::filesystem::exists(f.dir.File("p.vdp")), c.saved);
  }
}

// The answer has to be taken before anything is cleared: with Cancel both the rule and the
// modified flag survive.
TEST(AppModelTest, NewProjectCancelledKeepsEverything) {
  Fixture f;
  f.model.verifyList.rules = {MakeRule(0, "v1")};
  f.model.SetModified();
  f.ui.answers.push_back(MsgAnswer::kCancel);
  f.model.NewProject();
  EXPECT_EQ(f.model.verifyList.rules.size(), 1u);
  EXPECT_EQ(f.model.Modified(), 1);
}

TEST(AppModelTest, FailedSaveIsReportedLoggedAndKeepsTheOldFile) {
  Fixture f;
  const std::string path = f.dir.File("p.vdp");
  f.model.verifyList.rules = {MakeRule(0, "v1")};
  ASSERT_TRUE(f.model.SaveProject(path));
  const std::string old = ReadFile(path);

  // With "plain" an ordinary file, "plain/p.vdp" can never be created, so the save is certain to
  // fail.
  ASSERT_TRUE(WriteFile(f.dir.File("plain"), "a file, not a folder"));
  f.model.verifyList.rules.push_back(MakeRule(0, "v2"));
  f.model.SetModified();
  f.ui.save_files.push_back(f.dir.File("plain/p.vdp"));
  // Save As is needed here: the project already has a path, and a plain Save would write there
  // without asking for the bad one.
  EXPECT_FALSE(f.model.SaveProjectAsCommand());
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].caption, "Error");
  EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kError);
  EXPECT_NE(f.ui.messages[0].text.find("plain/p.vdp"), std::string::npos);
  EXPECT_NE(theLog.GetLastRows(3).find("plain/p.vdp"), std::string::npos);
  // A failed save must leave the project marked as modified, in the flag and in the title, so that
  // a later command still asks before dropping v2.
  EXPECT_EQ(f.model.Modified(), 1);
  EXPECT_NE(f.ui.titles.back().find(" *]"), std::string::npos);
  EXPECT_EQ(ReadFile(path), old);
}

TEST(AppModelTest, SaveAsCancelledKeepsTheName) {
  Fixture f;
  const std::string path = f.dir.File("p.vdp");
  // Saving to a path also makes it the current one, which the cancelled dialog below must not
  // change.
  ASSERT_TRUE(f.model.SaveProject(path));
  f.ui.save_files.push_back("");
  EXPECT_FALSE(f.model.SaveProjectAsCommand());
  EXPECT_EQ(f.model.CurrentPath(), path);
  f.ui.save_files.push_back(f.dir.File("q.vdp"));
  EXPECT_TRUE(f.model.SaveProjectAsCommand());
  EXPECT_EQ(f.model.CurrentPath(), f.dir.File("q.vdp"));
}

TEST(AppModelTest, RecentFiles) {
  Fixture f;
  // Reads the eight slots afresh on each call, so every check sees the list as it is then.
  auto entries = [&f] {
    std::vector<std::string> v;
    for (int i = 0; i < 8; ++i) v.push_back(f.settings.getStr(setting::ProfileKey(i)));
    return v;
  };
  // Nine paths go into eight slots, newest first: 8 ends in slot 0, 1 in slot 7, and 0 is dropped.
  for (int i = 0; i < 9; ++i) f.model.AddToRecentFiles("/p/" + std::to_string(i) + ".vdp");
  EXPECT_EQ(entries()[0], "/p/8.vdp");
  EXPECT_EQ(entries()[7], "/p/1.vdp");  // the oldest fell off
  // A path already listed is not moved; one differing in case is new.
  f.model.AddToRecentFiles("/p/3.vdp");
  EXPECT_EQ(entries()[0], "/p/8.vdp");
  f.model.AddToRecentFiles("/P/3.vdp");
  EXPECT_EQ(entries()[0], "/P/3.vdp");
  EXPECT_EQ(entries()[1], "/p/8.vdp");

  // Saved at once.
  ProgramSettings stored;
  // A second settings object on the same file sees only what has reached the disk, so in-memory
  // values cannot pass this check.
  stored.SetFilePath(f.dir.File("veldra.ini"));
  stored.LoadData();
  EXPECT_EQ(stored.getStr("Profile0"), "/P/3.vdp");

  // The menu lists the entries whose file exists.
  EXPECT_TRUE(f.model.RecentFilesMenu().empty());
  const std::string a = f.dir.File("a.vdp");
  ASSERT_TRUE(f.model.SaveProject(a));
  const auto menu = f.model.RecentFilesMenu();
  ASSERT_EQ(menu.size(), 1u);
  // The first half of the pair is the slot number, which is what RecentFileCommand takes; the
  // second is the path.
  EXPECT_EQ(menu[0].first, 0);
  EXPECT_EQ(menu[0].second, a);

  // Choosing it loads it; a vanished entry does nothing.
  f.model.NewProject();
  f.model.RecentFileCommand(0);
  EXPECT_EQ(f.model.CurrentPath(), a);
  f.model.NewProject();
  // Slot 1 now holds "/P/3.vdp", pushed down when a.vdp was saved, and no such file exists.
  f.model.RecentFileCommand(1);
  EXPECT_EQ(f.model.CurrentPath(), "");
  // An index beyond the eight slots has to be tolerated; the check is simply that the call
  // returns.
  f.model.RecentFileCommand(99);
}

TEST(AppModelTest, RecentFileAsksBeforeDroppingChanges) {
  Fixture f;
  const std::string a = f.dir.File("a.vdp");
  ASSERT_TRUE(f.model.SaveProject(a));
  // Clears the current path. Otherwise it would still be a.vdp, and the last checks could not tell
  // a refused load from a completed one.
  f.model.NewProject();
  f.model.verifyList.rules = {MakeRule(0, "unsaved")};
  f.model.SetModified();
  f.ui.answers.push_back(MsgAnswer::kCancel);
  f.model.RecentFileCommand(0);
  EXPECT_EQ(f.model.CurrentPath(), "");
  EXPECT_EQ(f.model.verifyList.rules.size(), 1u);
}

TEST(AppModelTest, StartProject) {
  Fixture f;
  const std::string a = f.dir.File("a.vdp");
  f.model.properties.author = "from a";
  ASSERT_TRUE(f.model.SaveProject(a));
  // Emptied in memory after the save, so the author shows whether a.vdp was really loaded.
  f.model.properties.author = "";

  // Named on the command line and missing: the title shows it, nothing loads.
  f.model.OpenStartProject(f.dir.File("gone.vdp"));
  EXPECT_EQ(f.model.CurrentPath(), f.dir.File("gone.vdp"));
  EXPECT_EQ(f.ui.titles.back(), "QOR Data Veldra [" + f.dir.File("gone.vdp") + "]");
  EXPECT_EQ(f.model.properties.author, "");

  // None named: LastFile when LoadLastFile is on.
  f.settings.setStr(setting::kLastFile, a);
  // LoadLastFile has not been set at this point, so this also relies on its default being on.
  f.model.OpenStartProject("");
  EXPECT_EQ(f.model.CurrentPath(), a);
  EXPECT_EQ(f.model.properties.author, "from a");

  f.settings.setInt(setting::kLoadLastFile, 0);
  // A new model is needed because the first one already has a.vdp as its path.
  Fixture g;
  g.settings.setInt(setting::kLoadLastFile, 0);
  g.settings.setStr(setting::kLastFile, a);
  g.model.OpenStartProject("");
  EXPECT_EQ(g.model.CurrentPath(), "");
}

TEST(AppModelTest, ConsoleModeShowsNothingAndKeepsTheFlag) {
  TempDir dir;
  ProgramSettings settings;
  settings.SetFilePath(dir.File("veldra.ini"));
  ScriptedUi ui;
  Unconnected sessions;
  AppModel model(settings, ui, sessions, true);
  // Goes straight into the project's rules, because console mode leaves the two page lists empty.
  model.rules.Append(MakeRule(0, "v"));
  ASSERT_TRUE(model.SaveProject(dir.File("p.vdp")));
  // Set before the load on purpose: in console mode loading does not reset the flag, whereas with
  // pages it goes back to 0.
  model.SetModified();
  model.LoadProject(dir.File("p.vdp"));
  EXPECT_EQ(model.rules.Count(), 1u);
  EXPECT_TRUE(model.verifyList.rules.empty());  // no pages to refill
  EXPECT_EQ(model.Modified(), 1);
  EXPECT_TRUE(ui.titles.empty());
  EXPECT_TRUE(ui.statuses.empty());
}

// The input holds description|pattern pairs closed by an extra bar. The result keeps the
// descriptions, joined by ";;", and drops the patterns; "All Files (*.*)" becomes "All Files (*)".
TEST(AppModelTest, FileFilter) {
  EXPECT_EQ(FileFilter(app_text::kProjectFilter), "Data Veldra Projects (*.vdp);;All Files (*)");
  EXPECT_EQ(FileFilter("HTML documents (*.html)|*.html|All Files (*.*)|*.*||"),
            "HTML documents (*.html);;All Files (*)");
  EXPECT_EQ(FileFilter(""), "");
}

}  // namespace
