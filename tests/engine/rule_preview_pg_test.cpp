// The editors' rule preview against the database servers over ODBC
// (PostgreSQL, also through its native session, and MariaDB): a table of
// more rows than the preview reads, its counts against a one-rule run over
// the same rows, a verification rule and a cleaning rule, the table unchanged
// after the cleaning preview, and SQL of the rule that tries to write.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/rule_preview.h"
#include "engine_fixture.h"
#include "run_fixture.h"
#include "server_fixture.h"
#include "support/pg.h"

namespace {

using enginetest::MakeRule;
using runtest::CleanRule;
using runtest::RunBench;
using testdb::Server;

// The host a preview runs in: the bench's sessions and settings.
RunnerHost HostOf(RunBench& bench) {
  RunnerHost host;
  host.mainSession = [&bench] { return bench.main.get(); };
  host.lookupSession = [&bench] { return bench.lookup.get(); };
  host.settings = &bench.settings;
  host.libraryPath = enginetest::LibraryFile();
  return host;
}

// The cases every server runs.
class RulePreviewServerTest : public ::testing::TestWithParam<Server> {
 protected:
  void Make(const std::string& sql) { ASSERT_EQ(GetParam().setup(sql), 0) << sql; }
  bool IsMariaDb() const { return std::strcmp(GetParam().name, "MariaDB") == 0; }

  // The rows of `sql` (see testdb::Joined).
  std::string Joined(const std::string& sql) { return testdb::Joined(GetParam(), sql); }
};

INSTANTIATE_TEST_SUITE_P(Servers, RulePreviewServerTest,
                         ::testing::Values(testdb::Postgres(), testdb::PostgresNative(), testdb::MariaDb()),
                         [](const ::testing::TestParamInfo<Server>& p) { return std::string(p.param.name); });

TEST_P(RulePreviewServerTest, FirstRowsCountAsInARunAndNothingChanges) {
  // Ordered by key in the heap (PostgreSQL: a fresh table of inserted rows
  // scans in insertion order, the order the copy of the first rows keeps) or
  // clustered by it (MariaDB).
  const std::string series =
      IsMariaDb() ? "(select seq as i from seq_1_to_2400) as g" : "generate_series(1, 2400) as g(i)";
  Make(R"(
    drop table if exists preview_pg_big, preview_pg_first;
    create table preview_pg_big (id integer primary key, name text, qty integer);
    insert into preview_pg_big select i, case when i % 9 = 0 then null else ' n' || i end, i % 17
      from )" + series + R"(;
    create table preview_pg_first (id integer primary key, name text, qty integer);
    insert into preview_pg_first select * from preview_pg_big where qty > 2 order by id limit 1000;
  )");
  const std::string dump = "select count(*), sum(length(coalesce(name, '~')) * id), sum(qty * id) from preview_pg_big";
  const std::string before = Joined(dump);

  RunBench bench(GetParam().dsType, GetParam().connection());
  bench.reviewer.script = [](StatementReview&) { return ReviewChoice::kCancel; };
  const RunnerHost host = HostOf(bench);

  Rule verify = MakeRule("preview_pg_big", "qty", kCheckInRange);
  verify.from = "5";
  verify.to = "12";
  Rule clean = CleanRule("preview_pg_big", "name", kCheckIsNull, "", kActReplaceValue, "none");
  clean.not_ = 1;
  clean.Action = kActTrimLeft;
  for (Rule rule : {verify, clean}) {
    SCOPED_TRACE(rule.Describe());
    rule.where = "qty > 2";
    const RulePreview p = PreviewRule(rule, host);
    ASSERT_TRUE(p.tableRead) << (p.errors.empty() ? "" : p.errors[0]);
    EXPECT_TRUE(p.errors.empty()) << p.errors[0];
    EXPECT_EQ(p.rowsRead, 1000);
    EXPECT_EQ(p.rows.size(), RulePreview::kShownRows);
    EXPECT_EQ(p.keyNames, "id");

    rule.table = "preview_pg_first";
    bench.SetRules({rule});
    if (rule.isVeldra == 1)
      bench.Clean(bench.dir.File("run.txt"));
    else
      bench.Verify(bench.dir.File("run.txt"));
    const RunOutcome& o = bench.runner->outcome;
    ASSERT_EQ(o.ruleResults.size(), 1u);
    EXPECT_EQ(o.rowsRead, 1000);
    EXPECT_EQ(p.rowsChecked, o.ruleResults[0].rowsChecked);
    EXPECT_EQ(p.rowsReported, o.ruleResults[0].wrongRows);
    EXPECT_GT(p.rowsReported, 0);
    for (size_t i = 0; i < p.rows.size(); ++i) {
      const ReportRecord want = bench.runner->report.Record(i);
      EXPECT_EQ(p.rows[i].keyValues, want.keyValues);
      EXPECT_EQ(p.rows[i].value, want.value);
      EXPECT_EQ(p.rows[i].newValue, want.newValue);
    }
    if (rule.isVeldra == 1) {
      EXPECT_EQ(p.statementCount, o.statementsMade);
    }
  }
  EXPECT_EQ(Joined(dump), before);
  Make("drop table preview_pg_big, preview_pg_first;");
}

// A row filter and a lookup query that call a function that writes: the
// preview's sessions refuse the write with the server's message, nothing is
// written, and the same sessions write again after the preview.
TEST_P(RulePreviewServerTest, SqlOfTheRuleCannotWrite) {
  Make(R"(
    drop table if exists preview_pg_rows, preview_pg_calls;
    create table preview_pg_rows (id integer primary key, name text);
    insert into preview_pg_rows values (1, 'a'), (2, 'b');
    create table preview_pg_calls (n integer);
  )" + std::string(IsMariaDb() ? R"(
    drop function if exists preview_pg_bump;
    delimiter //
    create function preview_pg_bump() returns integer modifies sql data
      begin insert into preview_pg_calls values (1); return 1; end //
    delimiter ;
  )"
                               : R"(
    create or replace function preview_pg_bump() returns integer language sql as
      'insert into preview_pg_calls values (1) returning n';
  )"));
  RunBench bench(GetParam().dsType, GetParam().connection());
  enginetest::LogCapture log;
  const RunnerHost host = HostOf(bench);
  // The server's word for the refusal.
  const char* refusal = IsMariaDb() ? "READ ONLY transaction" : "read-only transaction";

