// Cutting the console's text into statements: semicolons in code only,
// empty pieces left out, trigger and atomic bodies kept whole.

#include "app/sql_statements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& sql, const SqlDialectInfo& dialect) {
  std::vector<std::string> out;
  for (const SqlStatementRange& r : SplitSqlStatements(sql, dialect))
    out.push_back(sql.substr(r.begin, r.end - r.begin));
  return out;
}

using List = std::vector<std::string>;

TEST(SqlStatementsTest, SplitsAtSemicolonsInCodeOnly) {
  const SqlDialectInfo lite = SqlDialectInfo::Sqlite();
  const SqlDialectInfo pg = SqlDialectInfo::Postgres(true);
  struct Case {
    SqlDialectInfo dialect;
    std::string sql;
    List statements;
  } cases[] = {
      {lite, "select 1", {"select 1"}},
      {lite, "  select 1;\n\n select 2 ;  ", {"select 1", "select 2"}},
      {lite, "select ';' ; select \"a;b\" -- c;d\n; /* ; */ select 3",
       {"select ';'", "select \"a;b\" -- c;d", "/* ; */ select 3"}},
      {lite, ";;  ; -- only a comment\n ; /* and another */", {}},
      {lite, "", {}},
      {pg, "select $$a;b$$; select 2", {"select $$a;b$$", "select 2"}},
      {lite, "select $$a;b$$", {"select $$a", "b$$"}},  // no dollar quotes in SQLite
      // A trigger's body keeps its semicolons, CASE ... END inside it too.
      {lite,
       "create trigger tr after insert on t begin update t set n = case when 1 then 2 end; "
       "delete from u; end; select 1",
       {"create trigger tr after insert on t begin update t set n = case when 1 then 2 end; "
        "delete from u; end",
        "select 1"}},
      {lite, "CREATE TEMP TRIGGER tr BEFORE DELETE ON t BEGIN SELECT 1; END;select 2",
       {"CREATE TEMP TRIGGER tr BEFORE DELETE ON t BEGIN SELECT 1; END", "select 2"}},
      // A trigger without a body ends at its semicolon (PostgreSQL).
      {pg, "create trigger tr before insert on t for each row execute function f(); select 1",
       {"create trigger tr before insert on t for each row execute function f()", "select 1"}},
      {pg, "create function f() returns int language sql begin atomic select 1; select 2; end; select 3",
       {"create function f() returns int language sql begin atomic select 1; select 2; end", "select 3"}},
      // A transaction's BEGIN is a statement of its own.
      {lite, "begin; update t set n = 1; commit", {"begin", "update t set n = 1", "commit"}},
      // A body that never ends runs to the end.
      {lite, "create trigger tr after insert on t begin select 1; select 2",
       {"create trigger tr after insert on t begin select 1; select 2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.sql, c.dialect), c.statements) << c.sql;
}

}  // namespace
