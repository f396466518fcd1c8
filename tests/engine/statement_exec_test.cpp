// Statement execution on SQLite: one transaction with a savepoint per
// statement, refusals undone alone, a process killed half-way, statements
// that end the transaction themselves, and the review model.

#include <atomic>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/statement_exec.h"
#include "engine_fixture.h"
#include "support/scripted_ui.h"

namespace {

using enginetest::Connect;
using enginetest::LogCapture;
using enginetest::SqliteExec;
using enginetest::SqliteValue;

// Feeds lists of SQL texts to ExecuteStatements on a SQLite file and checks the outcome from
// several sides: the returned counts, the messages the scripted UI collected, and the rows read
// back by path instead of through the executing session. The fixture gives a test its own file
// with rows a, b, c, so an expected string such as "A,b,C" shows at a glance which statements took
// effect. Lock tests add a second connection that blocks the writer, and the kill test runs the
// writer in a child process. The closing test drives the same execution through StatementReview,
// with its selection and progress callbacks.
class StatementExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("exec.db");
    SqliteExec(path_, "create table t (id integer primary key, v text);"
                      "insert into t values (1, 'a'), (2, 'b'), (3, 'c');");
    db_ = Connect(0, "Database=" + path_);
  }
  // The query names no order; the expected strings rely on SQLite scanning the table by its
  // integer key, which gives "a,b,c" after SetUp.
  std::string Values() { return SqliteValue(path_, "select group_concat(v, ',') from t"); }

  // Declared ahead of db_: members are destroyed in reverse order, so the connection goes before
  // the directory object does.
  TempDir dir_;
  std::string path_;
  std::unique_ptr<CDB> db_;
  ScriptedUi ui_;
};

TEST_F(StatementExecTest, AllOrNothingAndTheStopRequestUndoTheWholeExecution) {
  SqliteExec(path_, "create table u (id integer primary key);");
  // The middle text holds two inserts of the same key. The first succeeds and the second breaks
  // the primary key, so an empty u at the end proves that the text was undone as a whole.
  const std::vector<std::string> sql = {
      "update t set v='A' where id=1",
      "insert into u values (1); insert into u values (1)",
      "update t set v='C' where id=3",
  };
  struct Case {
    const char* name;
    bool allOrNothing;
    int32_t stop;
    int32_t ok, rejected;
    size_t refused;
    bool rolledBack, stopped;
    const char* values;
  };
  // In the first case the two updates stand and only position 1 is refused. With allOrNothing the
  // refusal also takes back the first update, so ok drops to 0 while rejected stays 1: the undone
  // and the unreached statement are not counted as refusals. With the stop flag set before the
  // call nothing is counted at all, yet rolledBack is reported along with stopped.
  const Case cases[] = {
      {"each refusal alone", false, 0, 2, 1, 1, false, false, "A,b,C"},
      {"all or nothing", true, 0, 0, 1, 1, true, false, "a,b,c"},
      {"stop requested", false, 1, 0, 0, 0, true, true, "a,b,c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case commits its changes, so v is put back by id before the next one. Table u
    // needs no reset because each case must leave it empty.
    SqliteExec(path_, "update t set v = case id when 1 then 'a' when 2 then 'b' else 'c' end;");
    ExecOptions options;
    options.allOrNothing = c.allOrNothing;
    // Options hold only the address of the flag, so it has to live until ExecuteStatements
    // returns.
    const std::atomic<int32_t> stop{c.stop};
    options.stop = &stop;
    const ExecCounts counts =
        ExecuteStatements(*db_, TextStatements(sql), nullptr, ui_, "Runner", {}, options);
    EXPECT_EQ(counts.ok, c.ok);
    EXPECT_EQ(counts.rejected, c.rejected);
    EXPECT_EQ(counts.refused.size(), c.refused);
    if (c.refused > 0) {
      // Refused positions are zero-based: 1 is the second text. The guard above keeps the stop
      // case, whose list is empty, from being indexed.
      EXPECT_EQ(counts.refused[0], 1u);
      EXPECT_NE(counts.firstRefusal.find("UNIQUE"), std::string::npos) << counts.firstRefusal;
    }
    EXPECT_EQ(counts.rolledBack, c.rolledBack);
    EXPECT_EQ(counts.stopped, c.stopped);
    EXPECT_EQ(Values(), c.values);
    EXPECT_EQ(SqliteValue(path_, "select count(*) from u"), "0");
    EXPECT_FALSE(db_->InTransaction());
  }
}

TEST_F(StatementExecTest, ARefusedStatementIsUndoneAlone) {
  LogCapture log;
  // The refused statement changes a row before it fails: that change is
  // undone with it.
  SqliteExec(path_, "create table u (id integer primary key);");
  const std::vector<std::string> sql = {
      "update t set v='A' where id=1",
      "update t set v='B' where id=2; insert into u values (1); insert into u values (1)",
      "update t set v='C' where id=3",
  };
  const ExecCounts counts = ExecuteStatements(*db_, TextStatements(sql), nullptr, ui_, "Runner");
  EXPECT_EQ(counts.ok, 2);
  EXPECT_EQ(counts.rejected, 1);
  EXPECT_EQ(Values(), "A,b,C");
  EXPECT_EQ(SqliteValue(path_, "select count(*) from u"), "0");
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].caption, "Error");
  EXPECT_EQ(ui_.messages[0].icon, MsgIcon::kError);
  // Compared after the third statement has succeeded, so this also requires LastError to still
  // hold the text of the refusal.
  EXPECT_EQ(ui_.messages[0].text, db_->LastError + "\r\n" + sql[1]);
  EXPECT_EQ(log.Count("Runner"), 1u);
  EXPECT_FALSE(db_->InTransaction());
}

