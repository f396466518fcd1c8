// Runs and statement execution against the database servers over ODBC
// (PostgreSQL, and MariaDB in its default sql_mode, where backslashes escape
// in literals): verification and cleaning end to end (report and database
// afterwards), a refused statement among good ones, a process killed during
// the execution, a stopped run, and values that try to change the
// statements.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/statement_exec.h"
#include "engine_fixture.h"
#include "run_fixture.h"
#include "server_fixture.h"
#include "support/mariadb.h"
#include "support/pg.h"

namespace {

using enginetest::LogCapture;
using enginetest::MakeRule;
using runtest::CleanRule;
using runtest::RunBench;
using testdb::Server;

// The cases every server runs.
class RunServerTest : public ::testing::TestWithParam<Server> {
 protected:
  // Each test has tables of its own: the tests run side by side.
  void Make(const std::string& sql) { ASSERT_EQ(GetParam().setup(sql), 0) << sql; }

  void SetUp() override { bench_ = std::make_unique<RunBench>(GetParam().dsType, GetParam().connection()); }

  // The rows of `sql` (see testdb::Joined).
  std::string Joined(const std::string& sql, const std::string& separator = ",") {
    return testdb::Joined(GetParam(), sql, separator);
  }
  // `name` quoted as the session quotes it.
  std::string Q(const std::string& name) const { return GetParam().quote + name + GetParam().quote; }

  std::unique_ptr<RunBench> bench_;
};

INSTANTIATE_TEST_SUITE_P(Servers, RunServerTest, ::testing::Values(testdb::Postgres(), testdb::PostgresNative(), testdb::MariaDb()),
                         [](const ::testing::TestParamInfo<Server>& p) { return std::string(p.param.name); });

// The cases only PostgreSQL runs (its own types and settings), through both
// of its sessions.
class RunPgTest : public testpg::KindTest {
 protected:
  void Make(const std::string& sql) { ASSERT_EQ(Psql(sql), 0) << sql; }

  void SetUp() override { bench_ = std::make_unique<RunBench>(Kind(), Conn()); }

  // The first column of the first row of `sql`, through a session of its
  // own ("<null>" for NULL, "<error>" when it fails).
  std::string Value(const std::string& sql) {
    std::unique_ptr<CDB> db = enginetest::Connect(Kind(), Conn());
    if (!CDB::isOK(db->Execute(sql, 0)) || !CDB::isOK(db->Fetch(0))) return "<error>";
    std::string text;
    int32_t length = 0;
    db->GetData(1, text, length, 0, 0);
    return length == -1 ? "<null>" : text;
  }

  std::unique_ptr<RunBench> bench_;
};

// A console run's progress takes an analyzed table's size from the server's
// estimate instead of counting it, and counts a table without one (never
// analyzed) or a filtered scan; the report is the same either way.
TEST_P(RunPgTest, ProgressUsesTheServersEstimateWhereItHasOne) {
  Make(R"(
    drop table if exists run_pg_est_a, run_pg_est_b;
    create table run_pg_est_a (id integer primary key, qty integer);
    insert into run_pg_est_a select g, g from generate_series(1, 40) g;
    analyze run_pg_est_a;
    insert into run_pg_est_a values (41, 41), (42, 42);
    create table run_pg_est_b (id integer primary key, qty integer);
    insert into run_pg_est_b values (1, 1), (2, 50);
  )");
  std::vector<std::string> seen;
  DbFaultPlan watch;
  watch.refuse = [&seen](const std::string& sql) {
    seen.push_back(sql);
    return false;
  };
  bench_->main->InjectFaults(watch);
  std::vector<TableProgress> told;
  bench_->Rebuild([&told](const TableProgress& p) {
    if (p.done) told.push_back(p);
  });
  bench_->console = 1;
  Rule a = MakeRule("run_pg_est_a", "qty", kCheckInRange);
  a.from = "1";
  a.to = "40";
  Rule b = MakeRule("run_pg_est_b", "qty", kCheckInRange);
  b.from = "1";
  b.to = "40";
  Rule filtered = b;
  filtered.where = "id > 0";
  bench_->SetRules({a, b, filtered});
  const std::string report = bench_->dir.File("est.txt");
  bench_->Verify(report);

  std::vector<std::string> counted;
  for (const std::string& sql : seen)
    if (sql.rfind("select count(*)", 0) == 0) counted.push_back(sql);
  ASSERT_EQ(counted.size(), 2u);
  EXPECT_NE(counted[0].find("run_pg_est_b"), std::string::npos);
  EXPECT_NE(counted[1].find("where id > 0"), std::string::npos);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].rowsTotal, 40);  // the estimate, two rows behind
  EXPECT_EQ(told[0].rowsRead, 42);
  EXPECT_EQ(told[1].rowsTotal, 2);
  EXPECT_EQ(told[2].rowsTotal, 2);

  // Without a progress display nothing is counted or estimated, and the
  // report is the same.
  bench_->Rebuild(nullptr);
  seen.clear();
  const std::string quiet = bench_->dir.File("quiet.txt");
  bench_->Verify(quiet);
  for (const std::string& sql : seen) {
    EXPECT_EQ(sql.find("count(*)"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("reltuples"), std::string::npos) << sql;
  }
  EXPECT_EQ(RunBench::ReportLines(quiet), RunBench::ReportLines(report));
}

