#pragma once
// SQL type codes of result columns, numbered as ODBC 2 numbers them for an
// ANSI application:
//   1 CHAR, 12 VARCHAR, -1 LONGVARCHAR                 text
//   -7 BIT, -6 TINYINT, 5 SMALLINT, 4 INTEGER, -5 BIGINT  integer
//   2 NUMERIC, 3 DECIMAL, 6 FLOAT, 7 REAL, 8 DOUBLE     real
//   9 DATE, 10 TIME, 11 TIMESTAMP                       date and time
//   -2 BINARY, -3 VARBINARY, -4 LONGVARBINARY           binary
// Both session kinds report these codes, so the engine never sees a
// driver's or SQLite's own numbering.

#include <cstdint>

namespace sqltype {

constexpr int32_t kChar = 1, kVarchar = 12, kLongVarchar = -1;
constexpr int32_t kBit = -7, kTinyInt = -6, kSmallInt = 5, kInteger = 4, kBigInt = -5;
constexpr int32_t kNumeric = 2, kDecimal = 3, kFloat = 6, kReal = 7, kDouble = 8;
constexpr int32_t kDate = 9, kTime = 10, kTimestamp = 11;
constexpr int32_t kBinary = -2, kVarBinary = -3, kLongVarBinary = -4;

// The code of a SQLite column from its declared type (null or empty: none),
// looked up in one table (sql_types.cpp), tried in this order on the
// upper-cased text:
//   contains INT -> 4; CHAR, CLOB or TEXT -> 12; BLOB -> -4; REAL, FLOA or
//   DOUB -> 8; DATETIME or TIMESTAMP -> 11, DATE -> 9, TIME -> 10; NUMERIC
//   or DECIMAL -> 3; any other name (STRING, BOOLEAN, JSON, UUID, ...) -> 12.
// No declared type gives -4 as well: such a column (with an empty type name)
// compares each value by the storage class it was read with.
int32_t FromSqliteDeclType(const char* decltype_text);

// The ODBC 2 ANSI code for a code a driver reports under ODBC 3: the wide
// types as their ANSI types (-8 -> 1, -9 -> 12, -10 -> -1), the ODBC 3 date
// and time codes as the ODBC 2 ones (91 -> 9, 92 -> 10, 93 -> 11), GUID (-11)
// and the interval types (101..113) as text (1, 12). Other codes pass
// unchanged.
int32_t FromOdbc(int32_t driver_code);

// Non-zero when a literal for a column of this type is written in quotes:
// every type except the integer and real ones above (unknown codes are
// quoted, which every database converts safely).
int TypeWithQuotas(int32_t code);

// Non-zero for the binary types (-2, -3, -4).
int IsBinary(int32_t code);

}  // namespace sqltype
