// The dialect-aware SQL lexer: the contexts each dialect reads, statement
// separators, the first word of a statement, and the dialect a DBMS name
// stands for.

#include "common/sql_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const SqlDialectInfo kLite = SqlDialectInfo::Sqlite();
const SqlDialectInfo kPg = SqlDialectInfo::Postgres(true);
const SqlDialectInfo kPgEscapes = SqlDialectInfo::Postgres(false);
const SqlDialectInfo kMy = SqlDialectInfo::MySql(true, false);
const SqlDialectInfo kMyAnsi = SqlDialectInfo::MySql(false, true);
const SqlDialectInfo kOther = SqlDialectInfo::Other();

TEST(SqlLexerTest, EachDialectReadsItsOwnQuotesAndComments) {
  struct Case {
    SqlDialectInfo dialect;
    const char* sql;
    const char* outline;  // c code, l literal, q "quoted", b [..], t `..`, d $$, m --, e /* */
  } cases[] = {
      {kLite, "a 'b''c' d", "lc"},
      {kLite, "a 'b\\' d", "lc"},  // a backslash is a plain character
      {kLite, "a \"b\"\"c\" [d] `e` f", "qcbctc"},
      {kLite, "a /* b /* c */ d */ e", "ec"},  // no nesting: " d */ e" is code
      {kLite, "a -- b\r c\n d", "mc"},        // a line comment ends at a line feed only
      {kLite, "a $x$ 'b' $x$", "lc"},          // no dollar quotes
      {kLite, "a # b", ""},
      {kPg, "a /* b /* c */ d */ e", "ec"},
      {kPg, "a /* b /* c */ d", "e"},
      {kPg, "a $x$ it's $x$ b $$ c $$ d", "dcdc"},
      {kPg, "a $1 'b' c$d$ 'e'", "lclc"},  // $1 and a name with $ are no dollar quotes
      {kPg, "a E'b\\'c' d", "lc"},
      {kPg, "a e'b\\'c' d", "lc"},
      {kPg, "a 'b\\' d '", "lcl"},   // standard strings: the backslash is plain
      {kPg, "aE'b\\' d '", "lcl"},   // aE is a name, not an escape-string prefix
      {kPgEscapes, "a 'b\\' d '", "lc"},
      {kPg, "a -- b\r c", "mc"},
      {kPg, "a [b'] c", "l"},  // brackets are subscripts
      {kPg, "a `b'` c", "l"},
      {kMy, "a 'b\\'c' d", "lc"},
      {kMy, "a \"b\\\"c\" d", "qc"},
      {kMyAnsi, "a \"b\\\" c", "qc"},
      {kMyAnsi, "a 'b\\' c", "lc"},
      {kMy, "a # b\n c", "mc"},
      {kMy, "a --b 'c'", "lc"},  // no blank after the dashes: code
      {kMy, "a -- b 'c'", "m"},
      {kMy, "a --\tb 'c'", "m"},
      {kMy, "a `b'` [c'] d", "tcl"},
      {kMy, "a $x$ 'b' $x$", "lc"},
      {kOther, "a 'b''c' \"d\" -- e\n f", "lcqcmc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LexicalOutline(c.sql, c.dialect), c.outline) << c.dialect.Name() << ": " << c.sql;
}

TEST(SqlLexerTest, UncertainWhereTheDialectsDisagree) {
  struct Case {
    SqlDialectInfo dialect;
    const char* sql;
    bool uncertain;
  } cases[] = {
      {kOther, "a = 'b''c' and \"d\" = 1 -- e\n /* f */", false},
      {kOther, "a = 'b\\'", true},
      {kOther, "a = \"b\\\"", true},
      {kOther, "a /* b /* c */", true},
      {kOther, "a # b", true},
      {kOther, "a $$ b $$", true},
      {kOther, "a [b]", true},
      {kOther, "a `b`", true},
      {kOther, "a --b", true},
      {kOther, "a -- b\r", true},
      {kOther, "a $1", false},
      {kMy, "a /*! b */", true},
      {kMy, "a /*M!100000 b */", true},
      {kMy, "a /* b */", false},
      {kMy, "a --", true},  // whether a comment depends on what comes next
      {kPg, "a /*! b */ $$ c $$ [d] `e` #", false},
      {kLite, "a /*! b */ [c] `d` #", false},
  };
  for (const Case& c : cases) {
    SqlLexer lexer(c.dialect);
    std::string out;
    lexer.Append(c.sql, out);
    EXPECT_EQ(lexer.Uncertain(), c.uncertain) << c.dialect.Name() << ": " << c.sql;
    EXPECT_EQ(out, c.sql) << "the lexer copies the text as it is";
  }
}

TEST(SqlLexerTest, StatementSeparatorsOutsideLiteralsAndComments) {
  struct Case {
    SqlDialectInfo dialect;
    const char* filter;
    bool separator;
  } cases[] = {
      {kLite, "1; drop table x", true},
      {kLite, "id > 0;", true},
      {kLite, "name = ';'", false},
      {kLite, "name = 'a'';' and \"b;\" = 1 and [c;] = 2 and `d;` = 3", false},
      {kLite, "id > 0 -- ; note", false},
      {kLite, "id > 0 /* ; */", false},
      {kLite, "id > 0 /* /* */ ; */", true},  // SQLite does not nest comments
      {kPg, "id > 0 /* /* */ ; */", false},
      {kPg, "name = $$;$$", false},
      {kPg, "name = E'\\';' ; x", true},
      // Standard strings end at the apostrophe after the backslash; where
      // backslashes escape, the literal goes on to the last one.
      {kPg, "name = '\\'; drop table x; --'", true},
      {kPgEscapes, "name = '\\'; drop table x; --'", false},
      {kMy, "name = '\\'; drop table x; --'", false},
      {kMy, "name = \";\" # ;", false},
      {kMy, "id > 0 /*! ; */", true},
      {kMy, "id > 0 --; drop table x", true},
      {kOther, "name = ';' -- ;", false},
      {kOther, "name = 'a\\' ; '", true},
      {kOther, "id > 0 /* /* */ ; */", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasStatementSeparator(c.filter, c.dialect), c.separator)
        << c.dialect.Name() << ": " << c.filter;
}

// One letter per byte of `sql`: the context of the span that holds it, in
// the letters of the outline.
std::string SpanMask(const std::string& sql, const SqlDialectInfo& dialect) {
  const char letters[] = "clqbtdme";
  std::string mask;
  size_t at = 0;
  for (const SqlSpan& s : LexicalSpans(sql, dialect)) {
    EXPECT_EQ(s.begin, at) << "spans must follow each other: " << sql;
    EXPECT_LT(s.begin, s.end) << sql;
    mask.append(s.end - s.begin, letters[static_cast<int>(s.context)]);
    at = s.end;
  }
  EXPECT_EQ(at, sql.size()) << "spans must cover the text: " << sql;
  return mask;
}

TEST(SqlLexerTest, SpansGiveEachByteItsContextWithTheMarksInside) {
  struct Case {
    SqlDialectInfo dialect;
    const char* sql;
    const char* mask;
  } cases[] = {
      {kLite, "a 'b''c' d", "ccllllllcc"},
      {kLite, "\"x\" [y] `z`", "qqqcbbbcttt"},
      {kLite, "a -- b\nc", "ccmmmmmc"},
      {kLite, "/* x */;", "eeeeeeec"},
      {kPg, "$t$ ; $t$;", "dddddddddc"},
      {kPg, "/* a /* b */ c */d", "eeeeeeeeeeeeeeeeec"},
      {kLite, "/* a /* b */ c */d", "eeeeeeeeeeeecccccc"},
      {kMy, "# x\n'y\\'z'", "mmmmllllll"},
      {kMy, "a --b", "ccccc"},
      {kLite, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpanMask(c.sql, c.dialect), c.mask) << c.dialect.Name() << ": " << c.sql;
}

TEST(SqlLexerTest, DialectFromTheDbmsName) {
  struct Case {
    const char* name;
    SqlDialect kind;
  } cases[] = {
      {"PostgreSQL", SqlDialect::kPostgres}, {"MySQL", SqlDialect::kMySql},
      {"MariaDB", SqlDialect::kMySql},       {"SQLite", SqlDialect::kSqlite},
      {"Microsoft SQL Server", SqlDialect::kOther}, {"", SqlDialect::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(SqlDialectInfo::FromDbmsName(c.name).kind, c.kind) << c.name;
  EXPECT_TRUE(SqlDialectInfo::FromDbmsName("MariaDB").backslashEscapes);
  EXPECT_FALSE(SqlDialectInfo::FromDbmsName("PostgreSQL").backslashEscapes);
}

TEST(SqlLexerTest, LeadingWordPastBlanksAndComments) {
  const SqlDialectInfo pg = SqlDialectInfo::Postgres(true);
  struct Case {
    SqlDialectInfo dialect;
    const char* sql;
    const char* word;
  } cases[] = {
      {pg, "select 1", "select"},
      {pg, "  \n\tSELECT*from t", "select"},
      {pg, "With x as (select 1) table x", "with"},
      {pg, "-- a comment\nvalues (1)", "values"},
      {pg, "-- a comment\rtable t", "table"},  // PostgreSQL ends a line comment at a carriage return too
      {pg, "/* a /* nested */ comment */ select", "select"},
      {pg, "/* update */ /* delete */select", "select"},
      {pg, "/* unclosed select", ""},
      {pg, "(select 1)", ""},
      {pg, "'select'", ""},
      {pg, "\"select\" x", ""},
      {pg, "", ""},
      {pg, "   ", ""},
      {pg, "select1", "select"},
      {SqlDialectInfo::Sqlite(), "/* a /* b */ update t", "update"},
      {SqlDialectInfo::MySql(true, false), "# a comment\nselect 1", "select"},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingWord(c.sql, c.dialect), c.word) << c.sql;
}

}  // namespace
