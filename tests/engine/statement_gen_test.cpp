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
std::string Custom(const std::string& templ, const std::string& value, bool is_null = false,
                   const std::string& where = " where \"ID\"=7", bool* ok = nullptr) {
  TemplateSlot slots[2];
  slots[0].marker = "%VALUE%";
  slots[0].text = value;
  slots[0].isNull = is_null;
  slots[1].marker = "%WHERE%";
  slots[1].text = where;
  slots[1].isSql = true;
  std::string out;
  const bool filled = FillSqlTemplate(templ, slots, 2, out);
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
  for (const char* templ : {"update T set N=$$%VALUE%$$", "update T set N=$q$%VALUE%$q$",
                            "update T set [%VALUE%]=1", "update T set N=E'\\%VALUE%'"}) {
    bool ok = true;
    Custom(templ, "v", false, " where 1=1", &ok);
    EXPECT_FALSE(ok) << templ;
  }
  bool ok = true;
  Custom("update T set N='%VALUE%'", std::string("a\0b", 3), false, "", &ok);
  EXPECT_FALSE(ok) << "a NUL byte cannot be written into SQL";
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
    const std::string text_outline = LexicalOutline(Custom(t, "plain", false, where));
    const std::string number_outline = LexicalOutline(Custom(t, "1", false, where));
    for (const std::string& v : values) {
      bool ok = false;
      const std::string sql = Custom(t, v, false, where, &ok);
      if (!ok) continue;
      EXPECT_EQ(LexicalOutline(sql), IsPlainNumber(v) ? number_outline : text_outline)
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
    return FillSqlTemplate(templ, &slot, 1, out) ? out : std::string("<refused>");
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
