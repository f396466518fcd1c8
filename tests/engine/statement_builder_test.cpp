// The statements of a cleaning run built from a row of the test's own: the
// row found by its key or (without one) by every comparable column, NULLs,
// values going back in the class they were read with, binary values,
// DateConversion, values that try to change the statement, and the
// dialects' literals and quotes.

#include "engine/statement_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/sql_types.h"

namespace {

// One column of the test row: its name, type, value as read and new value.
struct Cell {
  std::string name;
  int32_t sqlType = sqltype::kVarchar;
  // Binary values are held here as hex digits, so "00FF" stands for two bytes.
  std::string value;
  bool isNull = false;
  DbValueClass cls = DbValueClass::kText;
  // Used with class kReal, where the text may be a rounded form of the number.
  double real = 0;
  // An empty name stands for a column declared without a type, which only a SQLite target treats
  // as comparable.
  std::string typeName = "TEXT";
};

// A row view over vectors of its own, as the row source holds them.
struct Row {
  // The key holds zero-based column indexes. An empty key clears hasPrimaryKey, which makes the
  // builder look for the row by its comparable columns instead.
  Row(const std::vector<Cell>& cells, std::vector<uint16_t> key) : keyColumns(std::move(key)) {
    hasPrimaryKey = keyColumns.empty() ? 0 : 1;
    for (const Cell& c : cells) {
      FLD_DESC& d = columns.emplace_back(nullptr, "", c.name);
      d.sqlType = c.sqlType;
      d.typeName = c.typeName;
      texts.push_back(c.value);
      nulls.push_back(c.isNull ? 1 : 0);
      // A NULL cell is given class kNull whatever its cls says, so the two cannot disagree in a
      // test row.
      classes.push_back(c.isNull ? DbValueClass::kNull : c.cls);
      reals.push_back(c.real);
      // The new values start as the values read and no "set NULL" is marked, so a fresh row counts
      // as unchanged until a test edits it.
      newValues.push_back(c.value);
      newNulls.push_back(0);
    }
    // The views are taken only once texts is complete. Taken inside the loop above, they could
    // dangle as soon as texts grew and moved its strings.
    for (const std::string& t : texts) values.push_back(t);
    StatementRow view;
    // The view points at this object's own vectors, so a test can edit newValues or newNulls after
    // SetRow and the next statement sees the change. For the same reason a Row should stay where
    // it was built: the builder of a copy would still refer to the vectors of the first.
    view.columns = &columns;
    view.values = &values;
    view.nulls = &nulls;
    view.classes = &classes;
    view.reals = &reals;
    view.newValues = &newValues;
    view.newNulls = &newNulls;
    view.hasPrimaryKey = &hasPrimaryKey;
    view.keyColumns = &keyColumns;
    builder.SetRow(view);
  }

