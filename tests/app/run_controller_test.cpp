// The window's runs through the run controller, on a real SQLite file: the
// page lines and the report, Stop from inside a run, run commands arriving
// during a run, run one without such a rule, and the last report.

#include "app/run_controller.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/session_port.h"
#include "common/db.h"
#include "common/ui_services.h"
#include "project/enums.h"
#include "support/scripted_ui.h"
#include "support/session_ports.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

// Sets the PumpMessage hook (called by the runs between steps) for the life
// of the object.
class PumpHook {
 public:
  explicit PumpHook(std::function<void()> f) { SetPumpMessageHook(std::move(f)); }
  // Clears the hook instead of restoring an earlier one, so two of these must not overlap. Declare
  // it after whatever its function refers to: it is then destroyed first, and no call can reach a
  // dead object.
  ~PumpHook() { SetPumpMessageHook(nullptr); }
};

// A failed connect is recorded as a test failure and the object is returned all the same, because
// the ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<CDB> Connect(const std::string& file) {
  std::unique_ptr<CDB> db = CDB::newDB(0);
  CONN_INFO info;
  info.dsType = 0;
  info.mode = 1;
  info.connectionString = "Database=" + file;
  if (!CDB::isOK(db->Connect(info))) ADD_FAILURE() << "connect: " << db->LastError;
  return db;
}

// The null check with not_ set demands a value. As a verification rule (kind 0) it reports the
// rows that break it, here order 2; as a cleaning rule (kind 1) it acts on the rows that satisfy
// it, here orders 1 and 3.
Rule NotNull(int kind, const std::string& column) {
  Rule r;
  r.isVeldra = kind;
  r.table = "orders";
  r.column = column;
  r.colCheck = kCheckIsNull;
  r.not_ = 1;
  return r;
}

// One verification rule and one cleaning rule over three orders, of which order 2 has no customer.
// Both connections open the same file, so the table is made first through a plain SQLite handle,
// which is closed before they connect.
struct Fixture {
  Fixture() {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    const std::string file = dir.File("orders.db");
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw,
                           "create table orders (id integer primary key, customer text);"
                           "insert into orders values (1, 'Ann'), (2, null), (3, 'Bob');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    main = Connect(file);
    lookup = Connect(file);
    model.libraryPath = testenv::BinaryDir() + "/bin/lib_vld.db";
    model.verifyList.rules = {NotNull(0, "customer")};
    model.cleanList.rules = {NotNull(1, "customer")};
    model.properties.verifyReport = dir.File("verify.txt");
    model.properties.verifyFormat = 2;  // text
    // Records each change of the running state, so {true, false} in a test means exactly one run
    // or preview began and ended, and an empty list means none began.
    runs.onRunningChanged = [this](bool on) { switches.push_back(on); };
  }

  // Declared first and so destroyed last: the connections below must have closed their file before
  // the folder goes.
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  NoSessionPort port;
  AppModel model{settings, ui, port, false};
  std::unique_ptr<CDB> main;
  std::unique_ptr<CDB> lookup;
  // The controller gets functions instead of pointers because main and lookup are still null here;
  // the constructor's body connects them later.
  RunController runs{model, [this] { return main.get(); }, [this] { return lookup.get(); }};
  std::vector<bool> switches;
};

// One rule over three rows makes three checks, and one of them fails. The page of the other kind
// must stay empty, and the written file must become the last report that the properties remember.
TEST(RunControllerTest, RunAllFillsThePageAndWritesTheReport) {
  Fixture f;
  ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
  const ExecutionPage& page = f.runs.Page(0);
  ASSERT_EQ(page.LineCount(), 1u);
  EXPECT_EQ(page.Text(0, 2), "3");  // rows
  EXPECT_EQ(page.Text(0, 3), "3");  // rules checked
  EXPECT_EQ(page.Text(0, 4), "1");  // not matched: the NULL customer
  EXPECT_EQ(f.runs.Page(1).LineCount(), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(f.dir.File("verify.txt")));
  EXPECT_TRUE(f.runs.LastOutcome().reportWritten);
  EXPECT_EQ(f.model.properties.GetVerifyReport(1), f.dir.File("verify.txt"));
  EXPECT_EQ(f.ui.pages, std::vector<int>{run_text::kVerificationPage});
  EXPECT_EQ(f.switches, (std::vector<bool>{true, false}));
  EXPECT_FALSE(f.runs.Running());
  EXPECT_FALSE(f.runs.QuitDue());
}

