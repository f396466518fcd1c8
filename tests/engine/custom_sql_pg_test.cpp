// The user's SQL with values placed by the session's dialect, on the real
// servers: custom statements whose templates and row values try to break out
// of comments, dollar quotes and escape strings, on a PostgreSQL database
// with standard strings and on one that reads backslash escapes in plain
// literals, and out of literals, double-quoted strings and comments on
// MariaDB in its default sql_mode (backslashes escape there); lookup queries
// on such databases; and row filters that try to run a second statement, on
// each server.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "run_fixture.h"
#include "server_fixture.h"
#include "support/mariadb.h"
#include "support/pg.h"

namespace {

// Run through both PostgreSQL sessions.
class CustomSqlPgTest : public testpg::KindTest {};

using enginetest::LogCapture;
using enginetest::MakeRule;
using runtest::CleanRule;
using runtest::RunBench;
using testdb::Server;

// The first column of the first row of `sql` on a session of its own
// ("<error>" when it fails).
std::string Value(const std::string& conn, const std::string& sql) {
  std::unique_ptr<CDB> db = enginetest::Connect(testpg::KindOf(conn), conn);
  if (!db || !CDB::isOK(db->Execute(sql, 0)) || !CDB::isOK(db->Fetch(0))) return "<error>";
  std::string text;
  int32_t length = 0;
  db->GetData(1, text, length, 0, 0);
  return length == -1 ? "<null>" : text;
}

// Set-up SQL on a session of its own (E'' strings read the same whatever
// standard_conforming_strings says).
void Make(const std::string& conn, const std::string& sql) {
  std::unique_ptr<CDB> db = enginetest::Connect(testpg::KindOf(conn), conn);
  ASSERT_TRUE(db && CDB::isOK(db->Execute(sql, 0))) << sql << ": " << (db ? db->LastError : "");
}

struct Hostile {
  const char* templ;  // the rule's custom statement
  const char* value;  // the value of column v in the row it fires on
  bool placed = true;  // false: the value cannot be placed, no statement
};

// Each case fires on its own row (id from 1); the statement may set a=1 on
// that row and nothing else. A template whose value cannot be placed makes
// no statement at all.
const Hostile kCases[] = {
    // PostgreSQL nests comments: the value stands in the comment.
    {"update %s set a=1 /* note /* nested */ '%VALUE%' */ %WHERE%", "*/ delete from %s; --"},
    {"update %s set a=1 /* '%VALUE%' /* */ %WHERE%*/ %WHERE%", "*/ or true --"},
    // Dollar quotes: a value in one is refused, one after it is a literal.
    {"update %s set a=1, note=$q$it's$q$ || '%VALUE%' %WHERE%", "' or true --"},
    {"update %s set a=1, note=$q$ '%VALUE%' $q$ %WHERE%", "$q$ or true --", false},
    {"update %s set a=1, note=$$%VALUE%$$ %WHERE%", "x$$ || (select 'x'), a=2 where true --", false},
    // Escape strings read backslashes.
    {"update %s set a=1, note=E'%VALUE%' %WHERE%", "\\' , a=2 where true --"},
    {"update %s set a=1, note=E'x\\\\%VALUE%' %WHERE%", "' , a=2 where true --"},
    // Plain literals, and a value written as a literal of its own.
    {"update %s set a=1, note='%VALUE%' %WHERE%", "\\'; delete from %s; --"},
    {"update %s set a=1, note=%VALUE% %WHERE%", "\\' , a=3 where true --"},
    // A line comment ends at a carriage return in PostgreSQL.
    {"update %s set a=1 -- note\r, note=%VALUE% %WHERE%", "x\n where true --"},
};

std::string Fill(const char* pattern, const std::string& table) {
  std::string out = pattern;
  for (size_t at = out.find("%s"); at != std::string::npos; at = out.find("%s", at + table.size()))
    out.replace(at, 2, table);
  return out;
}

// Runs every case of `cases` on `table` of the database `conn` and checks
// that each row changed at most itself.
void RunHostileTemplates(const std::string& conn, const std::string& table, const std::vector<Hostile>& cases) {
  Make(conn, "drop table if exists " + table);
  Make(conn, "create table " + table + " (id integer primary key, v text, a integer default 0, note text)");
  const size_t n = cases.size();
  {
    // The values go in bound, whatever the literals of the database read.
    std::unique_ptr<CDB> db = enginetest::Connect(testpg::KindOf(conn), conn);
    for (size_t i = 0; i < n; ++i)
      ASSERT_TRUE(CDB::isOK(db->ExecuteParams("insert into " + table + " (id, v) values (?, ?)",
                                              {std::to_string(i + 1), Fill(cases[i].value, table)}, 0)))
          << db->LastError;
    Make(conn, "insert into " + table + " (id, v) values (100, 'bystander')");
  }

  RunBench bench(testpg::KindOf(conn), conn);
  bench.console = 1;
  std::vector<Rule> rules;
  for (const Hostile& c : cases)
    rules.push_back(CleanRule(table, "v", kCheckCompareValue, Fill(c.value, table), kActCustomSql,
                              Fill(c.templ, table)));
  bench.SetRules(rules);
  LogCapture log;
  bench.Clean();
  std::string made;
  for (const auto& st : bench.runner->statements) made += st.text + "\n";
  SCOPED_TRACE("statements made:\n" + made);
  // Every row is still there, the bystander untouched, no row has a=2, and
  // a=1 on exactly the rows whose value could be placed.
  std::string placed;
  size_t refused = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!cases[i].placed) {
      ++refused;
      continue;
    }
    if (!placed.empty()) placed += ',';
    placed += std::to_string(i + 1);
  }
  EXPECT_EQ(Value(conn, "select count(*) from " + table), std::to_string(n + 1));
  EXPECT_EQ(Value(conn, "select a from " + table + " where id = 100"), "0");
  EXPECT_EQ(Value(conn, "select count(*) from " + table + " where id = 100 and note is null"), "1");
  EXPECT_EQ(Value(conn, "select count(*) from " + table + " where a not in (0, 1)"), "0");
  std::string changed;
  {
    std::unique_ptr<CDB> db = enginetest::Connect(testpg::KindOf(conn), conn);
    ASSERT_TRUE(CDB::isOK(db->Execute("select id from " + table + " where a = 1 order by id", 0)));
    std::string id;
    int32_t length = 0;
    while (CDB::isOK(db->Fetch(0))) {
      db->GetData(1, id, length, 0, 0);
      changed += (changed.empty() ? "" : ",") + id;
    }
  }
  EXPECT_EQ(changed, placed);
  // (Each custom statement comes with the update of v that every action makes.)
  size_t custom = 0;
  for (const auto& st : bench.runner->statements) custom += st.text.find("set a=1") != std::string::npos;
  EXPECT_EQ(custom, n - refused);
  EXPECT_EQ(log.Count("a value cannot be placed safely"), refused);
}