  std::vector<FLD_DESC> columns;
  std::vector<std::string> texts;
  std::vector<std::string_view> values;
  std::vector<int32_t> nulls;
  std::vector<DbValueClass> classes;
  std::vector<double> reals;
  std::vector<std::string> newValues;
  std::vector<int32_t> newNulls;
  int32_t hasPrimaryKey = 0;
  std::vector<uint16_t> keyColumns;
  StatementBuilder builder;
};

// The sqlite flag is separate from the dialect: it decides, among other things, whether an untyped
// column is compared and whether a blob is written as X'..'.
StatementTarget Target(SqlDialectInfo dialect, bool sqlite, const std::string& quote = "\"") {
  StatementTarget t;
  t.dialect = dialect;
  t.sqlite = sqlite;
  t.quote = quote;
  return t;
}

const StatementTarget kSqlite = Target(SqlDialectInfo::Sqlite(), true);
const StatementTarget kPostgres = Target(SqlDialectInfo::Postgres(true), false);
// With false, a backslash in a literal is an escape and has to be doubled; with true, as above, it
// is a plain character.
const StatementTarget kPostgresEscapes = Target(SqlDialectInfo::Postgres(false), false);
const StatementTarget kMariaDb = Target(SqlDialectInfo::MySql(true, false), false, "`");

// The value may be any text, even one that is no number: the class says integer all the same,
// which is how the tests offer SQL in a number column.
Cell Int(const std::string& name, const std::string& value) {
  Cell c{name, sqltype::kInteger, value};
  c.cls = DbValueClass::kInteger;
  c.typeName = "INTEGER";
  return c;
}
Cell Text(const std::string& name, const std::string& value) { return {name, sqltype::kVarchar, value}; }
// The value is empty, so the new text starts out empty too and only the null flag tells NULL from
// an empty string.
Cell Null(const std::string& name, int32_t type = sqltype::kVarchar) {
  Cell c{name, type, ""};
  c.isNull = true;
  return c;
}

// With a key, only the key columns appear, joined in column order; an index beyond the row adds no
// condition. Without one, each comparable column takes part, and a NULL needs "is NULL" because
// "=" would never match it.
TEST(StatementBuilderTest, WhereFindsTheRowByItsKeyOrByEveryComparableColumn) {
  Cell blob{"B", sqltype::kLongVarBinary, "00FF"};
  blob.cls = DbValueClass::kBlob;
  blob.typeName = "BLOB";
  // A SQLite column without a declared type compares by its value.
  Cell untyped{"U", sqltype::kLongVarBinary, "7"};
  // Type and declared name are those of an untyped column, so the same cell gives "U"=7 for SQLite
  // and is left out as binary for PostgreSQL.
  untyped.cls = DbValueClass::kInteger;
  untyped.typeName = "";
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    std::vector<uint16_t> key;
    StatementTarget target;
    const char* want;
  } cases[] = {
      {"one key column", {Int("ID", "7"), Text("NAME", "x")}, {0}, kSqlite, "\"ID\"=7"},
      {"a key of two columns in result order",
       {Text("A", "a"), Int("ID", "7"), Text("C", "c")},
       {0, 2},
       kSqlite,
       "\"A\"='a' and \"C\"='c'"},
      {"a key column outside the row is left out", {Int("ID", "7")}, {0, 5}, kSqlite, "\"ID\"=7"},
      {"no key: every column, a NULL as is NULL",
       {Int("ID", "7"), Null("NAME"), Text("CITY", "Oslo")},
       {},
       kSqlite,
       "\"ID\"=7 and \"NAME\" is NULL and \"CITY\"='Oslo'"},
      {"no key: binary columns are left out, an untyped SQLite column is not",
       {Int("ID", "7"), blob, untyped},
       {},
       kSqlite,
       "\"ID\"=7 and \"U\"=7"},
      {"no key on a server: a column without a type is binary there",
       {Int("ID", "7"), blob, untyped},
       {},
       kPostgres,
       "\"ID\"=7"},
      {"no key on MariaDB: the session's own quote",
       {Int("ID", "7"), Text("NAME", "x")},
       {},
       kMariaDb,
       "`ID`=7 and `NAME`='x'"},
  };
  for (Case& c : cases) {
    Row row(c.cells, c.key);
    row.builder.SetTarget(c.target);
    EXPECT_EQ(row.builder.MakeWhere(), c.want) << c.name;
    // AppendWhere must keep what the string already holds and add exactly what MakeWhere returns.
    std::string appended = "x where ";
    row.builder.AppendWhere(appended);
    EXPECT_EQ(appended, std::string("x where ") + c.want) << c.name;
  }
}

