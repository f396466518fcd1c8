// The rules taking part in a run and the scans they make: one per table and
// row filter in first-use order, the rules' entries of the outcome, and the
// rules of each scan.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/run_outcome.h"
#include "engine/run_rules.h"
#include "engine_fixture.h"

namespace {

using enginetest::MakeRule;

struct Scans {
  std::vector<std::string> tables;
  std::vector<std::string> wheres;
};

Scans ScansOf(const RuleCollection& rules, int32_t kind, int32_t run_one) {
  Scans s;
  RunRules(&rules, kind, run_one).Scans(s.tables, s.wheres);
  return s;
}

TEST(RunRulesTest, ScansTakeTablesInFirstUseOrderWithTheirWheres) {
  Rule a = MakeRule("Orders", "id", kCheckIsNull);
  a.where = "id > 5";
  Rule b = MakeRule("ORDERS", "id", kCheckIsNull);
  Rule c = MakeRule("Orders", "id", kCheckIsNull);
  c.where = "id < 2";
  Rule again = MakeRule("Orders", "qty", kCheckIsNull);
  again.where = "id > 5";
  Rule disabled = MakeRule("N", "a", kCheckIsNull);
  disabled.enabled = 0;
  Rule cleaning = MakeRule("K", "ID", kCheckIsNull);
  cleaning.isVeldra = 1;
  RuleCollection rules;
  for (const Rule& r : {a, b, disabled, c, cleaning, again}) rules.Append(r);

  struct Case {
    int32_t kind;
    int32_t runOne;
    std::vector<std::string> tables;
    std::vector<std::string> wheres;
  } cases[] = {
      // Table names compare exactly; the same table and filter share a scan.
      {0, -1, {"Orders", "ORDERS", "Orders"}, {"id > 5", "", "id < 2"}},
      {1, -1, {"K"}, {""}},
      // runOne counts every rule of the kind, enabled or not: the disabled
      // rule is number 2 and adds nothing; rule c is number 3.
      {0, 2, {}, {}},
      {0, 3, {"Orders"}, {"id < 2"}},
      {1, 0, {"K"}, {""}},
      {1, 1, {}, {}},
  };
  for (const Case& k : cases) {
    const Scans s = ScansOf(rules, k.kind, k.runOne);
    EXPECT_EQ(s.tables, k.tables) << k.kind << " " << k.runOne;
    EXPECT_EQ(s.wheres, k.wheres) << k.kind << " " << k.runOne;
  }
  // No collection: no scan.
  std::vector<std::string> tables{"stale"}, wheres{"stale"};
  RunRules(nullptr, 0, -1).Scans(tables, wheres);
  EXPECT_TRUE(tables.empty());
  EXPECT_TRUE(wheres.empty());
}

TEST(RunRulesTest, EachRuleTakingPartHasItsResultEntryAndItsScan) {
  Rule noted = MakeRule("T", "qty", kCheckIsNull);
  noted.note = "qty is given";
  Rule disabled = MakeRule("T", "qty", kCheckIsNull);
  disabled.enabled = 0;
  Rule filtered = MakeRule("T", "name", kCheckIsNull);
  filtered.where = "qty > 5";
  Rule other = MakeRule("U", "name", kCheckIsNull);
  Rule shared = MakeRule("T", "name", kCheckIsNull);
  RuleCollection rules;
  for (const Rule& r : {noted, disabled, filtered, other, shared}) rules.Append(r);
  const RunRules run(&rules, 0, -1);

  std::vector<std::string> tables, wheres;
  std::vector<RuleResult> results(1);  // appended to
  run.Scans(tables, wheres, &results);
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[1].number, 1);
  EXPECT_EQ(results[1].description, "qty is given");
  EXPECT_EQ(results[1].table, "T");
  EXPECT_EQ(results[1].column, "qty");
  EXPECT_EQ(results[1].check, kCheckIsNull);
  EXPECT_EQ(results[2].number, 3);
  EXPECT_EQ(results[2].description, filtered.Describe());
  EXPECT_EQ(results[4].number, 5);
  EXPECT_EQ(results[4].rowsChecked, 0);

  // The rules of each scan, numbered among the rules of the kind.
  auto numbers = [&run](const std::string& table, const std::string& where) {
    std::string out;
    run.ForEachScanRule(table, where, [&out](const Rule& r, int32_t number) {
      out += std::to_string(number) + ":" + r.column + " ";
    });
    EXPECT_EQ(run.ScanRules(table, where).size(),
              static_cast<size_t>(std::count(out.begin(), out.end(), ':')));
    return out;
  };
  EXPECT_EQ(numbers("T", ""), "1:qty 5:name ");
  EXPECT_EQ(numbers("T", "qty > 5"), "3:name ");
  EXPECT_EQ(numbers("U", ""), "4:name ");
  EXPECT_EQ(numbers("t", ""), "");
  EXPECT_EQ(RunRules(&rules, 0, 2).ScanRules("T", "qty > 5").size(), 1u);
  EXPECT_TRUE(RunRules(&rules, 0, 1).ScanRules("T", "").empty());  // the disabled one
}

// Each rule of a scan is placed on its column of the scan's result, by
// exact name; a column the result lacks places it nowhere.
TEST(RunRulesTest, RulesArePlacedOnTheirColumnsOfTheResult) {
  Rule qty = MakeRule("T", "qty", kCheckIsNull);
  Rule upper = MakeRule("T", "QTY", kCheckIsNull);
  Rule cleaning = MakeRule("T", "qty", kCheckIsNull);
  cleaning.isVeldra = 1;
  Rule filtered = MakeRule("T", "name", kCheckIsNull);
  filtered.where = "qty > 5";
  Rule name = MakeRule("T", "name", kCheckIsNull);
  Rule elsewhere = MakeRule("U", "qty", kCheckIsNull);
  RuleCollection rules;
  for (const Rule& r : {qty, upper, cleaning, filtered, name, elsewhere}) rules.Append(r);
  auto placed = [&rules](int32_t kind, int32_t run_one, const std::string& where) {
    std::string out;
    for (const RunRules::Placed& p :
         RunRules(&rules, kind, run_one).Place("T", where, {"id", "name", "qty", "name"})) {
      EXPECT_EQ(p.rule, &rules.Rules()[p.ruleIndex]);
      out += std::to_string(p.ruleIndex) + "/" + std::to_string(p.number) + "@" +
             std::to_string(p.column) + " ";
    }
    return out;
  };
  EXPECT_EQ(placed(0, -1, ""), "0/0@2 1/1@-1 4/3@1 ");
  EXPECT_EQ(placed(0, -1, "qty > 5"), "3/2@1 ");
  EXPECT_EQ(placed(0, 3, ""), "4/3@1 ");
  EXPECT_EQ(placed(1, -1, ""), "2/0@2 ");
  EXPECT_TRUE(RunRules(nullptr, 0, -1).Place("T", "", {"qty"}).empty());
}

}  // namespace
