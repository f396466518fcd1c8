/*
 * Turns the integer codes of a rule into fixed texts and answers two yes/no questions about them.
 * Each text function hands its own table to Pick, which does the range check for all of them, so
 * any 32-bit number from a project file is acceptable input. The position in a table is the code,
 * so the order of entries must match the enumerations in the header.
 */
#include "project/enums.h"

namespace {

// N is deduced from the array, so the bound always fits the table passed in: for the 7 comparison
// texts, code 6 gives "like", while 7 and -1 give "".
template <int32_t N>
const char* Pick(const char* const (&table)[N], int32_t code) {
  return code >= 0 && code < N ? table[code] : "";
}

// Sized by the count constant: a surplus text fails to compile, but a forgotten one leaves a null
// pointer at the end, which Pick would return instead of "".
const char* const kCheckTypeNames[kCheckTypeCount] = {
    "Compare with value", "Match regular expression", "Compare with query result",
    "Is NULL",            "Is empty",                 "Is in range",
    "Contains substring", "Unconditional",            "In value list",
    "In query result set", "Is well known data",      "In value library",
};

const char* const kCompareOpTexts[kCompareOpCount] = {"=", ">", "<", "!=", ">=", "<=", "like"};

const char* const kKnownDataNames[kKnownDataCount] = {
    "URL", "e-mail", "IP address", "Phone 3+7", "International Phone", "ZIP code (USA)",
    "ZIP code (Canada)", "e-mail address (current form)", "URL (http or https)",
};

const char* const kKnownDataPhrases[kKnownDataCount] = {
    "is URL",
    "is e-mail address",
    "is IP address",
    "is phone (NNN) NNN-NNNN",
    "is international phone +N (NNN) NNN-NNNN",
    "is ZIP code (USA)",
    "is ZIP code (Canada)",
    "is e-mail address (current form)",
    "is URL (http or https)",
};

// This table and the next two are read with the same code and must change together: code 7 is
// "Month Code 3", found in table Months, column ShortName.
const char* const kLibraryNames[kLibraryListCount] = {
    "Country", "Country Code 2", "Country Code 3", "Currency", "Currency Code 3",
    "First Name", "Month", "Month Code 3", "US State", "US State Code 2",
    "Canadian Province Code", "Language Code 2",
};

// The country names are every accepted name of a country (CountryNames), the
// currencies every ISO 4217 currency (Currencies), not only those a country
// table row names.
const char* const kLibraryTables[kLibraryListCount] = {
    "CountryNames", "Countries", "Countries", "Currencies", "Currencies",
    "FirstNames", "Months", "Months", "US_States", "US_States",
    "CA_Provinces", "Languages",
};

const char* const kLibraryColumns[kLibraryListCount] = {
    "Name", "Code2", "Code3", "Name", "Code", "Name", "Name", "ShortName", "Name", "Code",
    "Code", "Code2",
};

const char* const kActionNames[kActionTypeCount] = {
    "replace value to",
    "set NULL",
    "do nothing",
    "replace substring, first match",
    "replace substring, all matches",
    "delete data row",
    "custom SQL statement",
    "trim right spaces",
    "trim left spaces",
    "trim both spaces",
    "write to log",
};

}  // namespace

const char* CheckTypeName(int32_t code) { return Pick(kCheckTypeNames, code); }
const char* CompareOpText(int32_t code) { return Pick(kCompareOpTexts, code); }
const char* KnownDataName(int32_t code) { return Pick(kKnownDataNames, code); }
const char* KnownDataPhrase(int32_t code) { return Pick(kKnownDataPhrases, code); }
const char* LibraryListName(int32_t code) { return Pick(kLibraryNames, code); }
const char* LibraryListTable(int32_t code) { return Pick(kLibraryTables, code); }
const char* LibraryListColumn(int32_t code) { return Pick(kLibraryColumns, code); }
const char* ActionTypeName(int32_t code) { return Pick(kActionNames, code); }

// Unknown codes fall to the default and answer false, as do the regular expression, NULL, empty
// and known-data checks.
bool CheckTypeOffersCase(int32_t code) {
  switch (code) {
    case kCheckCompareValue:
    case kCheckCompareQuery:
    case kCheckInRange:
    case kCheckContains:
    case kCheckUnconditional:
    case kCheckInValueList:
    case kCheckInQueryResult:
    case kCheckInLibrary:
      return true;
    default:
      return false;
  }
}

// The range test keeps unknown codes such as 11 or -1 from passing as actions with a parameter.
bool ActionUsesParams(int32_t code) {
  return code >= 0 && code < kActionTypeCount && code != kActSetNull && code != kActDoNothing;
}