// Each statement comes in two forms: text, with the literals written in for review, and sql, with
// markers whose values stand in params in the same order, the set value before the key. An update
// writes the one column whose index it is given.
TEST(StatementBuilderTest, UpdatesAndDeletesBindEveryValue) {
  Row row({Int("ID", "7"), Text("NAME", "O'Brien"), Text("CITY", "Oslo")}, {0});
  row.builder.SetTarget(kSqlite);
  std::vector<BoundStatement> out;

  // The apostrophe is doubled in the text form only; the parameter carries O'Neil as it is.
  row.newValues[1] = "O'Neil";
  ASSERT_TRUE(row.builder.AppendUpdate(out, "\"T\"", 1));
  // A "set NULL" wins over the new text.
  row.newNulls[2] = 1;
  // NULL is written into the SQL itself, so the key is the sole parameter left. The changed NAME
  // does not appear, since this call names column 2.
  ASSERT_TRUE(row.builder.AppendUpdate(out, "\"T\"", 2));
  row.builder.AppendDelete(out, "\"T\"");
  ASSERT_EQ(out.size(), 3u);

  EXPECT_EQ(out[0].text, "update \"T\" set \"NAME\"='O''Neil' where \"ID\"=7");
  EXPECT_EQ(out[0].sql, "update \"T\" set \"NAME\"=? where \"ID\"=?");
  ASSERT_EQ(out[0].params.size(), 2u);
  EXPECT_EQ(out[0].params[0].cls, DbValueClass::kText);
  EXPECT_EQ(out[0].params[0].text, "O'Neil");
  EXPECT_EQ(out[0].params[1].cls, DbValueClass::kInteger);
  EXPECT_EQ(out[0].params[1].integer, 7);

  EXPECT_EQ(out[1].text, "update \"T\" set \"CITY\"=NULL where \"ID\"=7");
  EXPECT_EQ(out[1].sql, "update \"T\" set \"CITY\"=NULL where \"ID\"=?");
  ASSERT_EQ(out[1].params.size(), 1u);

  EXPECT_EQ(out[2].text, "delete from \"T\" where \"ID\"=7");
  EXPECT_EQ(out[2].sql, "delete from \"T\" where \"ID\"=?");
  ASSERT_EQ(out[2].params.size(), 1u);
  EXPECT_EQ(out[2].params[0].integer, 7);
  // Building a statement leaves its record number at -1.
  EXPECT_EQ(out[0].record, -1);
}