TEST_F(StatementExecTest, RefusalsAmongManyStatementsUndoOnlyThemselves) {
  // Enough statements for several groups, refusals inside and at the edges.
  std::vector<std::string> sql;
  for (int i = 0; i < 200; ++i) {
    // Covers the first and last statement, one refusal on its own, and two in a row at 63 and 64,
    // where undoing one must not disturb the handling of the next.
    const bool refused = i == 0 || i == 63 || i == 64 || i == 100 || i == 199;
    // Key 1 exists since SetUp, so that insert fails, while 1000 + i is new for each i.
    sql.push_back(refused ? "insert into t values (1, 'dup')"
                          : "insert into t values (" + std::to_string(1000 + i) + ", 'n')");
  }
  const ExecCounts counts = ExecuteStatements(*db_, TextStatements(sql), nullptr, ui_, "Runner");
  EXPECT_EQ(counts.ok, 195);
  EXPECT_EQ(counts.rejected, 5);
  EXPECT_EQ(ui_.messages.size(), 5u);
  // 3 rows from SetUp plus 195 accepted inserts.
  EXPECT_EQ(SqliteValue(path_, "select count(*) from t"), "198");
  EXPECT_EQ(SqliteValue(path_, "select count(*) from t where id in (1063, 1064, 1100)"), "0");
  // Direct neighbours of refused positions (62, 65 and 198) must have kept their rows.
  EXPECT_EQ(SqliteValue(path_, "select count(*) from t where id in (1062, 1065, 1198)"), "3");
}

TEST_F(StatementExecTest, AStatementThatEndsTheTransactionDoesNotLoseTheRest) {
  const std::vector<std::string> sql = {"update t set v='A' where id=1", "commit",
                                        "update t set v='C' where id=3"};
  const ExecCounts counts = ExecuteStatements(*db_, TextStatements(sql), nullptr, ui_, "Runner");
  // The user's own commit counts as an executed statement, hence 3 and not 2.
  EXPECT_EQ(counts.ok, 3);
  EXPECT_EQ(counts.rejected, 0);
  // The streamed text is evaluated only when the check fails, and then there is a message, so an
  // empty list is not indexed.
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages[0].text;
  EXPECT_EQ(Values(), "A,b,C");
  EXPECT_FALSE(db_->InTransaction());
}

TEST_F(StatementExecTest, WithoutAConnectionEveryStatementIsRefused) {
  db_->Disconnect();
  const ExecCounts counts =
      ExecuteStatements(*db_, TextStatements({"update t set v='A'", "delete from t"}), nullptr, ui_, "Runner");
  EXPECT_EQ(counts.ok, 0);
  EXPECT_EQ(counts.rejected, 2);
  // A missing connection is reported once per statement, unlike a locked database, which gives one
  // message for the whole run.
  EXPECT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(Values(), "a,b,c");
}

// A second connection to a SQLite file that holds a lock, taken with
// `begin` ("begin immediate", "begin exclusive"), until Release.
class LockHolder {
 public:
  LockHolder(const std::string& path, const char* begin) : db_(Connect(0, "Database=" + path)) {
    EXPECT_TRUE(CDB::isOK(db_->Execute(begin, 0))) << db_->LastError;
  }
  ~LockHolder() { Release(); }
  void Release() {
    // The check makes a second call harmless: after an explicit Release the destructor finds no
    // transaction and does nothing.
    if (db_->InTransaction()) db_->Execute("rollback", 0);
  }

 private:
  std::unique_ptr<CDB> db_;
};

