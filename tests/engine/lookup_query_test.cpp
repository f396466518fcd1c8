// Column references in lookup queries: parsing, and the placement of values so
// that a value is always data.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/lookup_query.h"

namespace {

// A row as a name -> value map; a value "<NULL>" stands for NULL.
class MapColumns : public LookupQuery::Columns {
 public:
  explicit MapColumns(std::map<std::string, std::string> row) : row_(std::move(row)) {}
  bool Find(std::string_view name, std::string_view& text, bool& is_null) override {
    auto it = row_.find(std::string(name));
    if (it == row_.end()) return false;
    is_null = it->second == "<NULL>";
    text = is_null ? std::string_view("NULL") : std::string_view(it->second);
    return true;
  }

 private:
  std::map<std::string, std::string> row_;
};

// Every dialect and setting the lexer knows.
const SqlDialectInfo kDialects[] = {
    SqlDialectInfo::Sqlite(),          SqlDialectInfo::Postgres(true),
    SqlDialectInfo::Postgres(false),   SqlDialectInfo::MySql(true, false),
    SqlDialectInfo::MySql(false, true), SqlDialectInfo::Other(),
};

struct BuildCase {
  const char* query;
  bool bind;
  const char* sql;
  std::vector<std::string> params;
  bool runnable;
};

std::vector<std::string> Texts(const std::vector<std::optional<std::string>>& params) {
  std::vector<std::string> out;
  for (const auto& p : params) out.push_back(p.value_or("<NULL>"));
  return out;
}

TEST(LookupQueryTest, PlacesEachValueByWhereItsReferenceStands) {
  MapColumns row({{"ID", "7"},
                  {"NEG", "-5"},
                  {"NAME", "O'Brien"},
                  {"EVIL", "0 or 1=1"},
                  {"DROP", "x'); drop table t; --"},
                  {"NUL", std::string("a\0b", 3)},
                  {"NONE", "<NULL>"},
                  {"DOLLAR", "a$$b"},
                  {"BS", "a\\'b"}});
  const BuildCase cases[] = {
      // Numbers stand bare; a sign is put in parentheses.
      {"select NAME from T where ID=@'ID'", true, "select NAME from T where ID=7", {}, true},
      {"select x-@'NEG' from T", true, "select x-(-5) from T", {}, true},
      // Text outside quotes is bound, or quoted when nothing can be bound.
      {"select 1 from T where ID=@'EVIL'", true, "select 1 from T where ID=?", {"0 or 1=1"}, true},
      {"select 1 from T where ID=@'EVIL'", false, "select 1 from T where ID='0 or 1=1'", {}, true},
      // The whole of a literal becomes one parameter.
      {"select 1 from T where N='@'NAME''", true, "select 1 from T where N=?", {"O'Brien"}, true},
      {"select 1 from T where N='@'NAME''", false, "select 1 from T where N='O''Brien'", {}, true},
      {"select 1 from T where N='@'DROP''", true, "select 1 from T where N=?",
       {"x'); drop table t; --"}, true},
      {"select 1 from T where N='@'DROP''", false,
       "select 1 from T where N='x''); drop table t; --'", {}, true},
      {"select 1 from T where N=E'@'BS''", true, "select 1 from T where N=?", {"a\\'b"}, true},
      // Part of a literal: the value with its apostrophes doubled.
      {"select 1 from T where N like '@'NAME'%'", true,
       "select 1 from T where N like 'O''Brien%'", {}, true},
      {"select 1 from T where N like '%@'DROP''", true,
       "select 1 from T where N like '%x''); drop table t; --'", {}, true},
      {"select 1 from T where N like E'%@'BS''", true, "select 1 from T where N like E'%a\\\\''b'",
       {}, true},
      // Two references in one literal: neither is the whole literal.
      {"select 1 from T where N='@'NAME'@'ID''", true, "select 1 from T where N='O''Brien7'", {},
       true},
      // A literal that goes on with a doubled apostrophe is not whole.
      {"select 1 from T where N='@'ID''''", true, "select 1 from T where N='7'''", {}, true},
      // NULL: the keyword outside quotes, the text NULL inside them.
      {"select 1 from T where N=@'NONE'", true, "select 1 from T where N=NULL", {}, true},
      {"select 1 from T where N='@'NONE''", true, "select 1 from T where N=?", {"NULL"}, true},
      // A NUL byte is data when bound; it cannot be written into the text.
      {"select 1 from T where N='@'NUL''", true, "select 1 from T where N=?",
       {std::string("a\0b", 3)}, true},
      {"select 1 from T where N='@'NUL''", false, "select 1 from T where N=''", {}, false},
      {"select 1 from T where N like '%@'NUL''", true, "select 1 from T where N like '%'", {},
       false},
      // Quoted names, comments, dollar quotes.
      {"select \"@'ID'\" from T", true, "select \"7\" from T", {}, true},
      {"select \"it's\", N from T where ID=@'EVIL'", true, "select \"it's\", N from T where ID=?",
       {"0 or 1=1"}, true},
      {"select 1 -- @'EVIL'\nfrom T", true, "select 1 --  \nfrom T", {}, true},
      {"select 1 /* '@'EVIL' */ from T where N=@'EVIL'", true,
       "select 1 /* '  */ from T where N=?", {"0 or 1=1"}, true},
      {"select 1 /* *@'EVIL'/ */ from T", true, "select 1 /* * / */ from T", {}, true},
      {"select $$it's$$, N from T where N=@'EVIL'", true, "select $$it's$$, N from T where N=?",
       {"0 or 1=1"}, true},
      {"select $q$@'NAME'$q$", true, "", {}, false},
      {"select $q$@'DOLLAR'$q$", true, "", {}, false},
      // A backslash of an escape string that would hide the value's first
      // character.
      {"select 1 from T where N like E'%\\@'NAME''", true, "", {}, false},
      {"select arr[@'EVIL'] from T", true, "select arr[?] from T", {"0 or 1=1"}, true},
      // Two references, each by its own name; unknown names stay as written.
      {"select 1 from T where A=@'ID' and B='@'NAME''", true, "select 1 from T where A=7 and B=?",
       {"O'Brien"}, true},
      {"select 1 from T where A=@'NOPE'", true, "select 1 from T where A=@'NOPE'", {}, true},
      {"select 'a@b.com' from T", true, "select 'a@b.com' from T", {}, true},
      // Short or open references.
      {"select @'I", true, "select @'I", {}, true},
      {"select 1 where x=@'ID", true, "select 1 where x=", {}, true},
  };
  LookupQuery q;
  LookupQuery::Built out;
  for (const BuildCase& c : cases) {
    q.Parse(c.query);
    q.Build(row, c.bind, SqlDialectInfo::Postgres(true), out);
    EXPECT_EQ(out.runnable, c.runnable) << c.query;
    if (!c.runnable) continue;  // such a query is never run: its text does not matter
    EXPECT_EQ(out.sql, c.sql) << c.query;
    EXPECT_EQ(Texts(out.params), c.params) << c.query;
  }
}

TEST(LookupQueryTest, QueriesAreReadAsTheSessionDialectReadsThem) {
  MapColumns row({{"ID", "7"}, {"EVIL", "*/ or 1=1 --"}, {"BS", "a\\'b"}});
  struct Case {
    SqlDialectInfo dialect;
    const char* query;
    bool bind;
    const char* sql;  // nullptr: not runnable
  } cases[] = {
      // PostgreSQL nests comments: the reference is in one and becomes a blank.
      {SqlDialectInfo::Postgres(true), "select 1 /* a /* b */ '@'EVIL'' */ from T", true,
       "select 1 /* a /* b */ ' ' */ from T"},
      {SqlDialectInfo::Sqlite(), "select 1 /* a /* b */ '@'EVIL'' */ from T", true,
       "select 1 /* a /* b */ ? */ from T"},
      // Dollar quotes are PostgreSQL's only.
      {SqlDialectInfo::Sqlite(), "select $q$ from T where N='@'EVIL''", true,
       "select $q$ from T where N=?"},
      {SqlDialectInfo::Postgres(true), "select $q$ from T where N='@'EVIL''", true, nullptr},
      // A "?" does not run into a name or a number next to it.
      {SqlDialectInfo::Sqlite(), "select 1 from T where N=x@'EVIL'5", true,
       "select 1 from T where N=x ? 5"},
      // Backslashes are doubled where the literal reads them.
      {SqlDialectInfo::Postgres(false), "select 1 from T where N like '%@'BS''", true,
       "select 1 from T where N like '%a\\\\''b'"},
      {SqlDialectInfo::MySql(true, false), "select 1 from T where N=@'BS'", false,
       "select 1 from T where N='a\\\\''b'"},
      {SqlDialectInfo::Other(), "select 1 from T where N=@'BS'", false, nullptr},
      {SqlDialectInfo::Other(), "select 1 from T where N=@'BS'", true, "select 1 from T where N=?"},
      {SqlDialectInfo::Other(), "select 1 from T where N=$$x$$ and M=@'ID'", true, nullptr},
  };
  LookupQuery q;
  LookupQuery::Built out;
  for (const Case& c : cases) {
    q.Parse(c.query);
    q.Build(row, c.bind, c.dialect, out);
    EXPECT_EQ(out.runnable, c.sql != nullptr) << c.dialect.Name() << ": " << c.query;
    if (c.sql && out.runnable) {
      EXPECT_EQ(out.sql, c.sql) << c.dialect.Name() << ": " << c.query;
    }
  }
}

TEST(LookupQueryTest, ParseFindsReferencesByTheirNames) {
  LookupQuery q;
  q.Parse("select 1 where a=@'A' and b=@'B'");
  EXPECT_TRUE(q.HasReferences());
  EXPECT_EQ(q.ReferenceNames(), (std::vector<std::string>{"A", "B"}));
  q.Parse("select max(ID) from T");
  EXPECT_FALSE(q.HasReferences());
  q.Parse("@xNAME'");  // the character after the @ is skipped whatever it is
  EXPECT_EQ(q.ReferenceNames(), (std::vector<std::string>{"NAME"}));
}

TEST(LookupQueryTest, LongValuesStayOneParameter) {
  const std::string big(10 * 1024, '\'');
  MapColumns row({{"BIG", big}});
  LookupQuery q;
  LookupQuery::Built out;
  q.Parse("select 1 from T where N=@'BIG'");
  q.Build(row, true, SqlDialectInfo::Sqlite(), out);
  EXPECT_EQ(out.sql, "select 1 from T where N=?");
  ASSERT_EQ(out.params.size(), 1u);
  EXPECT_EQ(out.params[0].value_or(""), big);
  q.Build(row, false, SqlDialectInfo::Sqlite(), out);
  EXPECT_EQ(out.sql.size(), std::string("select 1 from T where N=''").size() + 2 * big.size());
}

// Every placement of a hostile value leaves the query's lexical outline as a
// harmless value leaves it.
TEST(LookupQueryTest, HostileValuesKeepTheOutlineOfTheQuery) {
  const char* queries[] = {
      "select 1 from T where N=@'V'",
      "select 1 from T where N='@'V''",
      "select 1 from T where N like '%@'V'%' and M=1",
      "select 1 from T where N like E'%@'V'%' and M=1",
      "select \"@'V'\" from T",
      "select `@'V'` from T",
      "select $q$@'V'$q$ from T",
      "select 1 from T where N like E'x\\@'V'y' and M=@'V'",
      "select 1 /* *@'V'/ */ from T where N=@'V'",
      "select 1 -- @'V'\nfrom T where N=@'V'",
      "select 1 /* @'V' */ from T where N=@'V'",
      "select arr[@'V'] from T",
      "select 1 from T where N='a'@'V'",       // a literal right after the user's
      "select 1 from T where N=@'V''a'",       // and right before it
      "select 1 from T where N=@'V'e3 or M=@'V'@'V'",
      "select 1 /* a /* b */ @'V' */ from T where N=@'V'",
      "select 1 # @'V'\nfrom T where N='@'V'' and M=\"@'V'\"",
      "select 1 from T where N='a\\'@'V'' and M=\"x\\\"@'V'\"",
      "select 1 -- @'V'\rfrom T where N=@'V'",
      "select 1 --@'V'\nfrom T",
  };
  const char* values[] = {"0 or 1=1", "x'); drop table t; --", "a\\' or true --", "'", "''",
                          "\"", "`", "]", "*/", "--", "\n", "-5", "$q$", "E'", "$$"};
  LookupQuery q;
  LookupQuery::Built harmless, hostile;
  for (const SqlDialectInfo& dialect : kDialects) {
    for (const char* query : queries) {
      q.Parse(query);
      for (const bool bind : {true, false}) {
        for (const char* value : values) {
          // A number is compared with a number: it stands bare, not quoted.
          MapColumns plain(
              std::map<std::string, std::string>{{"V", IsPlainNumber(value) ? "5" : "v"}});
          q.Build(plain, bind, dialect, harmless);
          MapColumns row(std::map<std::string, std::string>{{"V", value}});
          q.Build(row, bind, dialect, hostile);
          if (!hostile.runnable) continue;
          EXPECT_EQ(LexicalOutline(hostile.sql, dialect), LexicalOutline(harmless.sql, dialect))
              << dialect.Name() << ": " << query << " with " << value
              << (bind ? " bound: " : " as text: ") << hostile.sql;
        }
      }
    }
  }
}

TEST(LookupQueryTest, PlainNumbers) {
  for (const char* yes : {"7", "-5", "+5", "007", "1.5", ".5", "5.", "1e5", "1E-3", "-2.5e+10"})
    EXPECT_TRUE(IsPlainNumber(yes)) << yes;
  for (const char* no : {"", "-", ".", "e5", "1e", "1.2.3", "0x10", "1 ", " 1", "1;", "--1",
                         "1e5e5", "Infinity", "NaN"})
    EXPECT_FALSE(IsPlainNumber(no)) << no;
}

}  // namespace