// A value no rule changed goes back in the class it was read with; a value
// an action made goes back as its text.
TEST(StatementBuilderTest, UnchangedValuesGoBackInTheirOwnClass) {
  // This cell is the base for the real and text variants below, which keep its binary type and
  // empty type name and differ only in value and class.
  Cell untypedInt{"V", sqltype::kLongVarBinary, "7"};
  untypedInt.cls = DbValueClass::kInteger;
  untypedInt.typeName = "";
  Cell untypedReal = untypedInt;
  untypedReal.value = "0.3";
  untypedReal.cls = DbValueClass::kReal;
  // The sum is not exactly 0.3, so a value rebuilt from the text "0.3" would differ from the one
  // read.
  untypedReal.real = 0.1 + 0.2;
  Cell untypedText = untypedInt;
  untypedText.value = "7";
  untypedText.cls = DbValueClass::kText;
  Cell sqliteBlob{"V", sqltype::kLongVarBinary, "00FF"};
  sqliteBlob.cls = DbValueClass::kBlob;
  sqliteBlob.typeName = "BLOB";
  // The class stays kText here, so it is the binary column type that makes the builder turn the
  // hex digits into bytes.
  Cell odbcBytea{"V", sqltype::kLongVarBinary, "00ff"};
  odbcBytea.typeName = "bytea";
  struct Case {
    const char* name;
    Cell cell;
    StatementTarget target;
    const char* text;
    DbValueClass cls;
    // A std::string, because the expected blob begins with a zero byte that would end a C string;
    // the cases give its length of 2.
    std::string bound;
    int64_t integer = 0;
  } cases[] = {
      {"an integer", Int("V", "42"), kSqlite, "update t set \"V\"=42 where \"ID\"=1",
       DbValueClass::kInteger, "42", 42},
      {"an integer text that is no number stays text", Int("V", "1 or 1=1"), kSqlite,
       "update t set \"V\"='1 or 1=1' where \"ID\"=1", DbValueClass::kText, "1 or 1=1"},
      {"an untyped SQLite integer, bare", untypedInt, kSqlite,
       "update t set \"V\"=7 where \"ID\"=1", DbValueClass::kInteger, "7", 7},
      {"an untyped SQLite real, its exact value bound", untypedReal, kSqlite,
       "update t set \"V\"=0.3 where \"ID\"=1", DbValueClass::kReal, "0.3"},
      {"an untyped SQLite text stays quoted", untypedText, kSqlite,
       "update t set \"V\"='7' where \"ID\"=1", DbValueClass::kText, "7"},
      {"a SQLite blob as X'..', bound as bytes", sqliteBlob, kSqlite,
       "update t set \"V\"=X'00FF' where \"ID\"=1", DbValueClass::kBlob, std::string("\x00\xff", 2)},
      {"an ODBC binary value's hex digits go back as bytes", odbcBytea, kPostgres,
       "update t set \"V\"='00ff' where \"ID\"=1", DbValueClass::kBlob, std::string("\x00\xff", 2)},
  };
  for (Case& c : cases) {
    // Column 0 is the key and column 1 the cell under test. The update writes column 1 while its
    // new value still equals the value read.
    Row row({Int("ID", "1"), c.cell}, {0});
    row.builder.SetTarget(c.target);
    std::vector<BoundStatement> out;
    ASSERT_TRUE(row.builder.AppendUpdate(out, "t", 1)) << c.name;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, c.text) << c.name;
    EXPECT_EQ(out[0].sql, "update t set \"V\"=? where \"ID\"=?") << c.name;
    ASSERT_EQ(out[0].params.size(), 2u);
    EXPECT_EQ(out[0].params[0].cls, c.cls) << c.name;
    EXPECT_EQ(out[0].params[0].text, c.bound) << c.name;
    if (c.cls == DbValueClass::kInteger) {
      EXPECT_EQ(out[0].params[0].integer, c.integer) << c.name;
    }
    if (c.cls == DbValueClass::kReal) {
      // Compared exactly on purpose: a tolerance would also accept the rounded 0.3.
      EXPECT_EQ(out[0].params[0].real, 0.1 + 0.2) << c.name;
    }

    // Changed by an action: its text, whatever the class read.
    row.newValues[1] = "1e3";
    // Statements are appended, so without clearing, out[0] would still be the one for the
    // unchanged value.
    out.clear();
    ASSERT_TRUE(row.builder.AppendUpdate(out, "t", 1));
    EXPECT_EQ(out[0].params[0].cls, DbValueClass::kText) << c.name;
    EXPECT_EQ(out[0].params[0].text, "1e3") << c.name;
  }
}

// A value read as NULL goes back as NULL in an update unless an action gave
// the column a value of its own.
TEST(StatementBuilderTest, ReadNullsInUpdates) {
  Row row({Int("ID", "1"), Null("V")}, {0});
  row.builder.SetTarget(kSqlite);
  std::vector<BoundStatement> out;
  // Both texts are empty and newNulls is 0. Equal texts alone would suggest an unchanged value, so
  // the builder also has to look at the null flag.
  ASSERT_TRUE(row.builder.AppendUpdate(out, "t", 1));
  // The new text equals the text read, but the value was NULL: the action's
  // empty text.
  EXPECT_EQ(out[0].text, "update t set \"V\"='' where \"ID\"=1");
  // Only this flag makes the update write NULL. The statement lands in out[1], as out was not
  // cleared.
  row.newNulls[1] = 1;
  ASSERT_TRUE(row.builder.AppendUpdate(out, "t", 1));
  EXPECT_EQ(out[1].text, "update t set \"V\"=NULL where \"ID\"=1");
  // A NULL key value: the literal NULL, bound as NULL.
  Row nullKey({Null("ID", sqltype::kInteger), Text("V", "x")}, {0});
  nullKey.builder.SetTarget(kSqlite);
  out.clear();
  nullKey.builder.AppendDelete(out, "t");
  // A key column keeps "=" even for NULL, unlike the search without a key. That comparison is
  // never true, so the delete matches no row.
  EXPECT_EQ(out[0].text, "delete from t where \"ID\"=NULL");
  ASSERT_EQ(out[0].params.size(), 1u);
  EXPECT_EQ(out[0].params[0].cls, DbValueClass::kNull);
}

