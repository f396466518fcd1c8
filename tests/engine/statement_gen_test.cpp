// Safe SQL text from database values: literals, and the user's templates
// (custom statements, DateConversion) filled by where each marker stands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lookup_query.h"
#include "engine/statement_gen.h"

namespace {

std::string Literal(const std::string& text, bool bare) {
  std::string out;
  AppendValueLiteral(out, text, bare);
  return out;
}

// The custom statement form: %VALUE% (with NULL flag) and %WHERE% (SQL).
// Read as PostgreSQL reads it unless the case says otherwise.
std::string Custom(const std::string& templ, const std::string& value, bool is_null = false,
                   const std::string& where = " where \"ID\"=7", bool* ok = nullptr,
                   const SqlDialectInfo& dialect = SqlDialectInfo::Postgres(true)) {
  TemplateSlot slots[2];
  slots[0].marker = "%VALUE%";
  slots[0].text = value;
  slots[0].isNull = is_null;
  slots[1].marker = "%WHERE%";
  slots[1].text = where;
  slots[1].isSql = true;
  std::string out;
  const bool filled = FillSqlTemplate(templ, slots, 2, dialect, out);
  if (ok) *ok = filled;
  return filled ? out : "<refused>";
}

TEST(StatementGenTest, LiteralsDoubleQuotesAndKeepNonNumbersQuoted) {
  struct Case {
    const char* text;
    bool bare;
    const char* want;
  } cases[] = {
      {"7", true, "7"},
      {"-7.5e3", true, "-7.5e3"},
      {".5", true, ".5"},
      {"7", false, "'7'"},
      {"O'Brien", false, "'O''Brien'"},
      {"''", false, "''''''"},
      // Text in a column whose type takes no quotes: never bare.
      {"1 or 1=1", true, "'1 or 1=1'"},
      {"7; drop table t", true, "'7; drop table t'"},
      {"", true, "''"},
      {" 7", true, "' 7'"},
      {"0x10", true, "'0x10'"},
      {"NaN", true, "'NaN'"},
      {"1e", true, "'1e'"},
      {"x' or '1'='1", true, "'x'' or ''1''=''1'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Literal(c.text, c.bare), c.want) << c.text;
}

TEST(StatementGenTest, CustomStatementsPlaceValuesByContext) {
  struct Case {
    const char* templ;
    const char* value;
    bool is_null;
    const char* want;
  } cases[] = {
      // Inside a literal: the value with apostrophes doubled.
      {"update T set OLD='%VALUE%' %WHERE%", "Bob", false,
       "update T set OLD='Bob'  where \"ID\"=7"},
      {"update T set OLD='%VALUE%'%WHERE%", "O'Brien", false,
       "update T set OLD='O''Brien'  where \"ID\"=7"},
      {"update T set OLD='x%VALUE%y'", "a'b", false, "update T set OLD='xa''by'"},
      {"update T set OLD='%VALUE%'", "", true, "update T set OLD='NULL'"},
      // In plain SQL: numbers bare (a sign in parentheses), NULL the keyword,
      // anything else a literal of its own.
      {"update T set N=%VALUE%", "12", false, "update T set N=12"},
      {"update T set N=N-%VALUE%", "-1", false, "update T set N=N-(-1)"},
      {"update T set N=%VALUE%", "", true, "update T set N=NULL"},
      {"update T set N=%VALUE%", "1; drop table T", false, "update T set N='1; drop table T'"},
      {"update T set N=%VALUE%%WHERE%", "0 or 1=1", false,
       "update T set N='0 or 1=1'  where \"ID\"=7"},
      {"select %VALUE%from T", "5", false, "select 5 from T"},
      // Quoted identifiers double their own quote.
      {"update T set \"%VALUE%\"=1", "a\"b", false, "update T set \"a\"\"b\"=1"},
      // In a comment: a blank.
      {"update T set N=1 -- was %VALUE%\n%WHERE%", "x\ndelete from T", false,
       "update T set N=1 -- was  \n where \"ID\"=7"},
      {"update T set N=1 /* %VALUE% */", "*/ drop table T; /*", false,
       "update T set N=1 /*   */"},
      // The where text inside a literal is data too.
      {"insert into LOG values('%WHERE%')", "x", false,
       "insert into LOG values(' where \"ID\"=7')"},
      // An escape string doubles backslashes as well.
      {"update T set N=E'%VALUE%'", "a\\'b", false, "update T set N=E'a\\\\''b'"},
      // A marker spelled inside a value is not looked at again.
      {"update T set N='%VALUE%' %WHERE%", "%WHERE%", false,
       "update T set N='%WHERE%'  where \"ID\"=7"},
      {"no markers", "v", false, "no markers"},
  };
  for (const Case& c : cases) EXPECT_EQ(Custom(c.templ, c.value, c.is_null), c.want) << c.templ;

  // Places where nothing is escaped refuse the value.
  bool ok = true;
  for (const char* templ : {"update T set N=$$%VALUE%$$", "update T set N=$q$%VALUE%$q$",
                            "update T set N=E'\\%VALUE%'"}) {
    bool ok = true;
    Custom(templ, "v", false, " where 1=1", &ok);
    EXPECT_FALSE(ok) << templ;
  }
  ok = true;
  Custom("update T set [%VALUE%]=1", "v", false, " where 1=1", &ok, SqlDialectInfo::Sqlite());
  EXPECT_FALSE(ok) << "a bracketed SQLite name cannot hold a value";
  ok = true;
  Custom("update T set N='%VALUE%'", std::string("a\0b", 3), false, "", &ok);
  EXPECT_FALSE(ok) << "a NUL byte cannot be written into SQL";
}

TEST(StatementGenTest, CustomStatementsFollowTheSessionDialect) {
  const SqlDialectInfo lite = SqlDialectInfo::Sqlite();
  const SqlDialectInfo pg = SqlDialectInfo::Postgres(true);
  const SqlDialectInfo pg_escapes = SqlDialectInfo::Postgres(false);
  const SqlDialectInfo my = SqlDialectInfo::MySql(true, false);
  const SqlDialectInfo my_ansi = SqlDialectInfo::MySql(false, true);
  const SqlDialectInfo other = SqlDialectInfo::Other();
  const char* nested = "update t set a=1 /* note /* nested */ '%VALUE%' */ %WHERE%";
  const char* escape = "\\' or 1=1 --";
  struct Case {
    SqlDialectInfo dialect;
    const char* templ;
    const char* value;
    const char* want;  // nullptr: refused
  } cases[] = {
      // PostgreSQL nests comments: the value stands in one and is a blank.
      {pg, nested, "*/ delete from t; --", "update t set a=1 /* note /* nested */ ' ' */  where \"ID\"=7"},
      // SQLite ends the comment at the first */: the value is in a literal.
      {lite, nested, "*/ delete from t; --",
       "update t set a=1 /* note /* nested */ '*/ delete from t; --' */  where \"ID\"=7"},
      // Backslashes are doubled wherever the literal reads them.
      {pg, "update t set a='%VALUE%'", escape, "update t set a='\\'' or 1=1 --'"},
      {pg_escapes, "update t set a='%VALUE%'", escape, "update t set a='\\\\'' or 1=1 --'"},
      {my, "update t set a='%VALUE%'", escape, "update t set a='\\\\'' or 1=1 --'"},
      {my_ansi, "update t set a='%VALUE%'", escape, "update t set a='\\'' or 1=1 --'"},
      {pg, "update t set a=%VALUE%", escape, "update t set a='\\'' or 1=1 --'"},
      {pg_escapes, "update t set a=%VALUE%", escape, "update t set a='\\\\'' or 1=1 --'"},
      {my, "update t set a=%VALUE%", escape, "update t set a='\\\\'' or 1=1 --'"},
      {lite, "update t set a=E'%VALUE%'", escape, "update t set a=E'\\'' or 1=1 --'"},
      {pg, "update t set a=E'%VALUE%'", escape, "update t set a=E'\\\\'' or 1=1 --'"},
      // MySQL: "..." is a string with escapes, unless ANSI_QUOTES makes it a name.
      {my, "update t set a=\"%VALUE%\"", "a\\\"b", "update t set a=\"a\\\\\"\"b\""},
      {my_ansi, "update `t` set \"%VALUE%\"=1", "a\\\"b", "update `t` set \"a\\\"\"b\"=1"},
      {my, "update t set a=1 # %VALUE%\n%WHERE%", "x\ndrop table t",
       "update t set a=1 #  \n where \"ID\"=7"},
      {my, "update t set a=a -- %VALUE%\n", "1", "update t set a=a --  \n"},
      // MySQL cannot tell a comment from code before the value or SQL that
      // follows "--", and runs /*!...*/ as code.
      {my, "update t set a=a--%VALUE%", "1", nullptr},
      {my, "update t set a=a--%WHERE%", "1", nullptr},
      {my, "update t set a=1 /*! , b=%VALUE% */", "1", nullptr},
      // A SQLite line comment ends at a line feed only.
      {lite, "update t set a=1 -- c\r%VALUE%", "'\ndrop table t", "update t set a=1 -- c\r "},
      {pg, "update t set a=1 -- c\r%VALUE%", "x", "update t set a=1 -- c\r'x'"},
      // An unknown dialect: values go only where every dialect agrees.
      {other, "update t set a='%VALUE%' %WHERE%", "O'Brien",
       "update t set a='O''Brien'  where \"ID\"=7"},
      {other, "update t set a='%VALUE%'", "a\\b", nullptr},
      {other, "update t set a=%VALUE%", "a\\b", nullptr},
      {other, "update t set \"%VALUE%\"=1", "a\\b", nullptr},
      {other, "update t set a='\\' , b='%VALUE%'", "x", nullptr},
      {other, nested, "x", nullptr},
      {other, "update t set a=$$%VALUE%$$", "x", nullptr},
      {other, "update t set a=1 # %VALUE%", "x", nullptr},
  };
  for (const Case& c : cases) {
    bool ok = false;
    const std::string sql = Custom(c.templ, c.value, false, " where \"ID\"=7", &ok, c.dialect);
    if (c.want == nullptr)
      EXPECT_FALSE(ok) << c.dialect.Name() << ": " << c.templ << "\ngave: " << sql;
    else
      EXPECT_EQ(sql, c.want) << c.dialect.Name() << ": " << c.templ;
  }
}

TEST(StatementGenTest, HostileValuesNeverChangeTheLexicalOutline) {
  const std::vector<std::string> templates = {
      "update T set A='%VALUE%', B=%VALUE% %WHERE%",
      "update T set A=E'%VALUE%' -- %VALUE%\n%WHERE%",
      "update T set \"%VALUE%\"=1 /* %VALUE% */ %WHERE%",
      "insert into L values(%VALUE%,'%VALUE%x','%WHERE%')",
      "update T set A=A-%VALUE%%WHERE%",
  };
  const std::vector<std::string> values = {
      "plain", "1", "-1", "' or '1'='1", "\\", "\\'", "--", "*/", "/*", "\n", "\"", "`", "$$",
      "$a$", "'); drop table T; --", "1e5", "NULL", "%VALUE%", "%WHERE%", "E'", "[x]"};
  const std::string where = " where \"ID\"='a''b'";
  for (const std::string& t : templates) {
    // A number stands bare, anything else as text: the outline of each kind.
    const SqlDialectInfo pg = SqlDialectInfo::Postgres(true);
    const std::string text_outline = LexicalOutline(Custom(t, "plain", false, where), pg);
    const std::string number_outline = LexicalOutline(Custom(t, "1", false, where), pg);
    for (const std::string& v : values) {
      bool ok = false;
      const std::string sql = Custom(t, v, false, where, &ok);
      if (!ok) continue;
      EXPECT_EQ(LexicalOutline(sql, pg), IsPlainNumber(v) ? number_outline : text_outline)
          << t << "\nvalue: " << v << "\nsql: " << sql;
    }
  }
}

TEST(StatementGenTest, DateConversionFillsItsFirstPlaceholder) {
  auto fill = [](const std::string& templ, const std::string& value) {
    TemplateSlot slot;
    slot.marker = "%s";
    slot.text = value;
    slot.bareNumber = false;
    slot.firstOnly = true;
    std::string out;
    return FillSqlTemplate(templ, &slot, 1, SqlDialectInfo::Sqlite(), out) ? out
                                                                           : std::string("<refused>");
  };
  EXPECT_EQ(fill("to_date('%s','YYYY-MM-DD')", "2024-03-15"), "to_date('2024-03-15','YYYY-MM-DD')");
  EXPECT_EQ(fill("to_date('%s','YYYY-MM-DD')", "x') or 1=1 --"),
            "to_date('x'') or 1=1 --','YYYY-MM-DD')");
  // Outside a literal the value becomes one.
  EXPECT_EQ(fill("date(%s)", "2024-03-15"), "date('2024-03-15')");
  // A second %s and other percent signs stay as they are.
  EXPECT_EQ(fill("f('%s','%s %d%%')", "v"), "f('v','%s %d%%')");
}

}  // namespace