  Rule filter = MakeRule("preview_pg_rows", "name", kCheckIsNull);
  filter.where = "preview_pg_bump() > 0";
  const Rule lookup =
      MakeRule("preview_pg_rows", "name", kCheckCompareQuery, "select preview_pg_bump()");
  Rule clean = CleanRule("preview_pg_rows", "name", kCheckInQueryResult,
                         "select 'a' from (select 1 as one) as t where preview_pg_bump() > 0", kActReplaceValue, "z");
  for (const Rule& rule : {filter, lookup, clean}) {
    SCOPED_TRACE(rule.Describe());
    const RulePreview p = PreviewRule(rule, host);
    ASSERT_FALSE(p.errors.empty());
    EXPECT_NE(p.errors[0].find(refusal), std::string::npos) << p.errors[0];
    EXPECT_EQ(Joined("select count(*) from preview_pg_calls"), "0");
  }

  // The sessions write again: a console cleaning run executes its statement.
  bench.console = 1;
  bench.SetRules({CleanRule("preview_pg_rows", "name", kCheckCompareValue, "a", kActReplaceValue,
                            "z")});
  bench.Clean(bench.dir.File("clean.txt"));
  EXPECT_EQ(bench.runner->outcome.executed, 1);
  EXPECT_EQ(Joined("select name from preview_pg_rows where id = 1"), "z");
  ASSERT_TRUE(CDB::isOK(bench.lookup->Execute("select preview_pg_bump()")))
      << bench.lookup->LastError;
  bench.lookup->CloseCursor(0);
  EXPECT_EQ(Joined("select count(*) from preview_pg_calls"), "1");
  Make(std::string("drop table preview_pg_rows, preview_pg_calls; drop function preview_pg_bump") +
       (IsMariaDb() ? ";" : "();"));
}

