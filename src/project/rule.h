#pragma once
// Rule: one rule of either kind, a plain value type. A verification rule
// (isVeldra 0) states what the data of one column should be; a cleaning rule
// (isVeldra 1) is IF condition THEN action on one column. The fields carry
// the names of their project-file keys; the codes are those of
// project/enums.h, kept as plain integers so that a file holding an unknown
// code loads, prints and saves it unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "project/connection.h"
#include "project/enums.h"

class CSysReg;

struct Rule {
  int32_t enabled = 1;     // takes part in runs ("Yes"/"No" in the Active column)
  int32_t isVeldra = 0;    // 0 verification, 1 cleaning
  int32_t not_ = 0;        // the condition is negated (key "not")
  int32_t IgnoreCase = 0;  // text comparisons ignore letter case
  int32_t CustomConn = 0;  // the rule runs on CustomConnInfo
  int32_t terminate = 0;   // cleaning: "Terminate rule"
  std::string name;        // carried through load, copy and save; no editor sets it
  std::string note;
  std::string table;
  std::string column;
  std::string where;       // optional SQL row filter
  std::string value;       // operand of the check
  std::string from;        // "Is in range" bounds
  std::string to;
  std::string ActParams;   // parameter of the cleaning action
  std::vector<std::string> Key;  // unique key columns (stored as nKeys, Key0..)
  CONN_INFO CustomConnInfo;      // meaningful only while CustomConn is 1
  int32_t level = 2;             // 2 = field
  // The check type of a new rule. The editors show no check selected for a
  // code outside the list; a new rule starts on the first entry.
  int32_t colCheck = kCheckCompareValue;
  int32_t KnownData = 0;   // a KnownData code (check 10) or LibraryList code (check 11)
  int32_t opCode = 0;      // CompareOp of checks 0 and 2
  int32_t Action = 0;      // ActionType

  // 1 when this (edited) rule differs from `other` in anything but enabled,
  // isVeldra and name; else 0.
  int32_t Differs(const Rule& other) const;

  // "Field" when level is 2, else "".
  std::string LevelText() const;

  // The phrase for KnownData as a well-known data code ("is URL" ...); ""
  // for a code outside 0..6.
  std::string KnownDataText() const;

  // The one-line readable description: the condition, IF condition THEN
  // action for a cleaning rule, and " [on where ]" when a filter is set.
  std::string Describe() const;

  // Writes the rule into the store's current section (chosen by the caller).
  // `number` is the rule's 1-based position in the project file; it names the
  // rule's own connection ("CustomConn<number>").
  void Save(CSysReg& store, int number) const;

  // Replaces the rule by the one in the store's current section; missing
  // keys give the defaults of a stored rule: enabled 1, every other integer
  // 0 (level too), every string empty, no keys. Nothing is validated: codes
  // outside their tables load unchanged. A damaged "nKeys" is bounded by
  // EntriesToRead (project/numbered.h).
  void Load(const CSysReg& store, int number);
};