// A session on `path` that waits `ms` for another connection's lock.
std::unique_ptr<CDB> ConnectWaiting(const std::string& path, int32_t ms) {
  std::unique_ptr<CDB> db = CDB::newDB(0);
  // Set on the new object before it connects, so the wait is already in place when the session
  // first meets a lock.
  db->SetLockWait(ms);
  CONN_INFO info;
  info.dsType = 0;
  info.mode = 1;
  info.connectionString = "Database=" + path;
  EXPECT_TRUE(CDB::isOK(db->Connect(info))) << db->LastError;
  return db;
}

TEST_F(StatementExecTest, ALockedDatabaseExecutesNothing) {
  struct Case {
    const char* lock;
    std::vector<bool> checked;  // empty: every statement
    int32_t left_out;
  } cases[] = {
      {"begin immediate", {}, 3},
      {"begin exclusive", {}, 3},
      {"begin immediate", {true, false, true}, 2},
  };
  const std::vector<std::string> sql = {"update t set v='A' where id=1", "update t set v='B' where id=2",
                                        "update t set v='C' where id=3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lock) + ", " + std::to_string(c.left_out) + " to run");
    LogCapture log;
    ScriptedUi ui;
    // The session connects before the lock is taken, so the lock meets the execution and not the
    // connecting. The wait of 20 ms keeps a case that must fail short.
    std::unique_ptr<CDB> db = ConnectWaiting(path_, 20);
    LockHolder holder(path_, c.lock);
    const ExecCounts counts =
        ExecuteStatements(*db, TextStatements(sql), c.checked.empty() ? nullptr : &c.checked, ui, "Runner");
    // Released before the rows are read back, since an exclusive lock can shut out readers too.
    holder.Release();
    EXPECT_EQ(counts.ok, 0);
    // Only checked statements count as left out: {true, false, true} gives 2, an empty list gives
    // all 3.
    EXPECT_EQ(counts.rejected, c.left_out);
    ASSERT_EQ(ui.messages.size(), 1u) << (ui.messages.empty() ? "" : ui.messages.back().text);
    const std::string& text = ui.messages[0].text;
    EXPECT_NE(text.find("The database is locked"), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing was executed: " + std::to_string(c.left_out) + " statements"),
              std::string::npos)
        << text;
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::kError);
    EXPECT_EQ(log.Count("The database is locked"), 1u);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Values(), "a,b,c");
  }
}

TEST_F(StatementExecTest, ALockTakenAfterAStatementEndedTheTransactionLeavesTheRestOut) {
  std::unique_ptr<CDB> db = ConnectWaiting(path_, 20);
  std::unique_ptr<LockHolder> holder;
  const ExecCounts counts = ExecuteStatements(
      *db, TextStatements({"update t set v='A' where id=1", "commit", "update t set v='C' where id=3"}), nullptr,
      ui_, "Runner", [&](int32_t index, const ExecCounts&) {
        // Another writer comes in between the user's commit and the rest.
        if (index == 2) holder = std::make_unique<LockHolder>(path_, "begin immediate");
      });
  holder.reset();
  // The first update and the commit; the update of row 3 is the one left out.
  EXPECT_EQ(counts.ok, 2);
  EXPECT_EQ(counts.rejected, 1);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find("The database is locked"), std::string::npos) << ui_.messages[0].text;
  EXPECT_NE(ui_.messages[0].text.find("The rest was not executed: 1 statement left out."), std::string::npos)
      << ui_.messages[0].text;
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(Values(), "A,b,c");
}

TEST_F(StatementExecTest, ALockReleasedWithinTheWaitLetsEverythingRun) {
  // The session waits far longer than the holder keeps the lock.
  std::unique_ptr<CDB> db = ConnectWaiting(path_, 60000);
  LockHolder holder(path_, "begin immediate");
  std::thread release([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.Release();
  });
  const ExecCounts counts = ExecuteStatements(
      *db, TextStatements({"update t set v='A' where id=1", "update t set v='C' where id=3"}), nullptr, ui_,
      "Runner");
  // The thread uses holder by reference, so it must be finished before holder is destroyed at the
  // end of the test.
  release.join();
  EXPECT_EQ(counts.ok, 2);
  EXPECT_EQ(counts.rejected, 0);
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages[0].text;
  EXPECT_EQ(Values(), "A,b,C");
}