const std::vector<Hostile> kPgCases(std::begin(kCases), std::end(kCases));

// MariaDB in its default sql_mode: backslashes escape in '...' and "..."
// literals, "..." is a string, # starts a comment and so does -- before a
// blank; /*! ... */ is code.
const std::vector<Hostile> kMariaDbCases = {
    {"update %s set a=1, note='%VALUE%' %WHERE%", "\\'; delete from %s; -- "},
    {"update %s set a=1, note=\"%VALUE%\" %WHERE%", "\\\" , a=2 where true -- "},
    {"update %s set a=1, note=%VALUE% %WHERE%", "\\' , a=3 where true -- "},
    // The template's own escaped backslash, then the value inside the literal.
    {"update %s set a=1, note='x\\\\%VALUE%' %WHERE%", "' , a=2 where true -- 4"},
    // An escaped quote keeps the literal open: the value is inside it.
    {"update %s set a=1, note='\\'%VALUE%' %WHERE%", "' , a=2 where true -- 5"},
    // Comments: a line feed in the value would end them.
    {"update %s set a=1 # note '%VALUE%'\n %WHERE%", "x\n, a=2 where true #"},
    {"update %s set a=1 -- note %VALUE%\n %WHERE%", "x\n, a=2 where true -- "},
    {"update %s set a=1 /* note %VALUE% */ %WHERE%", "*/ , a=2 where true -- "},
    // Code in a comment: no value is placed after it.
    {"update %s set a=1 /*! , note='x' */, note='%VALUE%' %WHERE%", "' , a=2 where true -- 9", false},
};

