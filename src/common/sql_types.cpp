#include "common/sql_types.h"

#include <string>

namespace sqltype {

int32_t FromSqliteDeclType(const char* decltype_text) {
  std::string t;
  if (decltype_text != nullptr)
    for (const char* p = decltype_text; *p != 0; ++p)
      t += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
  auto has = [&t](const char* s) { return t.find(s) != std::string::npos; };
  if (has("INT")) return kInteger;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return kVarchar;
  if (has("BLOB") || t.find_first_not_of(" \t\r\n") == std::string::npos) return kLongVarBinary;
  if (has("REAL") || has("FLOA") || has("DOUB")) return kDouble;
  if (has("DATETIME") || has("TIMESTAMP")) return kTimestamp;
  if (has("DATE")) return kDate;
  if (has("TIME")) return kTime;
  return kDecimal;
}

int32_t FromOdbc(int32_t code) {
  switch (code) {
    case -8:  // SQL_WCHAR
      return kChar;
    case -9:  // SQL_WVARCHAR
      return kVarchar;
    case -10:  // SQL_WLONGVARCHAR
      return kLongVarchar;
    case 91:  // SQL_TYPE_DATE
      return kDate;
    case 92:  // SQL_TYPE_TIME
      return kTime;
    case 93:  // SQL_TYPE_TIMESTAMP
      return kTimestamp;
    case -11:  // SQL_GUID: 36 characters
      return kChar;
    default:
      break;
  }
  if (code >= 101 && code <= 113) return kVarchar;  // SQL_INTERVAL_*
  return code;
}

int TypeWithQuotas(int32_t code) {
  switch (code) {
    case kBit:
    case kTinyInt:
    case kSmallInt:
    case kInteger:
    case kBigInt:
    case kNumeric:
    case kDecimal:
    case kFloat:
    case kReal:
    case kDouble:
      return 0;
    default:
      return 1;
  }
}

int IsBinary(int32_t code) { return code == kBinary || code == kVarBinary || code == kLongVarBinary ? 1 : 0; }

}  // namespace sqltype
