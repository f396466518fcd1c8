// The console's colouring of SQL text: keywords and numbers in code, and
// literals, names and comments as each dialect's lexer reads them.

#include "app/sql_highlight.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One letter per byte: p plain, k keyword, n number, s string, q name, c comment.
std::string Mask(const std::string& sql, const SqlDialectInfo& dialect) {
  std::string mask;
  for (const SqlTokenKind k : ClassifySql(sql, dialect)) mask += "pknsqc"[static_cast<int>(k)];
  return mask;
}

const SqlDialectInfo kLite = SqlDialectInfo::Sqlite();
const SqlDialectInfo kPg = SqlDialectInfo::Postgres(true);
const SqlDialectInfo kMy = SqlDialectInfo::MySql(true, false);
const SqlDialectInfo kMyAnsi = SqlDialectInfo::MySql(false, true);

TEST(SqlHighlightTest, EachByteHasItsKind) {
  struct Case {
    SqlDialectInfo dialect;
    const char* sql;
    const char* mask;
  } cases[] = {
      {kLite, "select a from t", "kkkkkkpppkkkkpp"},
      {kLite, "Select x1, 2.5e-3", "kkkkkkpppppnnnnnn"},
      {kLite, "t1 = .5 + 0x1F", "pppppnnpppnnnn"},
      {kLite, "where n = 'it''s'", "kkkkkpppppsssssss"},
      {kLite, "\"from\" [select]", "qqqqqqpqqqqqqqq"},
      {kLite, "1 -- select\n2", "npccccccccccn"},
      {kLite, "/* a */null", "ccccccckkkk"},
      // Dollar quotes are strings in PostgreSQL and nothing in SQLite.
      {kPg, "$$it's$$ as", "sssssssspkk"},
      {kLite, "$$it's$$ as", "ppppsssssss"},
      // MySQL reads "..." as a string unless ANSI_QUOTES, # as a comment.
      {kMy, "\"a\" # b", "ssspccc"},
      {kMyAnsi, "\"a\" # b", "qqqpccc"},
      {kLite, "selected_rows", "ppppppppppppp"},  // a keyword inside a name is no keyword
      {kLite, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Mask(c.sql, c.dialect), c.mask) << c.dialect.Name() << ": " << c.sql;
}

TEST(SqlHighlightTest, KeywordsInAnyCaseButNotOtherWords) {
  for (const char* word : {"SELECT", "select", "SeLeCt", "from", "NULL", "between", "with"})
    EXPECT_TRUE(IsSqlKeyword(word)) << word;
  for (const char* word : {"", "selectx", "customer", "sélect", "sel ect", "_select"})
    EXPECT_FALSE(IsSqlKeyword(word)) << word;
}

}  // namespace