TEST(StatementBuilderTest, DateConversionWritesDatesThroughTheSetting) {
  Cell date{"D", sqltype::kDate, "2024-02-29"};
  Cell stamp{"S", sqltype::kTimestamp, "2024-02-29 10:00:00"};
  struct Case {
    const char* name;
    std::string conversion;
    Cell cell;
    // The expected literal also tells the checks below whether a conversion took place.
    const char* literal;
  } cases[] = {
      {"a date", "to_date('%s','YYYY-MM-DD')", date, "to_date('2024-02-29','YYYY-MM-DD')"},
      {"a timestamp", "to_date('%s','YYYY-MM-DD')", stamp,
       "to_date('2024-02-29 10:00:00','YYYY-MM-DD')"},
      {"a bare %s takes a literal of its own", "date(%s)", date, "date('2024-02-29')"},
      {"only the first %s", "f('%s','%s')", date, "f('2024-02-29','%s')"},
      {"no %s: not used", "date(x)", date, "'2024-02-29'"},
      {"not set", "", date, "'2024-02-29'"},
      {"a text column is not converted", "date(%s)", Text("D", "2024-02-29"), "'2024-02-29'"},
      {"a hostile date stays inside the literal", "to_date('%s')",
       Cell{"D", sqltype::kDate, "x') or ('1'='1"}, "to_date('x'') or (''1''=''1')"},
  };
  for (Case& c : cases) {
    Row row({c.cell}, {0});
    row.builder.SetTarget(kPostgres);
    row.builder.SetDateConversion(c.conversion);
    // Inside apostrophes %s takes just the escaped text; a bare %s takes a whole literal with
    // quotes of its own. A setting without %s has no place for the value, so the plain literal is
    // used.
    EXPECT_EQ(row.builder.MakeLiteral(0), c.literal) << c.name;
    // In the where both forms hold the converted text; a plain value is a
    // marker with its parameter.
    std::vector<BoundStatement> out;
    row.builder.AppendDelete(out, "t");
    const std::string name = c.cell.name;
    EXPECT_EQ(out[0].text, "delete from t where \"" + name + "\"=" + c.literal) << c.name;
    // A parenthesis marks a converted literal, which holds for these cases because the unconverted
    // ones are all the bare date. A new case with a plain value containing "(" would be misjudged.
    const bool converted = std::string(c.literal).find('(') != std::string::npos;
    EXPECT_EQ(out[0].sql, "delete from t where \"" + name + "\"=" + (converted ? c.literal : "?"))
        << c.name;
    // A converted date is written into the SQL that runs and needs no parameter, so there its
    // escaping matters as much as in the review text.
    EXPECT_EQ(out[0].params.size(), converted ? 0u : 1u) << c.name;
  }
}

