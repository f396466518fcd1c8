// The readable one-line description of a rule. The texts are fixed phrases
// with the rule's values inserted as they are (no quoting or escaping: a
// quote inside a value shows as typed). Values are appended, never used as
// a format, so any byte in them is harmless.
#include <string>

#include "project/enums.h"
#include "project/rule.h"

namespace {

// Shown for a comparison code the operator list does not hold.
std::string OpText(int32_t code) {
  const char* text = CompareOpText(code);
  if (*text != '\0') return text;
  return "[unknown operation " + std::to_string(code) + "]";
}

// Shown for a value library code the list table does not hold.
std::string LibraryText(int32_t code) {
  const char* text = LibraryListName(code);
  if (*text != '\0') return text;
  return "[unknown list " + std::to_string(code) + "]";
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::string Rule::KnownDataText() const { return KnownDataPhrase(KnownData); }

std::string Rule::Describe() const {
  std::string cond;
  if (level == 2) {
    const std::string tc = table + "." + column;
    bool case_suffix = false;
    switch (colCheck) {
      case kCheckCompareValue:
      case kCheckCompareQuery:
        cond = tc + " " + OpText(opCode) + " " + Quoted(value);
        case_suffix = true;
        break;
      case kCheckMatchRegex: cond = tc + " match " + Quoted(value); break;
      case kCheckIsNull: cond = tc + " is NULL"; break;
      case kCheckIsEmpty: cond = tc + " is empty"; break;
      case kCheckInRange: cond = tc + " between " + from + " and " + to; break;
      case kCheckContains:
        cond = tc + " contains substring " + Quoted(value);
        case_suffix = true;
        break;
      case kCheckUnconditional: cond = "[always for " + tc + "]"; break;
      case kCheckInValueList: cond = tc + " value in list " + Quoted(value); break;
      case kCheckInQueryResult: cond = tc + " value in result set of " + Quoted(value); break;
      case kCheckKnownData: cond = tc + " value " + KnownDataText(); break;
      case kCheckInLibrary: cond = tc + " in value library " + Quoted(LibraryText(KnownData)); break;
      default: break;
    }
    if (case_suffix && IgnoreCase != 0) cond += ", ignore case sensitivity";
    if (not_ != 0) cond = "not (" + cond + ")";
  }

  std::string text;
  if (isVeldra != 0) {
    std::string act;
    switch (Action) {
      case kActReplaceValue: act = "replace to " + Quoted(ActParams); break;
      case kActSetNull: act = "set to NULL"; break;
      case kActDoNothing: act = "do nothing"; break;
      case kActReplaceFirst: act = "replace first substring to " + Quoted(ActParams); break;
      case kActReplaceAll: act = "replace all substrings to " + Quoted(ActParams); break;
      case kActDeleteRow: act = "delete the row"; break;
      case kActCustomSql: act = "run SQL script"; break;
      case kActTrimRight: act = "trim right spaces"; break;
      case kActTrimLeft: act = "trim left spaces"; break;
      case kActTrimBoth: act = "trim left and right spaces"; break;
      case kActWriteLog: act = "write to log " + ActParams; break;
      default: break;
    }
    text = "IF " + cond + " THEN " + act;
  } else {
    text = std::move(cond);
  }
  if (!where.empty()) text += " [on " + where + " ]";
  return text;
}
