// PostgreSQL types as the ODBC driver describes them: code, size, decimals
// and result type name for each type and modifier the native session meets,
// arrays and unknown OIDs included. (The server test db_pgsql_pg_test.cpp
// checks the same against the driver itself on a table of every type.)

#include "common/pg_types.h"

#include <gtest/gtest.h>

#include <string>

#include "common/sql_types.h"

namespace {

// A type modifier for varchar(n) and char(n).
constexpr int Length(int n) { return n + 4; }
// A type modifier for numeric(p, s).
constexpr int Precision(int p, int s) { return ((p << 16) | s) + 4; }

// Each row is checked through two functions: DescribePgType gives code, size and decimals from all
// three inputs, while PgResultTypeName sees the OID alone. So varchar(256) changes its code to
// LONGVARCHAR but keeps the name "varchar".
TEST(PgTypesTest, TypesAreDescribedAsTheOdbcDriverDescribesThem) {
  using namespace sqltype;
  struct Case {
    const char* what;
    uint32_t oid;
    // -1 stands for no modifier. Length and numeric modifiers carry an offset of 4: Length(20) is
    // 24, and Precision(10, 2) is 10 * 65536 + 2 + 4 = 655366. Time, timestamp and bit modifiers
    // are the plain number, so 3 means three digits or three bits.
    int typmod;
    // Changes the answer for a few types only: bytea has size 0 in a result but -4 as a table
    // column, and bit(3) is 255 wide in a result but 3 as a table column.
    bool table_column;
    // A timestamp's size is its printed width: 19 characters up to the seconds, plus a point and
    // the decimals if there are any, so 23 for three digits and 26 for six. A time stays at 8
    // whatever its decimals. Types that are not recognised fall back to VARCHAR 255, and there a
    // modifier is ignored, as the largest OID with modifier 12 shows.
    PgTypeDesc want;
    // The name and the description can disagree: interval has a size of its own but an empty name,
    // and a bit column gets its length from the modifier while its name remains "unknown".
    const char* name;  // as a result column
  } cases[] = {
      {"bool", 16, -1, false, {kVarchar, 5, 0}, "bool"},
      {"bytea result", 17, -1, false, {kLongVarBinary, 0, 0}, "bytea"},
      {"bytea table column (no total)", 17, -1, true, {kLongVarBinary, -4, 0}, "bytea"},
      {"\"char\"", 18, -1, false, {kChar, 1, 0}, "char"},
      {"name", 19, -1, false, {kVarchar, 63, 0}, "name"},
      {"int8", 20, -1, false, {kBigInt, 19, 0}, "int8"},
      {"int2", 21, -1, false, {kSmallInt, 5, 0}, "int2"},
      {"int4", 23, -1, false, {kInteger, 10, 0}, "int4"},
      {"oid", 26, -1, false, {kInteger, 10, 0}, "oid"},
      {"xid", 28, -1, false, {kInteger, 10, 0}, "xid"},
      {"cid", 29, -1, false, {kInteger, 10, 0}, "cid"},
      {"text", 25, -1, false, {kLongVarchar, 8190, 0}, "text"},
      {"xml", 142, -1, false, {kLongVarchar, 255, 0}, "xml"},
      {"float4", 700, -1, false, {kReal, 9, 0}, "float4"},
      {"float8", 701, -1, false, {kFloat, 17, 0}, "float8"},
      {"money", 790, -1, false, {kFloat, 10, 0}, "money"},
      {"char(3)", 1042, Length(3), false, {kChar, 3, 0}, "char"},
      {"char without a length", 1042, -1, false, {kChar, 255, 0}, "char"},
      {"varchar(20)", 1043, Length(20), false, {kVarchar, 20, 0}, "varchar"},
      {"varchar(255) is the longest VARCHAR", 1043, Length(255), false, {kVarchar, 255, 0}, "varchar"},
      {"varchar(256) is LONGVARCHAR", 1043, Length(256), false, {kLongVarchar, 256, 0}, "varchar"},
      {"varchar(100000)", 1043, Length(100000), true, {kLongVarchar, 100000, 0}, "varchar"},
      {"varchar without a length", 1043, -1, false, {kVarchar, 255, 0}, "varchar"},
      {"date", 1082, -1, false, {kDate, 10, 0}, "date"},
      {"time", 1083, -1, false, {kTime, 8, 6}, "time"},
      {"time(3)", 1083, 3, false, {kTime, 8, 3}, "time"},
      {"timestamp", 1114, -1, false, {kTimestamp, 26, 6}, "timestamp without time zone"},
      {"timestamp(0)", 1114, 0, false, {kTimestamp, 19, 0}, "timestamp without time zone"},
      {"timestamp(3)", 1114, 3, false, {kTimestamp, 23, 3}, "timestamp without time zone"},
      {"timestamptz", 1184, -1, false, {kTimestamp, 26, 6}, "timestamptz"},
      {"interval", 1186, -1, false, {kVarchar, 32, 0}, ""},
      {"numeric(10,2)", 1700, Precision(10, 2), false, {kNumeric, 10, 2}, "numeric"},
      {"numeric(5)", 1700, Precision(5, 0), false, {kNumeric, 5, 0}, "numeric"},
      {"numeric without precision", 1700, -1, false, {kNumeric, 28, 6}, "numeric"},
      {"uuid", 2950, -1, false, {kChar, 37, 0}, "uuid"},
      {"inet", 869, -1, false, {kVarchar, 50, 0}, "inet"},
      {"cidr", 650, -1, false, {kVarchar, 50, 0}, "cidr"},
      {"bit(3) result", 1560, 3, false, {kVarchar, 255, 0}, "unknown"},
      {"bit(3) table column", 1560, 3, true, {kVarchar, 3, 0}, "unknown"},
      {"varbit without a length", 1562, -1, true, {kVarchar, 255, 0}, "unknown"},
      {"timetz (not known by number)", 1266, -1, false, {kVarchar, 255, 0}, "unknown"},
      {"json", 114, -1, false, {kVarchar, 255, 0}, "unknown"},
      {"jsonb", 3802, -1, false, {kVarchar, 255, 0}, "unknown"},
      {"int4[]", 1007, -1, false, {kVarchar, 255, 0}, "unknown"},
      {"text[]", 1009, -1, true, {kVarchar, 255, 0}, "unknown"},
      {"point", 600, -1, false, {kVarchar, 255, 0}, "unknown"},
      {"an OID of the user's own (enum)", 16500, -1, false, {kVarchar, 255, 0}, "unknown"},
      {"OID 0", 0, -1, false, {kVarchar, 255, 0}, "unknown"},
      {"the largest OID", 4294967295u, 12, true, {kVarchar, 255, 0}, "unknown"},
  };
  // The checks do not stop at the first mismatch, so one run lists all the types that differ, each
  // with its label.
  for (const Case& c : cases) {
    const PgTypeDesc got = DescribePgType(c.oid, c.typmod, c.table_column);
    EXPECT_EQ(got.sql_type, c.want.sql_type) << c.what;
    EXPECT_EQ(got.size, c.want.size) << c.what;
    EXPECT_EQ(got.decimals, c.want.decimals) << c.what;
    // Made into a std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(std::string(PgResultTypeName(c.oid)), c.name) << c.what;
  }
}

}  // namespace