// Values that try to change the statement: in the review text they stay
// literals as the dialect reads them; the SQL that runs holds none of them.
TEST(StatementBuilderTest, HostileValuesStayLiteralsInEveryDialect) {
  struct Case {
    const char* name;
    StatementTarget target;
    Cell cell;
    const char* literal;
  } cases[] = {
      {"apostrophes", kSqlite, Text("V", "x' or '1'='1"), "'x'' or ''1''=''1'"},
      {"a number column holding SQL", kSqlite, Int("V", "1 or 1=1"), "'1 or 1=1'"},
      {"a statement after a number", kPostgres, Int("V", "7; drop table t"), "'7; drop table t'"},
      {"a backslash, standard strings", kPostgres, Text("V", "a\\' b"), "'a\\'' b'"},
      {"a backslash, escape strings", kPostgresEscapes, Text("V", "a\\' b"), "'a\\\\'' b'"},
      {"a backslash on MariaDB", kMariaDb, Text("V", "a\\' b"), "'a\\\\'' b'"},
      {"a comment", kMariaDb, Text("V", "x -- y"), "'x -- y'"},
      {"a plain number stays bare", kMariaDb, Int("V", "-7.5e3"), "-7.5e3"},
  };
  for (Case& c : cases) {
    // Without a key the tested cell itself becomes the where condition, so its literal and its
    // parameter both show up in the delete.
    Row row({c.cell}, {});
    row.builder.SetTarget(c.target);
    // The value a\' b shows the difference: with standard strings only the apostrophe is doubled,
    // giving 'a\'' b', while with escapes the backslash is doubled too, giving 'a\\'' b'.
    EXPECT_EQ(row.builder.MakeLiteral(0), c.literal) << c.name;
    std::vector<BoundStatement> out;
    row.builder.AppendDelete(out, "t");
    const std::string q = c.target.quote;
    EXPECT_EQ(out[0].text, "delete from t where " + q + "V" + q + "=" + c.literal) << c.name;
    EXPECT_EQ(out[0].sql, "delete from t where " + q + "V" + q + "=?") << c.name;
    ASSERT_EQ(out[0].params.size(), 1u);
    // The parameter holds the value unescaped, since a bound value is never parsed as SQL; doubled
    // apostrophes here would end up in the data.
    EXPECT_EQ(out[0].params[0].text, c.cell.value) << c.name;
  }
}

TEST(StatementBuilderTest, RowsThatDoNotMatchTheColumnsMakeNothing) {
  Row row({Int("ID", "1"), Text("V", "x")}, {0});
  row.builder.SetTarget(kSqlite);
  std::vector<BoundStatement> out;
  EXPECT_FALSE(row.builder.AppendUpdate(out, "t", -1));
  // The row has two columns, so 2 is the first index past the end.
  EXPECT_FALSE(row.builder.AppendUpdate(out, "t", 2));
  row.newValues.pop_back();
  // Column 0 still has its new value, yet the update is refused: the vectors must match the
  // columns in length, whichever column is asked for.
  EXPECT_FALSE(row.builder.AppendUpdate(out, "t", 0));
  // The new values are made whole again so that the next refusal can come only from the short
  // nulls.
  row.newValues.push_back("x");
  row.nulls.pop_back();
  EXPECT_FALSE(row.builder.AppendUpdate(out, "t", 0));
  EXPECT_TRUE(out.empty());
  // A literal has no failure result of its own; an index outside the row gives an empty string.
  EXPECT_EQ(row.builder.MakeLiteral(2), "");
  EXPECT_EQ(row.builder.MakeLiteral(-1), "");
}

TEST(StatementBuilderTest, ReplaceSubstring) {
  struct Case {
    const char* text;
    const char* search;
    const char* repl;
    // Nonzero replaces each match, zero only the first.
    int32_t all;
    const char* want;
    // Tells whether a match was replaced, not how many: two replacements in "abcab" still give 1.
    int32_t result;
  } cases[] = {
      {"abcab", "ab", "x", 1, "xcx", 1},
      {"abcab", "ab", "x", 0, "xcab", 1},
      {"abcab", "zz", "x", 1, "abcab", 0},
      {"aaa", "a", "aa", 1, "aaaaaa", 1},
      {"", "a", "x", 1, "", 0},
      {"abc", "abc", "", 0, "", 1},
      {"abc", "", "x", 0, "xabc", 0},  // the replacement in front, not counted
      {"abc", "", "x", 1, "abc", 0},   // every position would match: unchanged
  };
  for (const Case& c : cases) {
    // Starts with other text to show that the output is overwritten even when nothing matches. In
    // the "aaa" case the search goes on behind each inserted "aa", so it ends after three
    // replacements with six letters.
    std::string out = "stale";
    EXPECT_EQ(StatementBuilder::ReplaceSubstring(out, c.text, c.search, c.repl, c.all), c.result)
        << c.text;
    EXPECT_EQ(out, c.want) << c.text << " / " << c.search;
  }
}

}  // namespace
