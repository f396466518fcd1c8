// The rule list pages' commands without widgets: add, edit, remove, enable or
// disable and run one, with their messages, on the working copies of a real
// AppModel whose sessions are a real SQLite file (or none).

#include "app/rule_list_page.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/run_controller.h"
#include "app/session_port.h"
#include "common/db.h"
#include "project/enums.h"
#include "project/project_file.h"
#include "support/scripted_ui.h"
#include "support/session_ports.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

// not_ together with kCheckIsNull asks for a value: the rule reads "not (orders.customer is
// NULL)", and a row with NULL in the column breaks it. The table is the one the fixture creates.
Rule MakeRule(int kind, const std::string& column, const std::string& note = "") {
  Rule r;
  r.isVeldra = kind;
  r.table = "orders";
  r.column = column;
  r.colCheck = kCheckIsNull;
  r.not_ = 1;
  r.note = note;
  return r;
}

// The database file is made in either case; connected decides whether a session is opened on it.
// Members are built in the order they stand in, so model comes after the settings, ui and sessions
// it is given, and dir is destroyed last.
struct Fixture {
  explicit Fixture(bool connected = true) {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    file = dir.File("orders.db");
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // customer, city and zip hold one NULL each and id holds none: city in row 1, customer and zip
    // in row 2. The count of wrong rows in the run test depends on this.
    EXPECT_EQ(sqlite3_exec(raw,
                           "create table orders (id integer primary key, customer text, city text, zip text);"
                           "insert into orders values (1, 'Ann', null, '1'), (2, null, 'Rome', null);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The raw handle is closed before the session opens the same file, so the two are not open at
    // once.
    sqlite3_close(raw);
    if (connected) {
      CONN_INFO info;
      info.mode = 1;
      info.connectionString = "Database=" + file;
      sessions.Replace(info);
      EXPECT_TRUE(sessions.Connected()) << sessions.db->LastError;
    }
  }
  TempDir dir;
  std::string file;
  ProgramSettings settings;
  ScriptedUi ui;
  FileSessions sessions;
  AppModel model{settings, ui, sessions, false};
};

// An editor that records how it was opened and does what the test says.
struct ScriptedEditor {
  // What the launcher returns: true for OK, false for Cancel.
  bool ok = true;
  std::function<void(Rule&)> edit;
  std::vector<bool> opened;  // `adding` of each opening
  std::vector<Rule> shown;   // the rule each opening got
  // The launcher captures this and no copy, so a test can change ok or edit after SetEditor and
  // the next opening follows the new values. The ScriptedEditor therefore has to outlive any page
  // that still calls it.
  RuleEditorLauncher Launcher() {
    return [this](Rule& rule, bool adding) {
      opened.push_back(adding);
      // Copied before edit runs, so shown keeps the rule as the page passed it in.
      shown.push_back(rule);
      if (edit) edit(rule);
      return ok;
    };
  }
};

TEST(RuleListPageTest, RowTextsOfBothKinds) {
  Fixture f;
  Rule v = MakeRule(0, "customer", "must be set");
  Rule c = MakeRule(1, "city");
  c.colCheck = kCheckIsEmpty;
  c.not_ = 0;
  c.Action = 1;  // set NULL
  c.enabled = 0;
  c.where = "id > 5";
  Rule old = MakeRule(0, "zip");
  old.level = 0;  // a rule stored without a level
  f.model.verifyList.rules = {v, old};
  f.model.cleanList.rules = {c};
  RuleListPageModel verify(f.model, 0), clean(f.model, 1);
  ASSERT_EQ(verify.RowCount(), 2);
  ASSERT_EQ(clean.RowCount(), 1);
  // cells holds the expected texts by column. The cleaning rule's sentence is put together from
  // its check, action and where condition. The rule with level 0 has blank cells except for
  // Active, which still follows enabled.
  struct Case {
    const RuleListPageModel& page;
    int row;
    std::vector<std::string> cells;
  } cases[] = {
      {verify, 0, {"Field", "not (orders.customer is NULL)", "must be set", "Yes"}},
      {verify, 1, {"", "", "", "Yes"}},
      {clean, 0, {"Field", "IF orders.city is empty THEN set to NULL [on id > 5 ]", "", "No"}},
  };
  for (const Case& c : cases)
    for (int col = 0; col < kRuleListColumns; ++col)
      EXPECT_EQ(c.page.Cell(c.row, col), c.cells[static_cast<size_t>(col)]) << c.row << "/" << col;
  // Row 2 is one past the end of the two rows and -1 is no row; both give empty text instead of a
  // read outside the list.
  EXPECT_EQ(verify.Cell(2, 0), "");
  EXPECT_EQ(verify.Cell(-1, 1), "");
  const std::vector<std::string> titles = {"Type", "Description", "Note", "Active"};
  const std::vector<std::string> keys = {"P_W1", "P_W2", "P_W3", "P_W4"};
  for (int col = 0; col < kRuleListColumns; ++col) {
    EXPECT_EQ(RuleListColumnTitle(col), titles[static_cast<size_t>(col)]);
    EXPECT_EQ(RuleListWidthKey(col), keys[static_cast<size_t>(col)]);
  }
  // Column 4 is one past the last of the four titles.
  EXPECT_STREQ(RuleListColumnTitle(4), "");
  EXPECT_STREQ(verify.Caption(), "     Data Verification Rule List");
  EXPECT_STREQ(clean.Caption(), "     Data Cleaning Rule List");
}

// The connection is checked before the editor opens, so the user does not fill in a rule that is
// then refused.
TEST(RuleListPageTest, AddWithoutConnectionIsRefused) {
  Fixture f(false);
  ScriptedEditor editor;
  RuleListPageModel page(f.model, 0);
  page.SetEditor(editor.Launcher());
  const RowChange change = page.Add();
  EXPECT_EQ(change.kind, RowChange::kNone);
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text, "Please establish the database connection first.");
  EXPECT_EQ(f.ui.messages[0].caption, "New Rule");
  EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kError);
  EXPECT_TRUE(editor.opened.empty());
  EXPECT_EQ(page.RowCount(), 0);
  EXPECT_EQ(f.model.Modified(), 0);
}