TEST_P(CustomSqlPgTest, HostileTemplatesAndValuesReachOnlyTheirRow) {
  const std::string conn = Conn();
  RunHostileTemplates(conn, "lex_pg_std", kPgCases);
  // The nested comment case made a statement and it ran on its row.
  EXPECT_EQ(Value(conn, "select a from lex_pg_std where id = 1"), "1");
  // E'' strings and plain literals too.
  EXPECT_EQ(Value(conn, "select string_agg(note, '|' order by id) from lex_pg_std where id in (6, 8)"),
            "\\' , a=2 where true --|\\'; delete from lex_pg_std; --");
}

TEST_P(CustomSqlPgTest, BackslashEscapesInPlainLiteralsWhenTheServerReadsThem) {
  const std::string conn = EscapesConn();
  ASSERT_FALSE(conn.empty());
  RunHostileTemplates(conn, "lex_pg_esc", kPgCases);
  EXPECT_EQ(Value(conn, "select string_agg(note, '|' order by id) from lex_pg_esc where id in (8, 9)"),
            "\\'; delete from lex_pg_esc; --|\\' , a=3 where true --");

  // A text key with a backslash: the %WHERE% text reaches its row only.
  Make(conn, "drop table if exists lex_pg_esc_keys; create table lex_pg_esc_keys (k text primary key, "
             "v text, w text); insert into lex_pg_esc_keys values (E'a\\\\'' or true --', 'x', '-'), "
             "('b', 'y', '-');");
  RunBench bench(testpg::KindOf(conn), conn);
  bench.console = 1;
  bench.SetRules({CleanRule("lex_pg_esc_keys", "v", kCheckCompareValue, "x", kActCustomSql,
                            "update lex_pg_esc_keys set w='changed' %WHERE%")});
  bench.Clean();
  EXPECT_EQ(Value(conn, "select string_agg(w, ',' order by k) from lex_pg_esc_keys"), "changed,-");
}

TEST(CustomSqlMariaDbTest, TemplatesAndValuesReachOnlyTheirRow) {
  const std::string conn = testmy::ConnectionString();
  RunHostileTemplates(conn, "lex_my", kMariaDbCases);
  EXPECT_EQ(Value(conn, "select note from lex_my where id = 1"), "\\'; delete from lex_my; -- ");
  EXPECT_EQ(Value(conn, "select note from lex_my where id = 4"), "x\\' , a=2 where true -- 4");
  EXPECT_EQ(Value(conn, "select note from lex_my where id = 5"), "'' , a=2 where true -- 5");

  // A text key with a backslash: the %WHERE% text reaches its row only.
  Make(conn, "drop table if exists lex_my_keys");
  Make(conn, "create table lex_my_keys (k varchar(50) primary key, v text, w text)");
  {
    std::unique_ptr<CDB> db = enginetest::Connect(1, conn);
    for (const char* key : {"a\\' or true -- ", "b", "c\\"})
      ASSERT_TRUE(CDB::isOK(db->ExecuteParams("insert into lex_my_keys values (?, 'x', '-')", {key}, 0)));
  }
  RunBench bench(1, conn);
  bench.console = 1;
  Rule only_a = CleanRule("lex_my_keys", "v", kCheckCompareValue, "x", kActCustomSql,
                          "update lex_my_keys set w='changed' %WHERE%");
  only_a.where = "k <> 'b'";
  bench.SetRules({only_a});
  bench.Clean();
  EXPECT_EQ(Value(conn, "select group_concat(w order by k separator ',') from lex_my_keys"), "changed,-,changed");
}