// The cases only PostgreSQL runs, through both of its sessions.
class RulePreviewPgTest : public testpg::KindTest {
 protected:
  void Make(const std::string& sql) { ASSERT_EQ(Psql(sql), 0) << sql; }
};

// A lookup query that fails on some rows (a division by zero for a zero
// quantity): the rows after a failed lookup are decided by their own
// lookups, exactly as a one-rule run decides them, and the failure is said
// in the preview's errors, naming the server's reason. PostgreSQL only:
// MariaDB gives NULL for a division by zero in a query (with a warning), so
// there the lookup does not fail.
TEST_P(RulePreviewPgTest, AFailedLookupDoesNotSpoilTheRowsAfterIt) {
  Make(R"(
    drop table if exists preview_pg_lookup;
    create table preview_pg_lookup (id integer primary key, qty integer, expected integer);
    insert into preview_pg_lookup values
      (1, 2, 6), (2, 0, 1), (3, 3, 4), (4, 4, 3), (5, 0, 1), (6, 6, 2), (7, 12, 99);
  )");
  RunBench bench(Kind(), Conn());
  RunnerHost host = HostOf(bench);

  Rule verify = MakeRule("preview_pg_lookup", "expected", kCheckCompareQuery,
                         "select 12 / @'qty' from preview_pg_lookup where id = @'id'");
  Rule clean = CleanRule("preview_pg_lookup", "expected", kCheckCompareQuery,
                         "select 12 / @'qty' from preview_pg_lookup where id = @'id'",
                         kActReplaceValue, "0");
  clean.not_ = 1;
  // Also with the lookup session inside a transaction (as the read-only
  // fallback holds it), where the server refuses every statement after a
  // failed one until the transaction ends (the sessions leave that to the
  // caller: psqlODBC runs without its own rollback, see common/db_odbc.cpp).
  std::unique_ptr<CDB> plain = enginetest::Connect(Kind(), Conn());
  for (const bool transaction : {false, true})
  for (const Rule& rule : {verify, clean}) {
    SCOPED_TRACE(rule.Describe() + (transaction ? " (in a transaction)" : ""));
    host.lookupSession = [&] { return transaction ? plain.get() : bench.lookup.get(); };
    if (transaction) {
      ASSERT_TRUE(CDB::isOK(plain->BeginTransaction())) << plain->LastError;
    }
    const RulePreview p = PreviewRule(rule, host);
    if (transaction) {
      EXPECT_TRUE(plain->InTransaction());
      // The preview leaves the transaction as usable as it found it.
      EXPECT_TRUE(CDB::isOK(plain->Execute("select 1"))) << plain->LastError;
      plain->CloseCursor(0);
      EXPECT_TRUE(CDB::isOK(plain->Rollback())) << plain->LastError;
    }
    ASSERT_TRUE(p.tableRead) << (p.errors.empty() ? "" : p.errors[0]);
    EXPECT_EQ(p.rowsRead, 7);
    EXPECT_EQ(p.rowsChecked, 7);
    // Rows 2 and 5 (the failed lookups: the check is false there) and row 7;
    // rows 3, 4 and 6 after a failure are right.
    std::vector<std::string> keys;
    for (const ReportRecord& r : p.rows) keys.push_back(r.keyValues);
    EXPECT_EQ(keys, (std::vector<std::string>{"2", "5", "7"}));
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_NE(p.errors[0].find("division by zero"), std::string::npos) << p.errors[0];

    // The same as a run of the rule.
    bench.SetRules({rule});
    if (rule.isVeldra == 1)
      bench.Clean(bench.dir.File("run.txt"));
    else
      bench.Verify(bench.dir.File("run.txt"));
    const RunOutcome& o = bench.runner->outcome;
    ASSERT_EQ(o.ruleResults.size(), 1u);
    EXPECT_EQ(p.rowsReported, o.ruleResults[0].wrongRows);
  }
  Make("drop table preview_pg_lookup;");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RulePreviewPgTest, ::testing::ValuesIn(testpg::SessionKinds()), testpg::KindLabel);

}  // namespace