TEST(RuleListPageTest, AddOpensTheEditorOnANewRuleOfThePagesKind) {
  // Each kind, 0 for verification and 1 for cleaning, gets a fresh fixture, so Modified starts at
  // 0 in both rounds.
  for (int kind : {0, 1}) {
    Fixture f;
    ScriptedEditor editor;
    editor.edit = [](Rule& r) {
      r.table = "orders";
      r.column = "zip";
      r.isVeldra = 7;  // an editor that says otherwise does not change the list's kind
    };
    RuleListPageModel page(f.model, kind);
    page.SetEditor(editor.Launcher());
    // Cancel: nothing changes.
    editor.ok = false;
    // The scripted edit has already written "zip" into its rule when the cancel comes back. The
    // page must therefore hand out a rule that is not yet in the list and append it only after OK.
    EXPECT_EQ(page.Add().kind, RowChange::kNone);
    EXPECT_EQ(page.RowCount(), 0);
    EXPECT_EQ(f.model.Modified(), 0);
    // OK: appended at the end.
    editor.ok = true;
    const RowChange change = page.Add();
    EXPECT_EQ(change.kind, RowChange::kAppended);
    EXPECT_EQ(change.row, 0);
    ASSERT_EQ(page.RowCount(), 1);
    EXPECT_EQ(page.RuleAt(0).column, "zip");
    EXPECT_EQ(page.RuleAt(0).isVeldra, kind);
    EXPECT_EQ(f.model.Modified(), 1);
    // The " *]" in the title shows the modified project, so the title has to be set again after
    // the append.
    EXPECT_NE(f.ui.titles.back().find(" *]"), std::string::npos);
    ASSERT_EQ(editor.opened, (std::vector<bool>{true, true}));
    // The editor got a new rule: the defaults, of the page's kind.
    EXPECT_EQ(editor.shown[0].isVeldra, kind);
    EXPECT_EQ(editor.shown[0].enabled, 1);
    EXPECT_EQ(editor.shown[0].level, 2);
    EXPECT_TRUE(editor.shown[0].table.empty());
    EXPECT_TRUE(f.ui.messages.empty());
    // The list of the other kind must not receive the rule.
    EXPECT_EQ((kind == 0 ? f.model.cleanList : f.model.verifyList).rules.size(), 0u);
  }
}

