// Numbering of '?' parameter markers as $n: only markers in code count, as
// the dialect's lexer reads the text.

#include "common/sql_markers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SqlMarkersTest, OnlyMarkersInCodeAreNumbered) {
  const SqlDialectInfo pg = SqlDialectInfo::Postgres(true);
  const SqlDialectInfo pg_escapes = SqlDialectInfo::Postgres(false);
  struct Case {
    SqlDialectInfo dialect;
    const char* sql;
    const char* numbered;
    size_t markers;
  } cases[] = {
      {pg, "select 1", "select 1", 0},
      {pg, "", "", 0},
      {pg, "select ?, ?", "select $1, $2", 2},
      {pg, "?", "$1", 1},
      {pg, "x=?and y=?::int", "x=$1and y=$2::int", 2},
      {pg, "values (?,?,?,?,?,?,?,?,?,?,?)", "values ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11)", 11},
      {pg, "select '?', ?, 'it''s ?'", "select '?', $1, 'it''s ?'", 1},
      {pg, "select \"a?\" from \"t\"\"?\" where b = ?", "select \"a?\" from \"t\"\"?\" where b = $1", 1},
      {pg, "select ? -- why?\n, ?", "select $1 -- why?\n, $2", 2},
      {pg, "select ? -- why?\r, ?", "select $1 -- why?\r, $2", 2},
      {pg, "/* ? /* ? */ ? */ ?", "/* ? /* ? */ ? */ $1", 1},  // comments nest
      {pg, "select $$?$$, $q$ ? $$ ? $q$, ?", "select $$?$$, $q$ ? $$ ? $q$, $1", 1},
      {pg, "select a$b$, ?", "select a$b$, $1", 1},  // a name with $ opens no dollar quote
      {pg, "select E'\\'?', ?", "select E'\\'?', $1", 1},
      // Standard strings: a backslash is plain, so the literal ends after it.
      {pg, "select '\\', ?, '?'", "select '\\', $1, '?'", 1},
      // Backslash escapes: the same text is one literal up to the next quote,
      // and the last '?' stands in code.
      {pg_escapes, "select '\\', ?, '?'", "select '\\', ?, '$1'", 1},
      {pg, "select 'unclosed ?", "select 'unclosed ?", 0},
      {pg, "select ?, \"open ?", "select $1, \"open ?", 1},
  };
  std::string out = "left over";
  for (const Case& c : cases) {
    EXPECT_EQ(NumberParameterMarkers(c.sql, c.dialect, out), c.markers) << c.sql;
    EXPECT_EQ(out, c.numbered) << c.sql;
  }
}

}  // namespace
