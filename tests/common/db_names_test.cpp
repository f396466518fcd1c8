// Identifier quoting and splitting, and the type-code tables.

#include <gtest/gtest.h>

#include "common/db_object.h"
#include "common/sql_identifier.h"
#include "common/sql_types.h"

namespace {

TEST(DbNamesTest, QuoteDoublesTheQuoteCharacter) {
  EXPECT_EQ(QuoteIdentifier("orders", "\""), "\"orders\"");
  EXPECT_EQ(QuoteIdentifier("Order Lines", "\""), "\"Order Lines\"");
  EXPECT_EQ(QuoteIdentifier("a\"b", "\""), "\"a\"\"b\"");
  EXPECT_EQ(QuoteIdentifier("\"", "\""), "\"\"\"\"");
  EXPECT_EQ(QuoteIdentifier("a`b", "`"), "`a``b`");
  EXPECT_EQ(QuoteIdentifier("plain", ""), "plain");
}

TEST(DbNamesTest, SplitQualifiedNames) {
  struct Case {
    const char* text;
    const char* owner;
    const char* name;
    bool has_owner;
  } cases[] = {
      {"orders", "", "orders", false},
      {"  orders  ", "", "orders", false},
      {"sales.orders", "sales", "orders", true},
      {"sales . orders", "sales", "orders", true},
      {"\"My Schema\".\"Order Lines\"", "My Schema", "Order Lines", true},
      {"\"a.b\"", "", "a.b", false},
      {"\"x\"\"y\".\"p\"\"q\"", "x\"y", "p\"q", true},
      {"[dbo].[Order Details]", "dbo", "Order Details", true},
      {"`db`.`t``1`", "db", "t`1", true},
      {"Order Lines", "", "Order Lines", false},
      // Cannot be split safely: the whole text stays the name.
      {"cat.sch.tab", "", "cat.sch.tab", false},
      {"\"unclosed.x", "", "\"unclosed.x", false},
      {".x", "", ".x", false},
      {"", "", "", false},
  };
  for (const Case& c : cases) {
    std::string owner = "junk", name = "junk";
    EXPECT_EQ(SplitQualifiedName(c.text, owner, name, true), c.has_owner) << c.text;
    EXPECT_EQ(owner, c.owner) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
  std::string owner, name;
  SplitQualifiedName("\"s\".\"t\"", owner, name, false);
  EXPECT_EQ(owner, "\"s\"");
  EXPECT_EQ(name, "\"t\"");
}

TEST(DbNamesTest, DbObjQuotesWithItsQuoteCharacter) {
  const DBobj plain(nullptr, "", "Order \"Lines\"");
  EXPECT_EQ(plain.Name(), "Order \"Lines\"");
  EXPECT_EQ(plain.NameQ(0), "\"Order \"\"Lines\"\"\"");
  EXPECT_EQ(plain.NameFullQ(0, 0), "\"Order \"\"Lines\"\"\"");
  const DBobj owned(nullptr, "my schema", "t");
  EXPECT_EQ(owned.NameFullQ(0, 0), "\"my schema\".\"t\"");
}

TEST(DbNamesTest, SqliteDeclaredTypeCodes) {
  struct Case {
    const char* decl;
    int32_t code;
  } cases[] = {
      {"INTEGER", 4},       {"int", 4},           {"BIGINT", 4},        {"TINYINT", 4},
      {"POINT", 4},  // "INT" inside, as SQLite's affinity rules say
      {"VARCHAR(20)", 12},  {"CHARACTER(3)", 12}, {"NCHAR", 12},        {"TEXT", 12},
      {"CLOB", 12},         {"BLOB", -4},         {"", -4},             {nullptr, -4},
      {"REAL", 8},          {"FLOAT", 8},         {"DOUBLE PRECISION", 8},
      {"DATE", 9},          {"DATETIME", 11},     {"TIMESTAMP", 11},    {"TIME", 10},
      {"NUMERIC", 3},       {"DECIMAL(10,2)", 3}, {"numeric(8)", 3},
      // Every other name is text, whatever SQLite's affinity makes of it.
      {"STRING", 12},       {"BOOLEAN", 12},      {"JSON", 12},         {"UUID", 12},
      {"money", 12},        {"bool", 12},         {"  ", -4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sqltype::FromSqliteDeclType(c.decl), c.code) << (c.decl ? c.decl : "(null)");
}

TEST(DbNamesTest, OdbcCodesAsAnAnsiOdbc2ApplicationSeesThem) {
  struct Case {
    int32_t in, out;
  } cases[] = {{-8, 1},  {-9, 12}, {-10, -1}, {91, 9}, {92, 10}, {93, 11}, {-11, 1}, {101, 12},
               {113, 12}, {1, 1},  {12, 12},  {-1, -1}, {4, 4},   {-5, -5}, {8, 8},   {-4, -4}};
  for (const Case& c : cases) EXPECT_EQ(sqltype::FromOdbc(c.in), c.out) << c.in;
}

TEST(DbNamesTest, QuotesAndBinaryByType) {
  for (int32_t numeric : {-7, -6, 5, 4, -5, 2, 3, 6, 7, 8}) EXPECT_EQ(sqltype::TypeWithQuotas(numeric), 0) << numeric;
  for (int32_t quoted : {1, 12, -1, 9, 10, 11, -2, -3, -4, 999}) EXPECT_NE(sqltype::TypeWithQuotas(quoted), 0) << quoted;
  for (int32_t binary : {-2, -3, -4}) EXPECT_NE(sqltype::IsBinary(binary), 0);
  for (int32_t other : {1, 12, -1, 4, 9}) EXPECT_EQ(sqltype::IsBinary(other), 0);
  FLD_DESC f;
  f.sqlType = -4;
  EXPECT_NE(f.isBinaryBLOB(), 0);
  EXPECT_NE(f.TypeWithQuotas(), 0);
  f.sqlType = 4;
  EXPECT_EQ(f.isBinaryBLOB(), 0);
  EXPECT_EQ(f.TypeWithQuotas(), 0);
}

}  // namespace
