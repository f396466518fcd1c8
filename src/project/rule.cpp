/*
 * Compares two rules and moves a rule to and from its section of the project file. Saving and
 * loading agree on the key names, and key columns and the rule's own connection go under numbered
 * names. Loading resets the rule first, so nothing of the old one survives.
 */
#include "project/rule.h"

#include "common/sysreg.h"
#include "project/numbered.h"

// The connection is compared even while CustomConn is 0, so a change to an unused one still
// counts.
int32_t Rule::Differs(const Rule& o) const {
  // enabled, isVeldra and name are not part of what an edit changes.
  const bool same = Key == o.Key && not_ == o.not_ && terminate == o.terminate &&
                    table == o.table && column == o.column && note == o.note &&
                    value == o.value && where == o.where && ActParams == o.ActParams &&
                    level == o.level && colCheck == o.colCheck && opCode == o.opCode &&
                    IgnoreCase == o.IgnoreCase && KnownData == o.KnownData && from == o.from &&
                    to == o.to && !(CustomConnInfo != o.CustomConnInfo) &&
                    CustomConn == o.CustomConn && Action == o.Action;
  return same ? 0 : 1;
}

std::string Rule::LevelText() const { return level == 2 ? "Field" : ""; }

void Rule::Save(CSysReg& store, int number) const {
  store.Save("enabled", enabled);
  store.Save("isVeldra", isVeldra);
  store.Save("name", name);
  store.Save("note", note);
  store.Save("table", table);
  store.Save("column", column);
  store.Save("where", where);
  store.Save("value", value);
  store.Save("from", from);
  store.Save("to", to);
  store.Save("level", level);
  store.Save("CustomConn", CustomConn);
  store.Save("not", not_);
  store.Save("IgnoreCase", IgnoreCase);
  store.Save("colCheck", colCheck);
  store.Save("opCode", opCode);
  store.Save("ActParams", ActParams);
  store.Save("Action", Action);
  store.Save("terminate", terminate);
  store.Save("KnownData", KnownData);
  // With the flag off the connection is not stored. Load must get the same number as Save: rule 3
  // looks for "CustomConn3".
  if (CustomConn != 0) CustomConnInfo.Save(store, "CustomConn" + std::to_string(number));
  store.Save("nKeys", static_cast<int32_t>(Key.size()));
  for (size_t i = 0; i < Key.size(); ++i) store.SaveByNo("Key", static_cast<int>(i), Key[i]);
}

void Rule::Load(const CSysReg& store, int number) {
  *this = Rule();
  store.Read("enabled", enabled, 1);
  store.Read("isVeldra", isVeldra, 0);
  store.Read("name", name, "");
  store.Read("note", note, "");
  store.Read("table", table, "");
  store.Read("column", column, "");
  store.Read("where", where, "");
  store.Read("value", value, "");
  store.Read("from", from, "");
  store.Read("to", to, "");
  store.Read("level", level, 0);
  store.Read("CustomConn", CustomConn, 0);
  store.Read("not", not_, 0);
  store.Read("IgnoreCase", IgnoreCase, 0);
  store.Read("colCheck", colCheck, 0);
  store.Read("opCode", opCode, 0);
  store.Read("ActParams", ActParams, "");
  store.Read("Action", Action, 0);
  store.Read("terminate", terminate, 0);
  store.Read("KnownData", KnownData, 0);

  int32_t count = 0;
  store.Read("nKeys", count, 0);
  // The stored keys are looked at only for a count too large to trust.
  const int32_t highest =
      count > kTrustedCount ? HighestNumberBelow(store.EntryKeys(), "Key", count) : -1;
  // Up to kTrustedCount the stored keys are not scanned, and -1 is passed as the highest number.
  const int32_t n = EntriesToRead(count, highest);
  Key.clear();
  // The cast relies on n not being negative.
  Key.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    std::string k;
    // A missing entry still takes its place as "": with nKeys 3 and no Key1, Key2 stays at index
    // 2.
    store.ReadByNo("Key", i, k, "");
    Key.push_back(std::move(k));
  }

  // Read after CustomConn, which decides whether there is a connection to load.
  if (CustomConn != 0) CustomConnInfo.Load(store, "CustomConn" + std::to_string(number));
}
