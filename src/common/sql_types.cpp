#include "common/sql_types.h"

#include <string>

namespace sqltype {

namespace {

// The declared-type classes of SQLite columns: the first entry whose part
// occurs in the upper-cased declared type decides. The order follows
// SQLite's own affinity rules (INT before CHAR, so "POINT" is an integer;
// CHAR before the date names, so "CHARDATE" is text), then the real names,
// the date and time names (DATETIME and TIMESTAMP before DATE and TIME) and
// the two names of exact numbers. A name that matches none is text.
struct DeclTypeEntry {
  const char* part;
  int32_t code;
};
constexpr DeclTypeEntry kSqliteDeclTypes[] = {
    {"INT", kInteger},      {"CHAR", kVarchar},        {"CLOB", kVarchar},
    {"TEXT", kVarchar},     {"BLOB", kLongVarBinary},  {"REAL", kDouble},
    {"FLOA", kDouble},      {"DOUB", kDouble},         {"DATETIME", kTimestamp},
    {"TIMESTAMP", kTimestamp}, {"DATE", kDate},        {"TIME", kTime},
    {"NUMERIC", kDecimal},  {"DECIMAL", kDecimal},
};

}  // namespace

int32_t FromSqliteDeclType(const char* decltype_text) {
  std::string t;
  if (decltype_text != nullptr)
    for (const char* p = decltype_text; *p != 0; ++p)
      t += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
  // No declared type: the column keeps each value's own storage class.
  if (t.find_first_not_of(" \t\r\n") == std::string::npos) return kLongVarBinary;
  for (const DeclTypeEntry& e : kSqliteDeclTypes)
    if (t.find(e.part) != std::string::npos) return e.code;
  return kVarchar;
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
