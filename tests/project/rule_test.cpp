/*
 * Exercises a rule through its whole life: its defaults, its comparison with an edited copy, its
 * storage in an ini file and its place in a collection split by kind. The storage tests write a
 * section through CSysReg, or by hand, then load it through a newly opened store, so that the
 * values come from the file. Section must be called before Save, Load or Has, as it selects where
 * they work. The last test pins the display names and flags that belong to the numeric codes.
 */
#include "project/rule.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/sysreg.h"
#include "project/enums.h"
#include "project/rule_collection.h"
#include "support/temp_dir.h"

namespace {

// A rule with every field set to something other than its default.
Rule Full() {
  // Level 2 is also what a new rule has, but a missing "level" key loads as 0, so a lost key would
  // still show after a round trip.
  Rule r;
  r.enabled = 0;
  r.isVeldra = 1;
  r.not_ = 1;
  r.IgnoreCase = 1;
  r.CustomConn = 1;
  r.terminate = 1;
  r.name = "n";
  // The line break here, the leading blanks in value, and the semicolons and "\r\n" in ActParams
  // are what a line-based file could easily lose. The round trip test needs them back unchanged.
  r.note = "a note\nwith a line break";
  r.table = "orders";
  r.column = "email";
  r.where = "id > 5 and x = 'a;b'";
  r.value = "  leading blanks";
  r.from = "1";
  r.to = "9";
  r.ActParams = "update x set y=1;\r\ndelete from z";
  // The empty middle entry must keep its place: dropping it would move "sub id" from index 2 to 1.
  r.Key = {"id", "", "sub id"};
  r.CustomConnInfo.dsType = 1;
  r.CustomConnInfo.mode = 1;
  r.CustomConnInfo.connectionString = "DSN=pg;UID=u";
  r.CustomConnInfo.owner = "public";
  r.level = 2;
  r.colCheck = kCheckInLibrary;
  // KnownData holds the library list code when colCheck is kCheckInLibrary; the same field holds
  // the known data code for kCheckKnownData.
  r.KnownData = kLibMonth;
  r.opCode = kOpLike;
  r.Action = kActWriteLog;
  return r;
}

TEST(RuleTest, NewRuleDefaults) {
  Rule r;
  EXPECT_EQ(r.enabled, 1);
  // A rule made in the program starts at level 2, whereas one loaded without the key gets 0; see
  // MissingKeysLoadTheirDefaults.
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(r.colCheck, kCheckCompareValue);
  EXPECT_EQ(r.isVeldra + r.not_ + r.IgnoreCase + r.CustomConn + r.terminate + r.KnownData + r.opCode + r.Action, 0);
  EXPECT_TRUE(r.Key.empty());
  EXPECT_TRUE(r.name.empty() && r.table.empty() && r.value.empty());
}

TEST(RuleTest, DiffersComparesEditableFieldsOnly) {
  const Rule base = Full();
  // enabled, isVeldra and name are not compared.
  Rule same = base;
  // All three are changed together, so a result of 0 shows that none of them counts as a
  // difference. A caller that cares about them has to compare them itself, as SaveLoadRoundTrip
  // does.
  same.enabled = 1;
  same.isVeldra = 0;
  same.name = "other";
  EXPECT_EQ(base.Differs(same), 0);

  // Each entry changes a single field away from its value in Full(), so a field that Differs
  // leaves out fails under its own name. A new editable field needs a value in Full() and an entry
  // here.
  const std::pair<const char*, std::function<void(Rule&)>> changes[] = {
      {"Key entry", [](Rule& r) { r.Key[1] = "x"; }},
      {"Key length", [](Rule& r) { r.Key.pop_back(); }},
      {"not", [](Rule& r) { r.not_ = 0; }},
      {"terminate", [](Rule& r) { r.terminate = 0; }},
      {"table", [](Rule& r) { r.table = "Orders"; }},
      {"column", [](Rule& r) { r.column += " "; }},
      {"note only", [](Rule& r) { r.note = "another"; }},
      {"value", [](Rule& r) { r.value = ""; }},
      {"where", [](Rule& r) { r.where = ""; }},
      {"ActParams", [](Rule& r) { r.ActParams = "x"; }},
      {"level", [](Rule& r) { r.level = 0; }},
      {"colCheck", [](Rule& r) { r.colCheck = 0; }},
      {"opCode", [](Rule& r) { r.opCode = 0; }},
      {"IgnoreCase", [](Rule& r) { r.IgnoreCase = 0; }},
      {"KnownData", [](Rule& r) { r.KnownData = 0; }},
      {"from", [](Rule& r) { r.from = "0"; }},
      {"to", [](Rule& r) { r.to = "8"; }},
      {"connection", [](Rule& r) { r.CustomConnInfo.owner = "x"; }},
      {"CustomConn", [](Rule& r) { r.CustomConn = 0; }},
      {"Action", [](Rule& r) { r.Action = 0; }},
  };
  for (const auto& [what, change] : changes) {
    // A fresh copy for each change keeps the edits from adding up; otherwise the first one would
    // make all later checks pass.
    Rule edited = base;
    change(edited);
    EXPECT_EQ(edited.Differs(base), 1) << what;
  }
}

// Saves `rule` as rule `number` of a file and loads it back.
Rule RoundTrip(const Rule& rule, int number = 3) {
  TempDir dir;
  const std::string path = dir.File("rule.ini");
  {
    // The inner block ends the writing store before the file is opened again, and Flush has put
    // the data on disk by then, so Load cannot be served from the first store's memory.
    CSysReg store(path);
    store.Section("Rule" + std::to_string(number));
    // The number goes in twice, once in the section name and once to Save, which uses it in the
    // names of the own connection's keys. Load must be given the same number.
    rule.Save(store, number);
    EXPECT_TRUE(store.Flush());
  }
  CSysReg store(path);
  store.Section("Rule" + std::to_string(number));
  Rule back;
  back.Load(store, number);
  return back;
}

TEST(RuleTest, SaveLoadRoundTrip) {
  const Rule full = Full();
  const Rule back = RoundTrip(full);
  EXPECT_EQ(back.Differs(full), 0);
  // Differs skips enabled, isVeldra and name, so they need checks of their own.
  EXPECT_EQ(back.enabled, full.enabled);
  EXPECT_EQ(back.isVeldra, full.isVeldra);
  EXPECT_EQ(back.name, full.name);
  EXPECT_EQ(back.Key, full.Key);
  EXPECT_EQ(back.Describe(), full.Describe());

  // Defaults: an empty key list and no own connection (then neither written
  // nor read).
  Rule plain;
  plain.table = "t";
  const Rule back2 = RoundTrip(plain);
  EXPECT_EQ(back2.Differs(plain), 0);
  EXPECT_TRUE(back2.Key.empty());

  // Codes outside their tables survive unchanged.
  Rule odd;
  // None of these is a valid code, yet Save and Load must pass them through without clamping or
  // resetting them.
  odd.colCheck = 99;
  odd.opCode = -4;
  odd.KnownData = 2000000000;
  odd.Action = 77;
  odd.level = 5;
  const Rule back3 = RoundTrip(odd);
  EXPECT_EQ(back3.Differs(odd), 0);
  EXPECT_EQ(back3.colCheck, 99);
  EXPECT_EQ(back3.Action, 77);
}

TEST(RuleTest, OwnConnectionIsStoredUnderTheRuleNumber) {
  TempDir dir;
  const std::string path = dir.File("rule.ini");
  {
    CSysReg store(path);
    store.Section("Rule7");
    Full().Save(store, 7);
    Rule without = Full();
    // The connection details from Full() are still filled in here; the cleared flag alone must
    // keep them out of the file.
    without.CustomConn = 0;
    store.Section("Rule8");
    without.Save(store, 8);
    ASSERT_TRUE(store.Flush());
  }
  CSysReg store(path);
  store.Section("Rule7");
  EXPECT_TRUE(store.Has("CustomConn7.connectionString"));
  store.Section("Rule8");
  EXPECT_FALSE(store.Has("CustomConn8.connectionString"));
  EXPECT_FALSE(store.Has("CustomConn8.dsType"));
}

// Loads a rule from a hand-written section body.
Rule FromText(const std::string& body) {
  TempDir dir;
  const std::string path = dir.File("rule.ini");
  // The section header is added here, so a body holds key lines only, and its number matches the 1
  // given to Load.
  WriteFile(path, "[Rule1]\n" + body);
  CSysReg store(path);
  store.Section("Rule1");
  Rule r;
  r.Load(store, 1);
  return r;
}

TEST(RuleTest, MissingKeysLoadTheirDefaults) {
  const Rule r = FromText("");
  EXPECT_EQ(r.enabled, 1);
  EXPECT_EQ(r.isVeldra, 0);
  EXPECT_EQ(r.level, 0);  // not 2: a stored rule without "level" is level 0
  EXPECT_EQ(r.colCheck, 0);
  EXPECT_EQ(r.opCode, 0);
  EXPECT_TRUE(r.table.empty() && r.value.empty() && r.where.empty());
  EXPECT_TRUE(r.Key.empty());
  // Empty because the level loaded as 0, which leaves out the condition, and isVeldra 0 adds no
  // action.
  EXPECT_EQ(r.Describe(), "");

  // A half-written rule keeps what it has.
  const Rule half = FromText("table=t\ncolumn=c\nlevel=2\ncolCheck=3\nenabled=0\n");
  EXPECT_EQ(half.Describe(), "t.c is NULL");
  EXPECT_EQ(half.enabled, 0);

  // Integers that are not numbers give the default.
  const Rule junk = FromText("enabled=yes\nlevel=two\ncolCheck=\n");
  // The fallback is the key's own default, not 0: "yes" leaves enabled at 1, while "two" leaves
  // level at 0.
  EXPECT_EQ(junk.enabled, 1);
  EXPECT_EQ(junk.level, 0);
}

TEST(RuleTest, KeyListCounts) {
  struct KeyCase {
    const char* body;
    std::vector<std::string> keys;
  };
  // The list has nKeys entries unless the count is implausibly large; then it ends at the highest
  // stored index. With nKeys=5000 and Key4 as the last proper entry, five are read, and Key01 and
  // KeyX do not count as entries. Negative or non-numeric counts give an empty list.
  const KeyCase cases[] = {
      {"nKeys=3\nKey0=a\nKey2=c\n", {"a", "", "c"}},         // a gap reads as empty
      {"nKeys=3\nKey0=a\n", {"a", "", ""}},                    // a small count is taken as it stands
      {"nKeys=1\nKey0=a\nKey1=b\n", {"a"}},                    // entries past the count are ignored
      {"nKeys=-5\nKey0=a\n", {}},
      {"nKeys=x\nKey0=a\n", {}},
      {"nKeys=2147483647\nKey0=a\nKey1=b\n", {"a", "b"}},      // a damaged count stops at the last entry
      {"nKeys=99999999999\nKey0=a\n", {"a"}},                  // clamped to 32 bits, then bounded
      {"nKeys=5000\nKey01=x\nKey4=d\nKeyX=y\n", {"", "", "", "", "d"}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(FromText(c.body).Key, c.keys) << c.body;
}

TEST(RuleCollectionTest, CommitKeepsKindsTogether) {
  auto make = [](int kind, const std::string& t) {
    Rule r;
    r.isVeldra = kind;
    r.table = t;
    return r;
  };
  RuleCollection c;
  for (auto [k, t] : std::initializer_list<std::pair<int, const char*>>{
           {0, "v1"}, {1, "c1"}, {0, "v2"}, {1, "c2"}})
    c.Append(make(k, t));
  // Holds the collection by reference, so each call shows its order at that moment.
  auto tables = [&c] {
    std::string s;
    for (const Rule& r : c.Rules()) s += r.table + " ";
    return s;
  };

  // The argument is the isVeldra value a list stands for: 0 takes v1 and v2, 1 takes c1 and c2,
  // each in collection order.
  RuleList verify(0), clean(1);
  verify.Refill(c);
  clean.Refill(c);
  ASSERT_EQ(verify.rules.size(), 2u);
  EXPECT_EQ(verify.rules[1].table, "v2");
  EXPECT_EQ(clean.rules[0].table, "c1");

  // Committing the verification page twice leaves the cleaning rules in
  // front, in their former order.
  verify.rules.push_back(make(0, "v3"));
  // CommitTo replaces the collection's rules of its own kind and puts them at the end. The second
  // call must therefore neither duplicate v1 to v3 nor move c1 and c2.
  verify.CommitTo(c);
  verify.CommitTo(c);
  EXPECT_EQ(tables(), "c1 c2 v1 v2 v3 ");

  // Saving commits verification first, then cleaning.
  clean.rules.erase(clean.rules.begin());
  // The order of the two commits decides the final order: the kind committed last ends up at the
  // back. c1 was erased from the cleaning list, so its commit also removes it from the collection.
  verify.CommitTo(c);
  clean.CommitTo(c);
  EXPECT_EQ(tables(), "v1 v2 v3 c2 ");

  c.RemoveAt(0);
  // An index past the end is ignored, so only v1 has gone.
  c.RemoveAt(100);
  EXPECT_EQ(tables(), "v2 v3 c2 ");
  c.RemoveAll();
  EXPECT_EQ(c.Count(), 0u);
}

// A code outside its table gives an empty string rather than a null pointer, so callers can print
// the result directly. The codes at the upper edge, such as 11 and 12 for check types, pin the
// table sizes.
TEST(EnumsTest, DisplayNames) {
  EXPECT_STREQ(CheckTypeName(0), "Compare with value");
  EXPECT_STREQ(CheckTypeName(11), "In value library");
  EXPECT_STREQ(CheckTypeName(12), "");
  EXPECT_STREQ(CheckTypeName(-1), "");
  EXPECT_STREQ(CompareOpText(3), "!=");
  EXPECT_STREQ(CompareOpText(6), "like");
  EXPECT_STREQ(CompareOpText(7), "");
  EXPECT_STREQ(KnownDataName(3), "Phone 3+7");
  EXPECT_STREQ(KnownDataName(7), "e-mail address (current form)");
  EXPECT_STREQ(KnownDataName(8), "URL (http or https)");
  EXPECT_STREQ(KnownDataName(9), "");
  EXPECT_STREQ(LibraryListName(4), "Currency Code 3");
  EXPECT_STREQ(LibraryListTable(9), "US_States");
  EXPECT_STREQ(LibraryListColumn(7), "ShortName");
  EXPECT_STREQ(LibraryListName(10), "Canadian Province Code");
  EXPECT_STREQ(LibraryListName(11), "Language Code 2");
  EXPECT_STREQ(LibraryListTable(10), "CA_Provinces");
  EXPECT_STREQ(LibraryListColumn(11), "Code2");
  EXPECT_STREQ(LibraryListName(12), "");
  EXPECT_STREQ(LibraryListTable(12), "");
  EXPECT_STREQ(ActionTypeName(4), "replace substring, all matches");
  EXPECT_STREQ(ActionTypeName(10), "write to log");
  EXPECT_STREQ(ActionTypeName(11), "");
  // Counting over the whole range catches a flag changed for any check type, unless another change
  // offsets it. A new type that offers the case option raises the total.
  int with_case = 0;
  for (int32_t c = 0; c < kCheckTypeCount; ++c) with_case += CheckTypeOffersCase(c) ? 1 : 0;
  EXPECT_EQ(with_case, 8);
  EXPECT_FALSE(CheckTypeOffersCase(kCheckMatchRegex));
  // These two actions need no text from ActParams, while writing to the log takes its message from
  // there.
  EXPECT_FALSE(ActionUsesParams(kActSetNull));
  EXPECT_FALSE(ActionUsesParams(kActDoNothing));
  EXPECT_TRUE(ActionUsesParams(kActWriteLog));
}

}  // namespace
