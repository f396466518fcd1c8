// The start-up sequence over the real sessions on SQLite files.
#include "app/startup_sequence.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/connection_commands.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "common/sessions.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// The ASSERTs return from this helper alone, not from its caller. Creating a table makes SQLite
// write the file, which sqlite3_open on its own puts off.
void MakeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t(id integer primary key)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// Records what the sequence asked of the window; the dialog answers with
// `dialog_choice` ("" = cancel).
class RecordingWindow : public StartupWindow {
 public:
  void ShowTipAtStartup() override { events.push_back("tip"); }
  // Notes the offered string before looking at the choice, so a cancelled dialog still leaves a
  // record. On cancel info stays untouched.
  bool AskConnection(CONN_INFO& info) override {
    events.push_back("dialog");
    offered = info.connectionString;
    if (dialog_choice.empty()) return false;
    info.dsType = 0;
    info.connectionString = dialog_choice;
    return true;
  }
  void StartCleaning() override { events.push_back("cleaning"); }
  void StartVerification() override { events.push_back("verification"); }
  std::vector<std::string> events;
  std::string dialog_choice;
  std::string offered;
};

// Members are built top to bottom: dir must exist before the constructor body asks it for paths,
// and model and connection are built from members declared above them. The destructor body runs
// before any member goes, so DisconnectSessions is called while dir still holds the database
// files.
struct Fixture {
  Fixture() {
    ReplaceSessions(DS_SQLITE);
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    settings.setInt(setting::kLoadLastFile, 0);
    good = dir.File("good.db");
    project_db = dir.File("project.db");
    MakeDatabase(good);
    MakeDatabase(project_db);
  }
  ~Fixture() { DisconnectSessions(); }
  TempDir dir;
  std::string good, project_db;
  ProgramSettings settings;
  ScriptedUi ui;
  GlobalSessions sessions;
  AppModel model{settings, ui, sessions, false};
  ConnectionCommands connection{model, sessions, [] { return false; }, false};
  RecordingWindow window;
};

// Each row runs the whole sequence once on a new Fixture, with its own directory and settings
// file, and is judged by the window's events, the number of messages and the final connection.
TEST(StartupSequenceTest, ReconnectionAndConnectionDialogBySettings) {
  enum class Db { kNone, kGood, kMissing };
  struct Case {
    const char* name;
    bool project_connects;  // the start project holds a working connection
    // Written in this order to kRestoreConn, kIsConnected, kAskConnect and kUseConnect.
    int restore, was_connected, ask, use;
    Db remembered;
    Db dialog;
    const char* connected_to;  // "good", "project" or "" (unconnected)
    std::vector<std::string> events;
    size_t errors;
  };
  const std::vector<Case> cases = {
      {"reconnects with the remembered connection", false, 1, 1, 1, 1, Db::kGood, Db::kNone, "good",
       {"tip"}, 0},
      {"the project's connection comes first", true, 1, 1, 1, 1, Db::kGood, Db::kNone, "project",
       {"tip"}, 0},
      {"no reconnection: the dialog chooses", false, 0, 1, 1, 1, Db::kGood, Db::kGood, "good",
       {"tip", "dialog"}, 0},
      {"not connected at the last exit: the dialog, cancelled", false, 1, 0, 1, 1, Db::kGood,
       Db::kNone, "", {"tip", "dialog"}, 0},
      {"a failed reconnection shows its error, then the dialog", false, 1, 1, 1, 1, Db::kMissing,
       Db::kGood, "good", {"tip", "dialog"}, 1},
      {"the dialog needs both AskConnect and UseConnect", false, 0, 0, 1, 0, Db::kGood, Db::kGood,
       "", {"tip"}, 0},
      {"nothing remembered: no reconnection", false, 1, 1, 0, 1, Db::kNone, Db::kNone, "",
       {"tip"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // kMissing names a file that is never created, so the reconnection fails. kNone gives an empty
    // string: nothing remembered when used for the setting, cancel when used as the dialog's
    // answer.
    auto text = [&f](Db d) {
      return d == Db::kGood ? "Database=" + f.good
             : d == Db::kMissing ? "Database=" + f.dir.File("missing.db")
                                 : std::string();
    };
    f.settings.setInt(setting::kRestoreConn, c.restore);
    f.settings.setInt(setting::kIsConnected, c.was_connected);
    f.settings.setInt(setting::kAskConnect, c.ask);
    f.settings.setInt(setting::kUseConnect, c.use);
    f.settings.setStr(setting::kLastConnString, text(c.remembered));
    f.window.dialog_choice = text(c.dialog);
    StartupSwitches sw;
    // The row with a project also remembers good.db, so ending on project.db shows which of the
    // two won.
    if (c.project_connects) {
      sw.project = f.dir.File("p.vdp");
      ASSERT_TRUE(WriteFile(sw.project, "Connection.dsType=0\nConnection.connectionString=Database=" +
                                            f.project_db + "\n[General]\n"));
    }
    RunStartupSequence(f.model, f.connection, f.window, sw);
    // Comparing whole vectors checks order and absence too: an unwanted dialog in the first row
    // would give tip, dialog and fail.
    EXPECT_EQ(f.window.events, c.events);
    EXPECT_EQ(f.ui.messages.size(), c.errors);
    // The std::string on one side makes this compare text; two const char* would compare
    // addresses.
    const std::string want = c.connected_to == std::string("good")      ? "Database=" + f.good
                             : c.connected_to == std::string("project") ? "Database=" + f.project_db
                                                                        : std::string();
    EXPECT_EQ(f.sessions.Connected(), !want.empty());
    if (!want.empty()) {
      EXPECT_EQ(f.sessions.Connection().connectionString, want);
    }
    // The dialog is opened on the remembered connection.
    if (!f.window.offered.empty()) {
      // offered stays empty when the dialog never opened. In the failed reconnection row it must
      // hold the string for missing.db, although the dialog answers with good.db.
      EXPECT_EQ(f.window.offered, text(c.remembered));
    }
    ASSERT_FALSE(f.ui.statuses.empty());
    // Rows that end connected must still report this first. The ASSERT before it matters because
    // front and back are undefined on an empty vector.
    EXPECT_EQ(f.ui.statuses.front(), "Not connected");
    EXPECT_EQ(f.ui.statuses.back(), f.connection.StatusText());
    ASSERT_FALSE(f.ui.titles.empty());
  }
}

TEST(StartupSequenceTest, SwitchesStartCleaningThenVerificationLast) {
  struct Case {
    bool clearing, verification;
    std::vector<std::string> events;
  };
  for (const Case& c : {Case{false, false, {"tip"}}, Case{true, false, {"tip", "cleaning"}},
                        Case{false, true, {"tip", "verification"}},
                        Case{true, true, {"tip", "cleaning", "verification"}}}) {
    Fixture f;
    // Keeps the connection dialog out of the events, so whatever follows tip comes from the
    // switches.
    f.settings.setInt(setting::kAskConnect, 0);
    StartupSwitches sw;
    sw.clearing = c.clearing;
    sw.verification = c.verification;
    RunStartupSequence(f.model, f.connection, f.window, sw);
    EXPECT_EQ(f.window.events, c.events);
  }
}

}  // namespace