TEST(RunControllerTest, StopFromInsideTheRunCancelsIt) {
  Fixture f;
  // RunAll does not return until the run is over, so the hook is the one place from which this
  // test can stop it. It may fire more than once, and repeated requests must do no harm.
  PumpHook hook([&] { f.runs.Stop(); });
  ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
  ASSERT_EQ(f.runs.Page(0).LineCount(), 1u);
  // The column that otherwise holds the count of rows not matched says the run was cancelled, so a
  // partial count cannot be taken for a result.
  EXPECT_EQ(f.runs.Page(0).Text(0, 4), "Cancelled");
  EXPECT_TRUE(f.runs.LastOutcome().stopped);
  // A cancelled run still returns kRan and keeps its page line, but it neither writes a report nor
  // records one.
  EXPECT_FALSE(std::filesystem::exists(f.dir.File("verify.txt")));
  EXPECT_EQ(f.model.properties.GetVerifyReport(1), "");
  // Switching the running state off cleared the request.
  EXPECT_FALSE(f.runs.StopRequested());
}

TEST(RunControllerTest, RunCommandsDuringARunAreRefused) {
  // The outer run (all rules, or one) and the command fired from inside it.
  struct Case {
    const char* name;
    std::function<RunStart(RunController&)> outer;
    std::function<RunStart(RunController&)> inner;
  };
  // All four pairings of outer and inner command, with the two kinds both mixed and equal, since
  // the refusal must not depend on which list is being run.
  const std::vector<Case> cases = {
      {"all, then all", [](RunController& r) { return r.RunAll(0); },
       [](RunController& r) { return r.RunAll(1); }},
      {"all, then one", [](RunController& r) { return r.RunAll(1); },
       [](RunController& r) { return r.RunOne(0, 0); }},
      {"one, then all", [](RunController& r) { return r.RunOne(0, 0); },
       [](RunController& r) { return r.RunAll(0); }},
      {"one, then one", [](RunController& r) { return r.RunOne(1, 0); },
       [](RunController& r) { return r.RunOne(1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    std::vector<RunStart> inner;
    std::vector<bool> running;
    // The state is noted before the inner command is fired. If a refused command switched the
    // running state off, the next firing of the hook would record false.
    PumpHook hook([&] {
      running.push_back(f.runs.Running());
      inner.push_back(c.inner(f.runs));
    });
    ASSERT_EQ(c.outer(f.runs), RunStart::kRan);
    // Without this the two loops below would pass on empty lists, should the hook never have been
    // called.
    ASSERT_FALSE(inner.empty());
    for (RunStart s : inner) EXPECT_EQ(s, RunStart::kRefusedRunning);
    for (bool on : running) EXPECT_TRUE(on);
    // One run only: one switch on and one off, one page shown.
    EXPECT_EQ(f.switches, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.ui.pages.size(), 1u);
  }
}

TEST(RunControllerTest, RunOneWithoutSuchRuleSaysNoSelectedRule) {
  struct Case {
    int32_t kind;
    int32_t index;
  };
  // Each list holds one rule, so index 0 is the one valid choice: -1 stands for no selection,
  // while 1 and 7 lie past the end.
  for (const Case c : {Case{0, -1}, Case{0, 1}, Case{1, -1}, Case{1, 7}}) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.index));
    Fixture f;
    EXPECT_EQ(f.runs.RunOne(c.kind, c.index), RunStart::kNoSelectedRule);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text, "No selected rule");
    EXPECT_EQ(f.ui.messages[0].caption, "Rule");
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::kError);
    // The index is checked before the run begins: the running state never changes and no page is
    // brought up.
    EXPECT_TRUE(f.switches.empty());
    EXPECT_TRUE(f.ui.pages.empty());
    EXPECT_EQ(f.runs.Page(c.kind).LineCount(), 0u);
  }
}

TEST(RunControllerTest, ReportNotWrittenIsNotRecorded) {
  Fixture f;
  f.model.properties.SetLastVerifyReport("earlier.txt");
  // The folder does not exist, so the file cannot be created. That fails the report but not the
  // run, which still returns kRan; reportAsked and reportWritten tell the two apart, and the
  // earlier report stays on record.
  f.model.properties.verifyReport = f.dir.File("no such folder/verify.txt");
  ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
  EXPECT_TRUE(f.runs.LastOutcome().reportAsked);
  EXPECT_FALSE(f.runs.LastOutcome().reportWritten);
  EXPECT_EQ(f.model.properties.GetVerifyReport(1), "earlier.txt");
}

