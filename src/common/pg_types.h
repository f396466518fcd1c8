#pragma once
// PostgreSQL column types as the ODBC driver (psqlODBC, default options)
// describes them to an ANSI application, so that the native session
// (common/db_pgsql.cpp) reports every column as the ODBC session does: its
// SQL type code (common/sql_types.h numbering), size and decimals, and the
// type name of a result column.
//
// A type is known by its OID (pg_type.oid) and its type modifier (typmod:
// -1 for none; for char and varchar the length + 4; for numeric
// ((precision << 16) | scale) + 4; for time and timestamp the fractional
// digits; for bit the length). Types the driver does not know by number
// (arrays, json, enums, geometric types, OIDs of the user's own types) are
// VARCHAR(255) with the type name "unknown". A domain is described by its
// base type; the caller looks that up.
//
// Pure functions of their arguments; safe from any thread.

#include <cstdint>

// OIDs of the built-in types that are described or read specially.
namespace pgoid {
enum : uint32_t {
  kBool = 16,
  kBytea = 17,
  kChar = 18,
  kName = 19,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kOid = 26,
  kXid = 28,
  kCid = 29,
  kXml = 142,
  kCidr = 650,
  kFloat4 = 700,
  kFloat8 = 701,
  kMoney = 790,
  kInet = 869,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestamptz = 1184,
  kInterval = 1186,
  kTimetz = 1266,
  kBit = 1560,
  kVarbit = 1562,
  kNumeric = 1700,
  kUuid = 2950,
};
}  // namespace pgoid

// A column's ODBC 2 type code, size and decimals.
struct PgTypeDesc {
  int32_t sql_type;
  int64_t size;
  int32_t decimals;
};

// The description of type `type` with modifier `typmod`, as a result column
// (SQLDescribeCol, `table_column` false) or as a table column (SQLColumns,
// `table_column` true); the two differ only for bytea and bit.
PgTypeDesc DescribePgType(uint32_t type, int typmod, bool table_column);

// The type name of a result column (SQL_DESC_TYPE_NAME): a static string,
// "unknown" for types the driver does not know by number.
const char* PgResultTypeName(uint32_t type);