TEST(RuleListPageTest, EditReplacesTheRuleOnlyWhenItChanged) {
  // ok is the editor's answer and changed is what the page should make of it: a replacement needs
  // both OK and a difference that Rule::Differs sees. Differs ignores enabled and name, so an edit
  // of just those two is dropped and the old rule stays whole.
  struct Case {
    const char* name;
    std::function<void(Rule&)> edit;
    bool ok;
    bool changed;
  } cases[] = {
      {"OK without a change", [](Rule&) {}, true, false},
      {"only the note", [](Rule& r) { r.note = "new note"; }, true, true},
      {"the check", [](Rule& r) { r.colCheck = kCheckIsEmpty; }, true, true},
      {"a key column", [](Rule& r) { r.Key.push_back("id"); }, true, true},
      {"only enabled and name (not compared)", [](Rule& r) { r.enabled = 0; r.name = "n"; }, true, false},
      {"cancelled change", [](Rule& r) { r.note = "lost"; }, false, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.model.verifyList.rules = {MakeRule(0, "customer", "a"), MakeRule(0, "city", "b")};
    ScriptedEditor editor;
    editor.edit = c.edit;
    editor.ok = c.ok;
    RuleListPageModel page(f.model, 0);
    page.SetEditor(editor.Launcher());
    // A copy, taken before Edit can replace the row, to compare with afterwards.
    const Rule before = page.RuleAt(1);
    const RowChange change = page.Edit(1);
    ASSERT_EQ(editor.opened, std::vector<bool>{false}) << c.name;
    EXPECT_EQ(editor.shown[0].note, "b") << c.name;  // a copy of the selected row's rule
    EXPECT_EQ(change.kind, c.changed ? RowChange::kChanged : RowChange::kNone) << c.name;
    EXPECT_EQ(f.model.Modified(), c.changed ? 1 : 0) << c.name;
    EXPECT_EQ(page.RuleAt(1).Differs(before), c.changed ? 1 : 0) << c.name;
    if (!c.changed) {
      EXPECT_EQ(page.RuleAt(1).enabled, before.enabled) << c.name;
      EXPECT_EQ(page.RuleAt(1).name, before.name) << c.name;
      // No title was set at all, so the project was not marked as modified even for a moment.
      EXPECT_TRUE(f.ui.titles.empty()) << c.name;
    } else {
      EXPECT_EQ(change.row, 1) << c.name;
    }
    EXPECT_EQ(page.RuleAt(0).note, "a") << c.name;
  }
}

TEST(RuleListPageTest, CommandsWithoutASelectionSayNoSelectedRule) {
  Fixture f;
  f.model.cleanList.rules = {MakeRule(1, "customer")};
  ScriptedEditor editor;
  RuleListPageModel page(f.model, 1);
  page.SetEditor(editor.Launcher());
  // -1 is no selection, 1 is one past the single row and 99 is far beyond it; the commands treat
  // them alike.
  for (int none : {-1, 1, 99}) {
    f.ui.messages.clear();
    EXPECT_EQ(page.Edit(none).kind, RowChange::kNone);
    EXPECT_EQ(page.Remove(none).kind, RowChange::kNone);
    EXPECT_EQ(page.Toggle(none).kind, RowChange::kNone);
    EXPECT_EQ(page.RunOneIndex(none), -1);
    // One message from each of the four commands, as the messages are cleared at the start of the
    // round.
    ASSERT_EQ(f.ui.messages.size(), 4u);
    for (const auto& m : f.ui.messages) {
      EXPECT_EQ(m.text, "No selected rule");
      EXPECT_EQ(m.caption, "Rule");
      EXPECT_EQ(m.icon, MsgIcon::kError);
    }
  }
  EXPECT_TRUE(editor.opened.empty());
  EXPECT_EQ(page.RowCount(), 1);
  EXPECT_EQ(f.model.Modified(), 0);
}

TEST(RuleListPageTest, RemoveAsksAndNoChangesNothing) {
  Fixture f;
  f.model.verifyList.rules = {MakeRule(0, "customer"), MakeRule(0, "city"), MakeRule(0, "zip")};
  RuleListPageModel page(f.model, 0);
  // The scripted question takes its answer from this queue.
  f.ui.answers = {MsgAnswer::kNo};
  EXPECT_EQ(page.Remove(1).kind, RowChange::kNone);
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text, "Do you wish to delete selected rule?");
  EXPECT_EQ(f.ui.messages[0].caption, "Rule");
  EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kQuestion);
  EXPECT_EQ(page.RowCount(), 3);
  EXPECT_EQ(f.model.Modified(), 0);

  f.ui.answers = {MsgAnswer::kYes};
  const RowChange change = page.Remove(1);
  EXPECT_EQ(change.kind, RowChange::kRemoved);
  EXPECT_EQ(change.row, 1);
  ASSERT_EQ(page.RowCount(), 2);
  EXPECT_EQ(page.RuleAt(0).column, "customer");
  EXPECT_EQ(page.RuleAt(1).column, "zip");  // the later one moved up
  EXPECT_EQ(f.model.Modified(), 1);
  // Removing every row leaves an empty list.
  f.ui.answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  // Row 1 goes before row 0, so the second index is still valid after the first removal.
  page.Remove(1);
  page.Remove(0);
  EXPECT_EQ(page.RowCount(), 0);
}