// A scan reads only the columns its rules use where the server's plan for
// them is the plan of "select *"; the report is the one every column gives.
TEST_P(RunPgTest, AScanReadsTheColumnsItsRulesUse) {
  Make(R"(
    drop table if exists run_pg_cols;
    create table run_pg_cols (id integer primary key, a text, b text, "c d" text);
    insert into run_pg_cols select g, 'a' || g, 'b' || (g % 7), 'c' from generate_series(1, 300) g;
    create index run_pg_cols_a on run_pg_cols (a);
    analyze run_pg_cols;
  )");
  // a = b holds on no row: every row the filter keeps is reported.
  Rule rule = MakeRule("run_pg_cols", "a", kCheckCompareValue, "@'b'", kOpEqual);
  rule.where = "a like 'a1%'";
  std::vector<std::string> seen;
  DbFaultPlan watch;
  watch.refuse = [&seen](const std::string& sql) {
    seen.push_back(sql);
    return false;
  };
  std::string reports[2];
  for (const bool every : {false, true}) {
    bench_->Rebuild(nullptr, every);
    bench_->main->InjectFaults(watch);
    bench_->console = 1;
    bench_->SetRules({rule});
    seen.clear();
    const std::string report = bench_->dir.File(every ? "every.txt" : "needed.txt");
    bench_->Verify(report);
    for (const std::string& line : RunBench::ReportLines(report)) reports[every ? 1 : 0] += line + "\n";
    bool narrow = false;
    for (const std::string& sql : seen)
      narrow |= sql.rfind("select \"id\", \"a\", \"b\" from \"run_pg_cols\" where", 0) == 0;
    EXPECT_EQ(narrow, !every);
  }
  EXPECT_NE(reports[0].find("a10"), std::string::npos) << reports[0];
  EXPECT_EQ(reports[0], reports[1]);
}

