// The driver's type table, written out (see the header).

#include "common/pg_types.h"

#include "common/sql_types.h"

namespace {

// psqlODBC's defaults for sizes it cannot take from the type modifier.
constexpr int64_t kMaxVarcharSize = 255;
// Used both as the fallback size and as the bound above which a varchar is reported as a long
// type.
constexpr int64_t kMaxLongVarcharSize = 8190;

}  // namespace

// The OID picks the case, and the modifier then refines size and decimals where the type has one.
// Only sqltype is opened here, so a bare kVarchar is the ODBC code, while the server's OID needs
// its pgoid:: prefix; the two share several names.
PgTypeDesc DescribePgType(uint32_t type, int typmod, bool table_column) {
  using namespace sqltype;
  // Fractional digits of time and timestamp: the modifier, 6 without one.
  const int fraction = typmod >= 0 ? typmod : 6;
  switch (type) {
    case pgoid::kBool:
      return {kVarchar, 5, 0};
    case pgoid::kBytea:
      // The driver reports SQL_NO_TOTAL for the table column, 0 for a result.
      return {kLongVarBinary, table_column ? -4 : 0, 0};
    case pgoid::kChar:
      return {kChar, 1, 0};
    case pgoid::kName:
      return {kVarchar, 63, 0};
    case pgoid::kInt8:
      return {kBigInt, 19, 0};
    case pgoid::kInt2:
      return {kSmallInt, 5, 0};
    case pgoid::kInt4:
    case pgoid::kOid:
    case pgoid::kXid:
    case pgoid::kCid:
      return {kInteger, 10, 0};
    case pgoid::kText:
      return {kLongVarchar, kMaxLongVarcharSize, 0};
    case pgoid::kXml:
      return {kLongVarchar, kMaxVarcharSize, 0};
    case pgoid::kFloat4:
      return {kReal, 9, 0};
    case pgoid::kFloat8:
      return {kFloat, 17, 0};
    case pgoid::kMoney:
      return {kFloat, 10, 0};
    case pgoid::kBpchar:
      // The modifier counts 4 more than the length: char(10) arrives as 14 and gives 10. With -1,
      // no length is known and 255 stands in.
      return {kChar, typmod > 4 ? typmod - 4 : kMaxVarcharSize, 0};
    case pgoid::kVarchar: {
      // Longer than the driver's VARCHAR limit: LONGVARCHAR.
      const int64_t size = typmod > 4 ? typmod - 4 : kMaxVarcharSize;
      // varchar(255) has modifier 259 and stays VARCHAR; varchar(256) has 260 and becomes
      // LONGVARCHAR of size 256.
      return {size > kMaxVarcharSize ? kLongVarchar : kVarchar, size, 0};
    }
    case pgoid::kDate:
      return {kDate, 10, 0};
    case pgoid::kTime:
      return {kTime, 8, fraction};
    case pgoid::kTimestamp:
    case pgoid::kTimestamptz:
      // Date and time to the second take 19 characters; a fraction adds its point and digits. So 6
      // digits give 26, 3 give 23, and 0 gives 19 with no point.
      return {kTimestamp, 19 + (fraction > 0 ? fraction + 1 : 0), fraction};
    case pgoid::kNumeric: {
      if (typmod >= 4) {
        // numeric(10,2) arrives as 655366; less 4 that is 655362, whose high half is 10 and low
        // half 2.
        const int v = typmod - 4;
        return {kNumeric, (v >> 16) & 0xffff, v & 0xffff};
      }
      return {kNumeric, 28, 6};
    }
    case pgoid::kUuid:
      return {kChar, 37, 0};
    case pgoid::kInterval:
      return {kVarchar, 32, 0};
    case pgoid::kInet:
    case pgoid::kCidr:
      return {kVarchar, 50, 0};
    case pgoid::kBit:
    case pgoid::kVarbit:
      // A bit length carries no extra 4, so a table column of bit(8) gives 8 directly.
      return {kVarchar, table_column && typmod > 0 ? typmod : kMaxVarcharSize, 0};
    default:
      // kTimetz also ends here, having no case of its own.
      return {kVarchar, kMaxVarcharSize, 0};
  }
}

// Here pgoid is opened instead, so the bare names are OIDs. kBit and kVarbit have no case and read
// as "unknown", although DescribePgType gives them a size.
const char* PgResultTypeName(uint32_t type) {
  using namespace pgoid;
  switch (type) {
    case kBool: return "bool";
    case kBytea: return "bytea";
    case kChar: return "char";
    case kName: return "name";
    case kInt8: return "int8";
    case kInt2: return "int2";
    case kInt4: return "int4";
    case kOid: return "oid";
    case kXid: return "xid";
    case kCid: return "cid";
    case kText: return "text";
    case kXml: return "xml";
    case kFloat4: return "float4";
    case kFloat8: return "float8";
    case kMoney: return "money";
    case kBpchar: return "char";
    case kVarchar: return "varchar";
    case kDate: return "date";
    case kTime: return "time";
    case kTimestamp: return "timestamp without time zone";
    case kTimestamptz: return "timestamptz";
    case kNumeric: return "numeric";
    case kUuid: return "uuid";
    case kInterval: return "";
    case kInet: return "inet";
    case kCidr: return "cidr";
    default: return "unknown";
  }
}