TEST(RuleListPageTest, ToggleFlipsEnabledAndSetsModified) {
  Fixture f;
  f.model.verifyList.rules = {MakeRule(0, "customer")};
  RuleListPageModel page(f.model, 0);
  // Rule::Differs does not see enabled, so the modified mark has to come from the flip itself and
  // not from a comparison as in Edit.
  EXPECT_EQ(page.Toggle(0).kind, RowChange::kChanged);
  EXPECT_EQ(page.RuleAt(0).enabled, 0);
  EXPECT_EQ(page.Cell(0, 3), "No");
  EXPECT_EQ(f.model.Modified(), 1);
  page.Toggle(0);
  EXPECT_EQ(page.Cell(0, 3), "Yes");
}

TEST(RuleListPageTest, WithoutAnEditorAddAndEditSaySo) {
  Fixture f;
  f.model.verifyList.rules = {MakeRule(0, "customer")};
  RuleListPageModel page(f.model, 0);
  // SetEditor was not called. The fixture is connected and row 0 exists, so the missing editor is
  // the one thing that stops both commands.
  EXPECT_EQ(page.Add().kind, RowChange::kNone);
  EXPECT_EQ(page.Edit(0).kind, RowChange::kNone);
  ASSERT_EQ(f.ui.messages.size(), 2u);
  EXPECT_EQ(f.ui.messages[0].text, "The rule editor is not available yet.");
  EXPECT_EQ(f.ui.messages[1].text, "The rule editor is not available yet.");
  EXPECT_EQ(page.RowCount(), 1);
  EXPECT_EQ(f.model.Modified(), 0);
}

TEST(RuleListPageTest, RuleEditingIsRefusedWhileARunIsOn) {
  Fixture f;
  f.model.verifyList.rules = {MakeRule(0, "customer")};
  // The model asks this function whether a run is on; here the answer is yes throughout the test.
  f.model.SetRunningQuery([] { return true; });
  ScriptedEditor editor;
  RuleListPageModel page(f.model, 0);
  page.SetEditor(editor.Launcher());
  // With Yes answers waiting, a Remove that got as far as its question would delete the row, and
  // the row count below would show it.
  f.ui.answers = {MsgAnswer::kYes, MsgAnswer::kYes, MsgAnswer::kYes, MsgAnswer::kYes};
  EXPECT_EQ(page.Add().kind, RowChange::kNone);
  EXPECT_EQ(page.Edit(0).kind, RowChange::kNone);
  EXPECT_EQ(page.Remove(0).kind, RowChange::kNone);
  EXPECT_EQ(page.Toggle(0).kind, RowChange::kNone);
  EXPECT_TRUE(editor.opened.empty());
  ASSERT_EQ(f.ui.messages.size(), 4u);
  for (const auto& m : f.ui.messages) EXPECT_EQ(m.text, app_text::kRefusedWhileRunning);
  EXPECT_EQ(page.RowCount(), 1);
  EXPECT_EQ(page.RuleAt(0).enabled, 1);
}