TEST_P(RunServerTest, VerificationAndCleaningEndToEnd) {
  Make(R"(
    drop table if exists run_pg_e2e;
    create table run_pg_e2e (id integer primary key, name text, email varchar(60),
                             qty integer, note text);
    insert into run_pg_e2e values (1, '  Ann', 'ann@example.com', 3, 'ok'),
      (2, 'Bob', 'not-an-email', 12, null), (3, 'O''Brien', null, 5, 'drop me'),
      (4, '<script>', 'x@y.org', -1, 'ok');
  )");
  Rule email = MakeRule("run_pg_e2e", "email", kCheckKnownData);
  email.KnownData = kKnownEmail;
  email.note = "E-mail address";
  Rule qty = MakeRule("run_pg_e2e", "qty", kCheckInRange);
  qty.from = "0";
  qty.to = "10";
  qty.note = "Quantity";
  bench_->SetRules({email, qty});
  const std::string report = bench_->dir.File("verify.txt");
  bench_->Verify(report);
  EXPECT_EQ(RunBench::ReportLines(report),
            (std::vector<std::string>{"Row\tKey: id\tWrong Value\tApplied Rule",
                                      "2\t2\tnot-an-email\tE-mail address",
                                      "2\t2\t12\tQuantity", "3\t3\tNULL\tE-mail address",
                                      "4\t4\t-1\tQuantity"}));
  EXPECT_EQ(bench_->PageLine(0), "Table '" + Q("run_pg_e2e") + "', 4 rows|4|8|4");

  // Cleaning in console mode: every statement runs.
  bench_->console = 1;
  bench_->SetRules({
      CleanRule("run_pg_e2e", "name", kCheckContains, " ", kActTrimLeft),
      CleanRule("run_pg_e2e", "email", kCheckIsNull, "", kActReplaceValue, "none@example.com"),
      CleanRule("run_pg_e2e", "note", kCheckCompareValue, "drop me", kActDeleteRow),
      CleanRule("run_pg_e2e", "qty", kCheckCompareValue, "12", kActSetNull),
      CleanRule("run_pg_e2e", "name", kCheckCompareValue, "<script>", kActCustomSql,
                "update run_pg_e2e set note='was %VALUE%' %WHERE%"),
  });
  const std::string clean_report = bench_->dir.File("clean.html");
  bench_->Clean(clean_report, 0);
  EXPECT_TRUE(bench_->ui.messages.empty()) << bench_->ui.messages[0].text;
  EXPECT_EQ(Joined("select id, name, email, qty, note from run_pg_e2e order by id", "|"),
            "1:Ann:ann@example.com:3:ok|2:Bob:not-an-email:-:-|"
            "4:<script>:x@y.org:-1:was <script>");
  const std::string html = ReadFile(clean_report);
  EXPECT_NE(html.find("The row will be removed from the table."), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
}

TEST_P(RunServerTest, ARefusedStatementLeavesTheGoodOnesCommitted) {
  Make(R"(
    drop table if exists run_pg_refuse;
    create table run_pg_refuse (id integer primary key, v text);
    insert into run_pg_refuse values (1, 'a'), (2, 'b'), (3, 'c');
  )");
  bench_->SetRules({
      CleanRule("run_pg_refuse", "v", kCheckCompareValue, "a", kActReplaceValue, "A"),
      // The key column is an integer: 'x' is refused by the server (MariaDB
      // in its default, strict mode).
      CleanRule("run_pg_refuse", "v", kCheckCompareValue, "b", kActCustomSql,
                "update run_pg_refuse set id='x' %WHERE%"),
      CleanRule("run_pg_refuse", "v", kCheckCompareValue, "c", kActReplaceValue, "C"),
  });
  LogCapture log;
  bench_->Clean();
  EXPECT_EQ(bench_->reviewer.counts.ok, 3);
  EXPECT_EQ(bench_->reviewer.counts.rejected, 1);
  EXPECT_EQ(bench_->reviewer.ui.messages.size(), 1u);
  EXPECT_EQ(log.Count("ShowAndExec"), 1u);
  EXPECT_EQ(Joined("select v from run_pg_refuse order by id"), "A,b,C");
}

TEST_P(RunServerTest, AKilledExecutionLeavesTheDatabaseAsItWas) {
  Make(R"(
    drop table if exists run_pg_kill;
    create table run_pg_kill (id integer primary key, v text);
    insert into run_pg_kill values (1, 'a'), (2, 'b'), (3, 'c');
  )");
  std::vector<std::string> sql = {"update run_pg_kill set v='changed'",
                                  "delete from run_pg_kill where id=2"};
  for (int i = 0; i < 300; ++i)
    sql.push_back("insert into run_pg_kill values (" + std::to_string(100 + i) + ", 'n')");
  const std::string conn = GetParam().connection();
  bench_.reset();
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::unique_ptr<CDB> child = CDB::newDB(GetParam().dsType);
    CONN_INFO info;
    info.dsType = GetParam().dsType;
    info.mode = 1;
    info.connectionString = conn;
    if (!CDB::isOK(child->Connect(info))) _exit(2);
    ScriptedUi ui;
    ExecuteStatements(*child, TextStatements(sql), nullptr, ui, "Runner", [](int32_t index, const ExecCounts&) {
      if (index == 250) raise(SIGKILL);
    });
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_EQ(Joined("select v from run_pg_kill order by id"), "a,b,c");
}

TEST_P(RunServerTest, AStoppedRunRunsNothing) {
  Make(R"(
    drop table if exists run_pg_stop;
    create table run_pg_stop (id integer primary key, v text);
    insert into run_pg_stop values (1, 'a'), (2, 'b');
  )");
  bench_->console = 1;
  bench_->SetRules({CleanRule("run_pg_stop", "v", kCheckUnconditional, "", kActDeleteRow)});
  bench_->stop = 1;
  const std::string report = bench_->dir.File("stop.txt");
  bench_->Clean(report);
  bench_->stop = 0;
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_EQ(Joined("select count(*) from run_pg_stop"), "2");
}

// Generated statements bind every value: on a session with the server's
// defaults and on one whose literals read backslash escapes
// (standard_conforming_strings off), hostile keys and new values reach only
// their rows, a real key matches its exact value, and texts bound to
// integer, numeric, boolean, date, uuid and float columns (in the set
// clause and in the where terms) are taken as those types.
TEST_P(RunPgTest, BoundValuesReachExactlyTheirRows) {
  struct Case {
    const char* name;
    const char* setup;
    std::vector<Rule> rules;
    const char* query;
    const char* want;
  } cases[] = {
      {"hostile keys",
       "create table run_pg_bind_h (k text primary key, v text);"
       "insert into run_pg_bind_h values ('\\'' or 1=1 -- ', 'del'), ('x'' or ''1''=''1', 'del'),"
       " ('''); delete from run_pg_bind_h; --', 'del'), ('victim', 'keep');",
       {CleanRule("run_pg_bind_h", "v", kCheckCompareValue, "del", kActDeleteRow)},
       "select string_agg(k, ',') from run_pg_bind_h", "victim"},
      {"hostile keys and new values in updates",
       "create table run_pg_bind_u (k text primary key, v text);"
       "insert into run_pg_bind_u values ('\\'' or 1=1 -- ', ' pad '), ('victim', 'keep');",
       {CleanRule("run_pg_bind_u", "v", kCheckCompareValue, " pad ", kActTrimBoth),
        CleanRule("run_pg_bind_u", "v", kCheckCompareValue, "keep", kActReplaceValue,
                  "it's \\' or 1=1 --")},
       "select string_agg(k || '=' || v, ',' order by k) from run_pg_bind_u",
       "\\' or 1=1 -- =pad,victim=it's \\' or 1=1 --"},
      {"new values are the texts the actions made",
       "create table run_pg_bind_s (id integer primary key, t text, n numeric);"
       "insert into run_pg_bind_s values (1, 'a', 1);",
       {CleanRule("run_pg_bind_s", "t", kCheckCompareValue, "a", kActReplaceValue, "007"),
        CleanRule("run_pg_bind_s", "n", kCheckCompareValue, "1", kActReplaceValue, "1e3")},
       "select t || '|' || n || '|' || pg_typeof(t) from run_pg_bind_s", "007|1000|text"},
      {"a bytea key",
       "create table run_pg_bind_b (k bytea primary key, v text);"
       "insert into run_pg_bind_b values ('\\x00ff', 'x'), ('00ff', 'y');",
       {CleanRule("run_pg_bind_b", "v", kCheckCompareValue, "x", kActReplaceValue, "new")},
       "select string_agg(encode(k, 'hex') || '=' || v, ',' order by k) from run_pg_bind_b",
       "00ff=new,30306666=y"},
      {"a real key matches its exact value",
       "create table run_pg_bind_r (k float8 primary key, v text);"
       "insert into run_pg_bind_r values (0.1::float8 + 0.2::float8, 'x'), (0.3, 'other');",
       {CleanRule("run_pg_bind_r", "v", kCheckCompareValue, "x", kActReplaceValue, "y")},
       "select string_agg(v, ',' order by k) from run_pg_bind_r", "other,y"},
      {"texts set into typed columns",
       "create table run_pg_bind_t (id integer primary key, n integer, m numeric(10,2), b boolean,"
       " d date, u uuid, f float8);"
       "insert into run_pg_bind_t values (1, 1, 1, false, '2024-01-01',"
       " '00000000-0000-0000-0000-000000000000', 1), (2, 2, 2, false, '2024-01-02',"
       " '00000000-0000-0000-0000-000000000002', 2);",
       {CleanRule("run_pg_bind_t", "n", kCheckCompareValue, "1", kActReplaceValue, "42"),
        CleanRule("run_pg_bind_t", "m", kCheckCompareValue, "1", kActReplaceValue, "3.5"),
        // psqlODBC reads a boolean as 1 or 0.
        CleanRule("run_pg_bind_t", "b", kCheckCompareValue, "0", kActReplaceValue, "true"),
        CleanRule("run_pg_bind_t", "d", kCheckCompareValue, "2024-01-01", kActReplaceValue, "2024-03-16"),
        CleanRule("run_pg_bind_t", "u", kCheckContains, "0000-000000000000", kActReplaceValue,
                  "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"),
        CleanRule("run_pg_bind_t", "f", kCheckCompareValue, "1", kActReplaceValue, "0.30000000000000004")},
       "select string_agg(concat_ws('|', n, m, b, d, u, f), ',' order by id) from run_pg_bind_t",
       "42|3.50|t|2024-03-16|a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11|0.30000000000000004,"
       "2|2.00|t|2024-01-02|00000000-0000-0000-0000-000000000002|2"},
      {"typed key columns in the where terms",
       "create table run_pg_bind_k (d date, n integer, u uuid, b boolean, v text,"
       " primary key (d, n, u, b));"
       "insert into run_pg_bind_k values ('2024-03-15', 7, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', true, 'x'),"
       " ('2024-03-15', 7, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', false, 'y');",
       {CleanRule("run_pg_bind_k", "v", kCheckCompareValue, "x", kActReplaceValue, "new")},
       "select string_agg(b || '=' || v, ',' order by b) from run_pg_bind_k", "false=y,true=new"},
      {"a table without a key: every column in the where terms",
       "create table run_pg_bind_n (n integer, m numeric(10,2), f float8, ts timestamp, v text);"
       "insert into run_pg_bind_n values (7, 2.50, 0.1::float8 + 0.2::float8, '2024-03-15 10:00:00', 'x'),"
       " (7, 2.50, 0.3, '2024-03-15 10:00:00', 'x');",
       {[] {
         Rule r = CleanRule("run_pg_bind_n", "v", kCheckCompareValue, "x", kActReplaceValue, "new");
         r.where = "f > 0.3";
         return r;
       }()},
       "select string_agg(f || '=' || v, ',' order by f) from run_pg_bind_n", "0.3=x,0.30000000000000004=new"},
  };
  const std::string conn = Conn();
  const std::vector<std::string> variants =
      Kind() == DS_PGSQL
          ? std::vector<std::string>{std::string(),
                                     " options='-c search_path=" + testpg::KindSchema(DS_PGSQL) +
                                         " -c standard_conforming_strings=off'"}
          : std::vector<std::string>{std::string(), ";ConnSettings={set standard_conforming_strings=off}",
                                     // The driver places the values into the text itself.
                                     ";UseServerSidePrepare=0;ConnSettings={set standard_conforming_strings=off}"};
  for (const std::string& variant : variants) {
    bench_ = std::make_unique<RunBench>(Kind(), conn + variant);
    bench_->console = 1;
    if (!variant.empty()) {
      ASSERT_TRUE(CDB::isOK(bench_->main->Execute("show standard_conforming_strings", 0)));
      ASSERT_TRUE(CDB::isOK(bench_->main->Fetch(0)));
      std::string scs;
      int32_t length = 0;
      bench_->main->GetData(1, scs, length, 0, 0);
      bench_->main->CloseCursor(0);
      ASSERT_EQ(scs, "off");
    }
    for (const Case& c : cases) {
      const std::string table = std::string(c.setup).substr(13, std::string(c.setup).find(' ', 13) - 13);
      Make("drop table if exists " + table + "; " + c.setup);
      bench_->SetRules(c.rules);
      bench_->Clean();
      EXPECT_TRUE(bench_->ui.messages.empty())
          << variant << " " << c.name << ": " << bench_->ui.messages[0].text;
      bench_->ui.messages.clear();
      EXPECT_EQ(Value(c.query), c.want) << variant << " " << c.name;
    }
  }
}

// Keys and values with apostrophes, backslashes and comment marks, in
// generated statements and in a custom statement's %WHERE% and %VALUE%: on
// MariaDB a backslash escapes in a literal, so none of them may reach the
// statement's text unbound.
TEST_P(RunServerTest, HostileValuesReachOnlyTheirRow) {
  Make(R"(
    drop table if exists run_pg_keys;
    create table run_pg_keys (k varchar(100) primary key, d date, v text);
    insert into run_pg_keys values ('x'' or ''1''=''1', '2024-03-15', 'a'),
      ('plain', '2024-01-01', 'b'), ('a\'' or true --', '2024-02-02', 'c'),
      ('1); delete from run_pg_keys; --', '2024-04-04', 'd'), ('back\', '2024-05-05', 'e'),
      ('c\', '2024-06-06', 'f');
    drop table if exists run_pg_nokey;
    create table run_pg_nokey (d date, v text);
    insert into run_pg_nokey values ('2024-03-15', 'same'), ('2024-03-16', 'same');
  )");
  bench_->console = 1;
  bench_->SetRules({
      CleanRule("run_pg_keys", "v", kCheckCompareValue, "a", kActDeleteRow),
      CleanRule("run_pg_keys", "v", kCheckCompareValue, "c", kActDeleteRow),
      CleanRule("run_pg_keys", "v", kCheckCompareValue, "d", kActCustomSql,
                "update run_pg_keys set v=%VALUE% %WHERE%"),
      // A value that ends in a backslash, inside a literal of the template.
      CleanRule("run_pg_keys", "k", kCheckCompareValue, "back\\", kActCustomSql,
                "update run_pg_keys set v='e2' where k='%VALUE%'"),
      // A key that ends in one, in a generated update.
      CleanRule("run_pg_keys", "v", kCheckCompareValue, "f", kActReplaceValue, "f2"),
  });
  bench_->Clean();
  EXPECT_TRUE(bench_->ui.messages.empty()) << bench_->ui.messages[0].text;
  EXPECT_EQ(Joined("select k, v from run_pg_keys order by k"),
            "1); delete from run_pg_keys; --:d,back\\:e2,c\\:f2,plain:b");

  // Dates through DateConversion, in a table without a key.
  bench_->settings.setStr("DateConversion", GetParam().dateConversion);
  Rule second = CleanRule("run_pg_nokey", "v", kCheckUnconditional, "", kActReplaceValue, "new");
  second.where = "d = date '2024-03-16'";
  bench_->SetRules({second});
  bench_->Clean();
  std::string conversion = GetParam().dateConversion;
  conversion.replace(conversion.find("%s"), 2, "2024-03-16");
  EXPECT_EQ(runtest::Texts(bench_->runner->statements),
            (std::vector<std::string>{"update " + Q("run_pg_nokey") + " set " + Q("v") + "='new' where " + Q("d") +
                                      "=" + conversion + " and " + Q("v") + "='same'"}));
  EXPECT_EQ(Joined("select v from run_pg_nokey order by d"), "same,new");
}

// The row rules of a cleaning run on a server: a NULL read through the
// driver stays NULL after a replace-to and a replace substring of the same
// row, a row whose pattern search stopped at its limit is left alone, and a
// terminate in one filtered scan skips the later scan of the table.
TEST_P(RunServerTest, NullsUndecidedRowsAndTerminate) {
  const std::string hostile = std::string(40, 'x') + "a";
  Make("drop table if exists run_pg_rows;"
       "create table run_pg_rows (id integer primary key, v text, s text);"
       "insert into run_pg_rows values (1, null, '" + hostile + "'), (2, null, 'b'),"
       " (3, 'keep', 'a');");
  bench_->console = 1;
  Rule no_a = CleanRule("run_pg_rows", "s", kCheckMatchRegex, "(x+x+)+y|a", kActDeleteRow);
  no_a.not_ = 1;
  bench_->SetRules({CleanRule("run_pg_rows", "v", kCheckIsNull, "", kActReplaceValue, "X"),
                    CleanRule("run_pg_rows", "v", kCheckIsNull, "U", kActReplaceAll, "u"), no_a});
  LogCapture log;
  bench_->Clean();
  EXPECT_EQ(Joined("select id, v from run_pg_rows order by id"), "1:-,3:keep");
  EXPECT_EQ(log.Count("Undecided rows: 1 "), 1u) << log.Text();

  Rule first = CleanRule("run_pg_rows", "s", kCheckUnconditional, "", kActReplaceValue, "Z");
  first.where = "id > 0";
  first.terminate = 1;
  bench_->SetRules(
      {first, CleanRule("run_pg_rows", "v", kCheckUnconditional, "", kActReplaceValue, "W")});
  bench_->Clean();
  // The server's scan order is its own: the first row read gets the Z.
  EXPECT_EQ(Joined("select count(*) from run_pg_rows where s = 'Z'"), "1");
  EXPECT_EQ(Joined("select id, v from run_pg_rows order by id"), "1:-,3:keep");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunPgTest, ::testing::ValuesIn(testpg::SessionKinds()), testpg::KindLabel);

// MariaDB's driver holds a whole result in memory, so a table with a
// one-column key is read by key pages. The pages give the rows, the report
// and the statements of one plain scan; keys that try to break out of a
// literal start a page like any other; a row filter stays one expression.
TEST(RunMariaDbTest, KeyPagesGiveThePlainScansRowsAndReport) {
  const std::string conn = testmy::ConnectionString();
  ASSERT_EQ(testmy::Sql("drop table if exists run_pages, run_pages_text;"
                        "create table run_pages (id integer primary key, qty integer, note text);"
                        "create table run_pages_text (k varchar(40) primary key, qty integer);"),
            0);
  {
    std::unique_ptr<CDB> db = enginetest::Connect(1, conn);
    for (int i = 1; i <= 25; ++i)
      ASSERT_TRUE(CDB::isOK(db->ExecuteParams("insert into run_pages values (?, ?, ?)",
                                              {std::to_string(i * 3), std::to_string(i % 6),
                                               i % 5 == 0 ? std::optional<std::string>() : std::to_string(i)},
                                              0)))
          << db->LastError;
    int i = 0;
    for (const char* k : {"a", "a\\", "a\\' or 1=1 -- ", "b'", "b\\'", "c\"", "d", "e%", "f_", "g\\\\", "h"})
      ASSERT_TRUE(CDB::isOK(db->ExecuteParams("insert into run_pages_text values (?, ?)", {k, std::to_string(++i % 4)}, 0)))
          << db->LastError;
  }
  Rule qty = MakeRule("run_pages", "qty", kCheckInRange);
  qty.from = "1";
  qty.to = "4";
  Rule note = MakeRule("run_pages", "note", kCheckIsNull);
  note.not_ = 1;
  Rule filtered = MakeRule("run_pages", "qty", kCheckCompareValue, "0", kOpEqual);
  filtered.where = "note is null or id > 60 -- a comment at the end";
  Rule text_key = MakeRule("run_pages_text", "qty", kCheckInRange);
  text_key.from = "1";
  text_key.to = "2";

  struct Scan {
    std::vector<std::string> report;
    std::vector<std::string> selects;
    std::vector<std::string> statements;
    int32_t rows = 0;
  };
  auto scan = [&](int32_t page_rows, bool clean) {
    RunBench bench(1, conn);
    bench.console = clean ? 0 : 1;  // a cleaning run in the window shows the review
    Scan out;
    DbFaultPlan watch;
    watch.refuse = [&out](const std::string& sql) {
      if (sql.rfind("select", 0) == 0 && sql.find("where 1=0") == std::string::npos &&
          sql.rfind("select count(*)", 0) != 0)
        out.selects.push_back(sql);
      return false;
    };
    bench.main->InjectFaults(watch);
    bench.runner->scanPageRows = page_rows;
    const std::string report = bench.dir.File("pages.txt");
    if (clean) {
      bench.SetRules({CleanRule("run_pages_text", "qty", kCheckCompareValue, "3", kActSetNull)});
      // Review only: nothing is executed.
      bench.reviewer.script = [](StatementReview&) { return ReviewChoice::kCancel; };
      bench.Clean(report);
      out.statements = runtest::Texts(bench.runner->statements);
    } else {
      bench.SetRules({qty, note, filtered, text_key});
      bench.Verify(report);
      out.report = RunBench::ReportLines(report);
    }
    out.rows = bench.runner->outcome.rowsRead;
    return out;
  };
  const Scan plain = scan(0, false);
  const Scan paged = scan(4, false);
  EXPECT_EQ(paged.report, plain.report);
  EXPECT_GT(plain.report.size(), 20u);
  EXPECT_EQ(paged.rows, plain.rows);
  // Plain: one select per scan. Paged: 25 rows in pages of 4 (the last
  // short), 9 filtered rows in 3, 11 text keys in 3.
  EXPECT_EQ(plain.selects.size(), 3u);
  ASSERT_EQ(paged.selects.size(), 7u + 3u + 3u);
  EXPECT_NE(paged.selects[0].find("order by `id` limit 4"), std::string::npos) << paged.selects[0];
  EXPECT_NE(paged.selects[1].find("where `id` > ? order by `id` limit 4"), std::string::npos) << paged.selects[1];
  EXPECT_NE(paged.selects[8].find("(note is null or id > 60 -- a comment at the end\n) and `id` > ?"),
            std::string::npos)
      << paged.selects[8];

  // Cleaning: the same statements, bound to the same keys.
  const Scan plain_clean = scan(0, true);
  const Scan paged_clean = scan(2, true);
  EXPECT_EQ(paged_clean.statements, plain_clean.statements);
  EXPECT_EQ(plain_clean.statements.size(), 3u);
  EXPECT_EQ(paged_clean.selects.size(), 6u) << ::testing::PrintToString(paged_clean.selects);
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The point of the key pages: a verification of a big table on MariaDB
// grows the program by the pages, not by the table (the driver would hold
// the whole result of one scan).
TEST(RunMariaDbTest, ABigScanByKeyPagesRunsInConstantMemory) {
  static constexpr int kRows = 150000;  // about 30 MB of text if held at once
  ASSERT_EQ(testmy::Sql("drop table if exists run_pages_big;"
                        "create table run_pages_big (id integer primary key, v varchar(250));"
                        "insert into run_pages_big select seq, repeat('x', 200) from seq_1_to_" +
                        std::to_string(kRows) + ";"),
            0);
  auto growth = [](int32_t page_rows) {
    RunBench bench(1, testmy::ConnectionString());
    bench.console = 1;
    long before = 0, most = 0;
    int64_t read = 0;
    bench.Rebuild([&](const TableProgress& p) {
      most = std::max(most, ResidentKb() - before);
      read = p.rowsRead;
    });
    bench.runner->scanPageRows = page_rows;
    bench.SetRules({MakeRule("run_pages_big", "v", kCheckIsNull)});
    before = ResidentKb();
    bench.Verify();
    EXPECT_EQ(read, kRows);
    return most;
  };
  const long paged = growth(10000);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // AddressSanitizer keeps freed memory in quarantine and ThreadSanitizer
  // grows its shadow of every byte touched, so resident size says nothing
  // here; the scan itself must still work.
  (void)paged;
#else
  const long whole = growth(0);
  EXPECT_LT(paged, 12 * 1024) << "kB grown while reading key pages";
  EXPECT_GT(whole, 25 * 1024) << "kB grown while the driver held the whole result";
#endif
}

}  // namespace