TEST(RunControllerTest, QuitAfterRunIsDueAfterARunOfAllRules) {
  Fixture f;
  f.runs.SetQuitAfterRun(true);
  // The single rule goes first, while nothing has yet made quitting due. In the other order a true
  // left by RunAll could hide what RunOne does.
  ASSERT_EQ(f.runs.RunOne(0, 0), RunStart::kRan);
  EXPECT_FALSE(f.runs.QuitDue());
  // Run one leaves the last report alone.
  EXPECT_EQ(f.model.properties.GetVerifyReport(1), "");
  ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
  EXPECT_TRUE(f.runs.QuitDue());
}

}  // namespace

namespace {

// The editors' preview through the controller: the counts, the running state
// around it, and nothing else touched (no page, no report, no commit, no
// change to the table).
TEST(RunControllerTest, PreviewCountsAndTouchesNothingElse) {
  Fixture f;
  // The rule is passed in directly and need not be in either list. The row it reports is named by
  // its key, id 2, the order without a customer.
  RulePreview p = f.runs.Preview(NotNull(0, "customer"));
  EXPECT_EQ(p.rowsChecked, 3);
  EXPECT_EQ(p.rowsReported, 1);
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(p.rows[0].keyValues, "2");
  EXPECT_EQ(f.switches, (std::vector<bool>{true, false}));

  Rule clean = NotNull(1, "customer");
  clean.Action = kActReplaceValue;
  clean.ActParams = "X";
  p = f.runs.Preview(clean);
  // The cleaning rule matches the rows that have a customer, 1 and 3, hence two rows and two
  // statements. The statements are made for display and must not be executed.
  EXPECT_EQ(p.rowsReported, 2);
  EXPECT_EQ(p.statementCount, 2);
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[1].newValue, "X");

  EXPECT_EQ(f.runs.Page(0).LineCount(), 0u);
  EXPECT_EQ(f.runs.Page(1).LineCount(), 0u);
  EXPECT_TRUE(f.ui.pages.empty());
  EXPECT_FALSE(std::filesystem::exists(f.dir.File("verify.txt")));
  EXPECT_EQ(f.model.rules.Count(), 0u);
  // Asks on the main connection that was handed to the controller, so even an uncommitted change
  // made through it would be seen.
  ASSERT_TRUE(CDB::isOK(f.main->Execute("select count(*) from orders where customer = 'X'")));
  ASSERT_TRUE(CDB::isOK(f.main->Fetch(0)));
  // Starts at -1 so that a value that was never read cannot pass for the expected 0.
  int32_t changed = -1;
  f.main->GetDataInt(1, changed, 0, 0);
  f.main->CloseCursor(0);
  EXPECT_EQ(changed, 0);
}

// A preview asked for during a run reads nothing; a run asked for during a
// preview (the window works between the preview's steps) is refused.
TEST(RunControllerTest, PreviewAndRunsDoNotNest) {
  Fixture f;
  std::vector<std::string> inner_errors;
  {
    PumpHook hook([&] {
      // Keeps the first answer and asks no more once there is one. Preview has no RunStart to
      // return, so its refusal arrives as an entry in the errors.
      if (inner_errors.empty()) inner_errors = f.runs.Preview(NotNull(0, "customer")).errors;
    });
    ASSERT_EQ(f.runs.RunAll(0), RunStart::kRan);
  }
  EXPECT_EQ(inner_errors, std::vector<std::string>{run_text::kPreviewWhileRunning});

  std::vector<RunStart> inner_runs;
  {
    // This hook starts after the block above has removed the other one. Here the run is the inner
    // command, and the preview around it must still end with its one reported row.
    PumpHook hook([&] { inner_runs.push_back(f.runs.RunAll(0)); });
    const RulePreview p = f.runs.Preview(NotNull(0, "customer"));
    EXPECT_EQ(p.rowsReported, 1);
  }
  ASSERT_FALSE(inner_runs.empty());
  for (RunStart r : inner_runs) EXPECT_EQ(r, RunStart::kRefusedRunning);
  EXPECT_FALSE(f.runs.Running());
}

}  // namespace