TEST(RuleListPageTest, RunOneOnTheThirdRowRunsTheThirdRule) {
  Fixture f;
  // Three verification rules; only the third finds something (the NULL zip).
  f.model.verifyList.rules = {MakeRule(0, "id", "first"), MakeRule(0, "customer", "second"),
                              MakeRule(0, "zip", "third")};
  f.model.libraryPath = testenv::BinaryDir() + "/bin/lib_vld.db";
  RuleListPageModel page(f.model, 0);
  // RunOneIndex gives back the position in the list of the page's kind; the run itself is started
  // by the controller below.
  const int index = page.RunOneIndex(2);
  EXPECT_EQ(index, 2);
  RunController runs(f.model, [&] { return f.sessions.db.get(); }, [&] { return f.sessions.db.get(); });
  ASSERT_EQ(runs.RunOne(0, index), RunStart::kRan);
  const RunOutcome& outcome = runs.LastOutcome();
  ASSERT_EQ(outcome.ruleResults.size(), 1u);
  // The second rule would also find one wrong row, the NULL customer, so the description and
  // column are what prove that the third rule ran.
  EXPECT_EQ(outcome.ruleResults[0].description, "third");
  EXPECT_EQ(outcome.ruleResults[0].column, "zip");
  EXPECT_EQ(outcome.wrongRows, 1);
}

TEST(RuleListPageTest, PagesShowTheLoadedProjectAndNewProjectEmptiesThem) {
  Fixture f;
  // A project whose file mixes the kinds.
  RuleCollection rules;
  // The kinds alternate in the file. Loading splits them into two lists and keeps the order within
  // each: v1, v2 and c1, c2.
  rules.Append(MakeRule(1, "c1"));
  rules.Append(MakeRule(0, "v1"));
  rules.Append(MakeRule(1, "c2"));
  rules.Append(MakeRule(0, "v2"));
  const std::string path = f.dir.File("p.vdp");
  const CONN_INFO connection = f.model.Connection();
  ProjectProperties properties;
  ProjectToSave project;
  // ProjectToSave holds pointers, so connection, properties and rules have to live until
  // SaveProjectFile returns.
  project.connection = &connection;
  project.properties = &properties;
  project.rules = &rules;
  std::string error;
  ASSERT_TRUE(SaveProjectFile(path, project, false, &error)) << error;

  int replaced = 0;
  // Counts the notifications: replacing both lists has to arrive as one call, not as one per list.
  const int id = f.model.AddListsReplacedListener([&] { ++replaced; });
  f.model.LoadProject(path);
  EXPECT_EQ(replaced, 1);
  RuleListPageModel verify(f.model, 0), clean(f.model, 1);
  ASSERT_EQ(verify.RowCount(), 2);
  EXPECT_EQ(verify.RuleAt(0).column, "v1");
  EXPECT_EQ(verify.RuleAt(1).column, "v2");
  ASSERT_EQ(clean.RowCount(), 2);
  EXPECT_EQ(clean.RuleAt(0).column, "c1");
  EXPECT_EQ(clean.RuleAt(1).column, "c2");

  f.model.NewProject();
  EXPECT_EQ(replaced, 2);
  // These pages were built before NewProject and still show the emptied lists, so they have to
  // read the model's lists and not keep copies.
  EXPECT_EQ(verify.RowCount(), 0);
  EXPECT_EQ(clean.RowCount(), 0);
  // Once removed, the listener is no longer called and the count stays at 2 through another
  // NewProject. Its lambda refers to a local variable, so it must not be called after that
  // variable is gone.
  f.model.RemoveListsReplacedListener(id);
  f.model.NewProject();
  EXPECT_EQ(replaced, 2);
}

}  // namespace