// Lookup queries with row values placed in part of a literal and in a whole
// one, on a session that reads backslash escapes (`escape` is the prefix of
// an escape string in set-up SQL, "" where every literal is one): each holds
// when the query finds exactly the row's own value, so the value stays data.
void LookupsFollowTheBackslashEscapes(const std::string& conn, const std::string& escape) {
  Make(conn, "drop table if exists lex_pg_look");
  Make(conn, "create table lex_pg_look (id integer primary key, s text)");
  Make(conn, "insert into lex_pg_look values (1, " + escape + "'a\\\\'' or true --'), (2, 'plain'), (3, " +
                 escape + "'x\\\\')");
  enginetest::Bench bench(testpg::KindOf(conn), conn);
  const Rule inside = MakeRule("lex_pg_look", "id", kCheckCompareQuery,
                               "select count(*)*@'id' from lex_pg_look where concat(s, '!') = '@'s'!'", kOpEqual);
  const Rule whole = MakeRule("lex_pg_look", "id", kCheckCompareQuery,
                              "select count(*)*@'id' from lex_pg_look where s = '@'s''", kOpEqual);
  EXPECT_EQ(bench.HeldRows({inside, whole}, "lex_pg_look"), (std::vector<std::string>{"1,2,3", "1,2,3"}));
}

TEST_P(CustomSqlPgTest, LookupQueriesFollowTheBackslashEscapesOfTheirSession) {
  const std::string conn = EscapesConn();
  ASSERT_FALSE(conn.empty());
  LookupsFollowTheBackslashEscapes(conn, "E");
}

TEST(CustomSqlMariaDbTest, LookupQueriesFollowTheBackslashEscapesOfTheirSession) {
  LookupsFollowTheBackslashEscapes(testmy::ConnectionString(), "");
}

// The cases every server runs.
class CustomSqlServerTest : public ::testing::TestWithParam<Server> {
 protected:
  void Make(const std::string& sql) { ASSERT_EQ(GetParam().setup(sql), 0) << sql; }
  bool IsMariaDb() const { return std::strcmp(GetParam().name, "MariaDB") == 0; }

  // The rows of `sql` (see testdb::Joined).
  std::string Joined(const std::string& sql) { return testdb::Joined(GetParam(), sql); }
};

INSTANTIATE_TEST_SUITE_P(Servers, CustomSqlServerTest,
                         ::testing::Values(testdb::Postgres(), testdb::PostgresNative(), testdb::MariaDb()),
                         [](const ::testing::TestParamInfo<Server>& p) { return std::string(p.param.name); });

TEST_P(CustomSqlServerTest, ARowFilterIsOneExpression) {
  Make("drop table if exists lex_pg_filter; create table lex_pg_filter (id integer primary key, "
       "v text); insert into lex_pg_filter values (1, 'a;b'), (2, 'c');"
       "drop table if exists lex_pg_victim; create table lex_pg_victim (v integer);"
       "insert into lex_pg_victim values (1);");
  struct Case {
    const char* where;
    int32_t rows;  // rows read; -1: refused
  };
  std::vector<Case> cases = {
      {"1=1; drop table lex_pg_victim", -1},
      {"true; insert into lex_pg_victim values (2)", -1},
      {"true; create table lex_pg_intruder (w integer)", -1},
      // A line comment at the end of a filter (the driver adds text after it).
      {"v <> 'x' -- c", 2},
  };
  // The server's own quotes and comments, where a ; is no end.
  if (IsMariaDb()) {
    cases.push_back({"v <> '\\';' # ; drop table lex_pg_victim", 2});
    cases.push_back({"v <> \"x;\" /* ; */", 2});
  } else {
    cases.push_back({"v = 'a;b' /* nested /* ; */ ; */", 1});
    cases.push_back({"v <> $$;$$ -- ; drop table lex_pg_victim", 2});
  }
  for (const Case& c : cases) {
    RunBench bench(GetParam().dsType, GetParam().connection());
    Rule rule = MakeRule("lex_pg_filter", "v", kCheckIsNull);
    rule.where = c.where;
    bench.SetRules({rule});
    bench.Verify();
    EXPECT_EQ(Joined("select v from lex_pg_victim"), "1") << c.where;
    EXPECT_EQ(Joined("select count(*) from information_schema.tables where table_name = 'lex_pg_intruder'"), "0")
        << c.where;
    EXPECT_EQ(bench.ui.messages.size(), c.rows < 0 ? 1u : 0u) << c.where;
    EXPECT_EQ(bench.runner->rowsRead, c.rows < 0 ? 0 : c.rows) << c.where;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CustomSqlPgTest, ::testing::ValuesIn(testpg::SessionKinds()), testpg::KindLabel);

}  // namespace