TEST_F(StatementExecTest, AKilledExecutionLeavesTheDatabaseAsItWas) {
  std::vector<std::string> sql = {"update t set v='changed'", "delete from t where id=2"};
  const std::string pad(150, 'p');
  for (int i = 0; i < 3000; ++i)
    sql.push_back("insert into t values (" + std::to_string(100 + i) + ", '" + pad + "')");
  // An open SQLite connection must not be carried across fork, so the parent closes its own first.
  db_->Disconnect();
  // Empties the stdio buffers, so that the child does not inherit pending output that could be
  // written twice.
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child: its own session; killed in the middle of the execution,
    // with thousands of changes made (more than the page cache holds, so
    // they reach the file).
    std::unique_ptr<CDB> child = CDB::newDB(0);
    CONN_INFO info;
    info.dsType = 0;
    info.mode = 1;
    info.connectionString = "Database=" + path_;
    if (!CDB::isOK(child->Connect(info))) _exit(2);
    if (!CDB::isOK(child->Execute("pragma cache_size = 10", 0))) _exit(3);
    ScriptedUi ui;
    ExecuteStatements(*child, TextStatements(sql), nullptr, ui, "Runner", [](int32_t index, const ExecCounts&) {
      // SIGKILL cannot be caught, so no rollback or destructor runs in the child and recovery is
      // left to the journal alone.
      if (index == 2500) raise(SIGKILL);
    });
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  // Has to be checked before anything opens the database again, because recovery removes the
  // journal.
  EXPECT_TRUE(std::filesystem::exists(path_ + "-journal")) << "the killed writer left no journal";
  // The first session to write rolls the hot journal back; then every reader
  // sees the rows as they were.
  std::unique_ptr<CDB> after = Connect(0, "Database=" + path_);
  ASSERT_TRUE(CDB::isOK(after->Execute("select group_concat(v, ',') || '/' || count(*) from t", 0)));
  ASSERT_TRUE(CDB::isOK(after->Fetch(0)));
  std::string text;
  int32_t length = 0;
  after->GetData(1, text, length, 0, 0);
  EXPECT_EQ(text, "a,b,c/3");
  after->CloseCursor(0);
  EXPECT_EQ(Values(), "a,b,c");
}

TEST(StatementReviewTest, SelectionCommandsAndCounts) {
  TempDir dir;
  const std::string path = dir.File("review.db");
  SqliteExec(path, "create table t (id integer primary key, v text);"
                   "insert into t values (1, 'a'), (2, 'b'), (3, 'c');");
  std::unique_ptr<CDB> db = Connect(0, "Database=" + path);
  ScriptedUi ui;
  const std::vector<std::string> sql = {"update t set v='A' where id=1", "update nothing set x=1",
                                        "update t set v='C' where id=3"};
  const std::vector<BoundStatement> statements = TextStatements(sql);
  StatementReview review(statements);
  ASSERT_EQ(review.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(review.Checked(i));
  // The flags go from all set to 1,0,1, then 0,1,0 after the first reversal and 1,0,1 again after
  // the second. Clearing gives 0,0,0, and SelectAll sets all three again for the execution below.
  review.SetChecked(1, false);
  review.ReverseSelection();
  EXPECT_FALSE(review.Checked(0));
  EXPECT_TRUE(review.Checked(1));
  review.ReverseSelection();
  EXPECT_TRUE(review.Checked(0));
  EXPECT_FALSE(review.Checked(1));
  review.ClearSelection();
  EXPECT_FALSE(review.Checked(2));
  review.SelectAll();

  std::vector<std::string> statuses;
  std::vector<int32_t> positions;
  const ExecCounts counts = review.Execute(
      *db, ui, [&](const std::string& s) { statuses.push_back(s); },
      [&](int32_t p) { positions.push_back(p); });
  EXPECT_EQ(counts.ok, 2);
  EXPECT_EQ(counts.rejected, 1);
  // A status is sent ahead of each statement and sums up those before it, so the list starts at
  // "ALL: 0" and has no "ALL: 3"; the final totals are in the returned counts.
  EXPECT_EQ(statuses, (std::vector<std::string>{"ALL: 0, OK: 0, Rejected: 0",
                                                "ALL: 1, OK: 1, Rejected: 0",
                                                "ALL: 2, OK: 1, Rejected: 1"}));
  // Positions reported by the review start at 1, while the index given to the ExecuteStatements
  // callback starts at 0.
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(SqliteValue(path, "select group_concat(v, ',') from t"), "A,b,C");

  // An empty list: Execute does nothing.
  const std::vector<BoundStatement> none;
  StatementReview empty(none);
  statuses.clear();
  // The position callback may be null here; with nothing to run, not even the "ALL: 0" status is
  // sent.
  const ExecCounts zero =
      empty.Execute(*db, ui, [&](const std::string& s) { statuses.push_back(s); }, nullptr);
  EXPECT_EQ(zero.ok + zero.rejected, 0);
  EXPECT_TRUE(statuses.empty());
}

}  // namespace
