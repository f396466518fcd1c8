#pragma once
// The numeric codes of a rule's enumerations and their display names. A rule
// keeps its codes as plain 32-bit integers (the project file may hold any
// number), so every lookup here takes an int32_t and answers for codes
// outside the table too.

#include <cstdint>

// Field `colCheck`: the check. The code is the position in the editors'
// check-type list.
enum CheckType : int32_t {
  kCheckCompareValue = 0,   // opCode, value
  kCheckMatchRegex = 1,     // value: the pattern
  kCheckCompareQuery = 2,   // opCode, value: an SQL query
  kCheckIsNull = 3,
  kCheckIsEmpty = 4,
  kCheckInRange = 5,        // from, to
  kCheckContains = 6,       // value
  kCheckUnconditional = 7,
  kCheckInValueList = 8,    // value: the list
  kCheckInQueryResult = 9,  // value: an SQL query
  kCheckKnownData = 10,     // KnownData: a KnownData code
  kCheckInLibrary = 11,     // KnownData: a LibraryList code
};
constexpr int32_t kCheckTypeCount = 12;

// Field `opCode`: the comparison of check types 0 and 2.
enum CompareOp : int32_t {
  kOpEqual = 0,
  kOpGreater = 1,
  kOpLess = 2,
  kOpNotEqual = 3,
  kOpGreaterEqual = 4,
  kOpLessEqual = 5,
  kOpLike = 6,
};
constexpr int32_t kCompareOpCount = 7;

// Field `KnownData` under check type 10: a well-known data form.
enum KnownData : int32_t {
  kKnownUrl = 0,
  kKnownEmail = 1,
  kKnownIpAddress = 2,
  kKnownPhone37 = 3,
  kKnownIntlPhone = 4,
  kKnownZipUsa = 5,
  kKnownZipCanada = 6,
  kKnownEmailCurrent = 7,  // the e-mail address of the HTML standard
  kKnownUrlHttp = 8,       // http or https, any top-level domain
};
constexpr int32_t kKnownDataCount = 9;

// Field `KnownData` under check type 11: one column of the value library.
enum LibraryList : int32_t {
  kLibCountry = 0,
  kLibCountryCode2 = 1,
  kLibCountryCode3 = 2,
  kLibCurrency = 3,
  kLibCurrencyCode3 = 4,
  kLibFirstName = 5,
  kLibMonth = 6,
  kLibMonthCode3 = 7,
  kLibUsState = 8,
  kLibUsStateCode2 = 9,
  kLibCaProvinceCode = 10,  // Canada Post's two-letter province and territory codes
  kLibLanguageCode2 = 11,   // ISO 639-1
};
constexpr int32_t kLibraryListCount = 12;

// Field `Action`: what a cleaning rule does.
enum ActionType : int32_t {
  kActReplaceValue = 0,      // ActParams: the new value
  kActSetNull = 1,
  kActDoNothing = 2,
  kActReplaceFirst = 3,      // ActParams: the replacement text
  kActReplaceAll = 4,        // ActParams: the replacement text
  kActDeleteRow = 5,
  kActCustomSql = 6,         // ActParams: the SQL script
  kActTrimRight = 7,
  kActTrimLeft = 8,
  kActTrimBoth = 9,
  kActWriteLog = 10,         // ActParams: the text to log
};
constexpr int32_t kActionTypeCount = 11;

// Display names, as the editors list them. Each returns "" for a code
// outside its table. The texts are static; never free them.
const char* CheckTypeName(int32_t code);
const char* CompareOpText(int32_t code);      // "=", ">", ..., "like"
const char* KnownDataName(int32_t code);      // "URL", "e-mail", ...
const char* KnownDataPhrase(int32_t code);    // "is URL", ... (descriptions)
const char* LibraryListName(int32_t code);    // "Country", ...
const char* LibraryListTable(int32_t code);   // "Countries", ...
const char* LibraryListColumn(int32_t code);  // "Name", "Code2", ...
const char* ActionTypeName(int32_t code);     // "replace value to", ...

// True when the check type offers the "ignore case" option.
bool CheckTypeOffersCase(int32_t code);

// True when the action takes a parameter (the editor shows ActParams).
bool ActionUsesParams(int32_t code);
