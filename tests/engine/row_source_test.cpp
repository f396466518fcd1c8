// The row source on real SQLite files: table list, preparation with key,
// count and scan, rows as texts with NULL flags, key columns and key values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using enginetest::Bench;
using enginetest::MakeRule;
using enginetest::SqliteExec;

class RowSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("rows.db");
    SqliteExec(db_, R"(
      create table T (qty integer, name text);
      insert into T values (1,'a'),(2,'b'),(3,'c'),(4,'d'),(5,'e'),(6,'f'),(7,'g'),(8,'h'),(9,'i'),(10,'j');
      create table K (CODE text, NAME text, ID integer, primary key (ID, CODE));
      insert into K values ('A', 'x', 12), ('B', null, 13);
      create table N (a integer, b blob, c text);
      insert into N values (1, x'00ff', 'one');
      create table "Order Lines" ("Customer Id" integer primary key, "Line" text, "Part" text);
      insert into "Order Lines" values (12, null, 'A');
      create table Orders (id integer primary key);
    )");
    bench_ = std::make_unique<Bench>(0, "Database=" + db_);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& c : bench_->runner->columns) out.push_back(c.Name());
    return out;
  }
  int Rows() {
    int n = 0;
    while (bench_->NextRow()) ++n;
    bench_->main->CloseCursor(0);
    return n;
  }

  TempDir dir_;
  std::string db_;
  std::unique_ptr<Bench> bench_;
};

TEST_F(RowSourceTest, TableListTakesTablesInFirstUseOrderWithTheFirstWhere) {
  Rule a = MakeRule("Orders", "id", kCheckIsNull);
  a.where = "id > 5";
  Rule b = MakeRule("ORDERS", "id", kCheckIsNull);
  Rule c = MakeRule("Orders", "id", kCheckIsNull);
  c.where = "id < 2";
  Rule disabled = MakeRule("N", "a", kCheckIsNull);
  disabled.enabled = 0;
  Rule cleaning = MakeRule("K", "ID", kCheckIsNull);
  cleaning.isVeldra = 1;
  for (const Rule& r : {a, b, disabled, c, cleaning}) bench_->rules.Append(r);

  Runner& run = *bench_->runner;
  run.MakeTableList(0);
  EXPECT_EQ(run.tables, (std::vector<std::string>{"Orders", "ORDERS", "Orders"}));
  EXPECT_EQ(run.tableWheres, (std::vector<std::string>{"id > 5", "", "id < 2"}));
  run.MakeTableList(1);
  EXPECT_EQ(run.tables, (std::vector<std::string>{"K"}));

  // runOne counts every rule of the kind, enabled or not: the disabled rule
  // is number 2 and adds nothing; rule c is number 3.
  run.runOne = 2;
  run.MakeTableList(0);
  EXPECT_TRUE(run.tables.empty());
  run.runOne = 3;
  run.MakeTableList(0);
  EXPECT_EQ(run.tables, (std::vector<std::string>{"Orders"}));
  EXPECT_EQ(run.tableWheres, (std::vector<std::string>{"id < 2"}));
}

TEST_F(RowSourceTest, RulesWithTheSameWhereShareOneScanAndOthersGetTheirOwn) {
  Rule a = MakeRule("T", "qty", kCheckIsNull);
  a.where = "qty > 5";
  Rule b = MakeRule("T", "name", kCheckIsNull);
  b.where = "qty > 5";
  Rule other = MakeRule("K", "ID", kCheckIsNull);
  Rule unfiltered = MakeRule("T", "name", kCheckIsNull);
  for (const Rule& r : {a, other, b, unfiltered}) bench_->rules.Append(r);
  bench_->Start();
  Runner& run = *bench_->runner;
  ASSERT_EQ(bench_->Prepare("T"), 1);
  EXPECT_EQ(run.rowCount, 5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"qty", "name"}));
  // Both rules of T are planned, in collection order, with their columns.
  ASSERT_EQ(run.plan.size(), 2u);
  EXPECT_EQ(run.plan[0].ruleIndex, 0u);
  EXPECT_EQ(run.plan[0].column, 0);
  EXPECT_EQ(run.plan[1].ruleIndex, 2u);
  EXPECT_EQ(run.plan[1].number, 2);
  EXPECT_EQ(run.plan[1].column, 1);
  EXPECT_EQ(Rows(), 5);
  EXPECT_EQ(bench_->page.LineCount(), 1u);
  EXPECT_EQ(bench_->page.Text(0, 1), "Table '\"T\"', 5 rows");
  // The rule without a filter has a scan of its own, over every row.
  EXPECT_EQ(run.tables, (std::vector<std::string>{"T", "K", "T"}));
  EXPECT_EQ(run.tableWheres, (std::vector<std::string>{"qty > 5", "", ""}));
}

TEST_F(RowSourceTest, PrimaryKeyColumnsComeInResultOrder) {
  bench_->rules.Append(MakeRule("K", "NAME", kCheckIsNull));
  bench_->Start();
  Runner& run = *bench_->runner;
  ASSERT_EQ(bench_->Prepare("K"), 1);
  EXPECT_EQ(run.hasPrimaryKey, 1);
  ASSERT_EQ(run.primaryKeys.size(), 2u);
  EXPECT_EQ(run.primaryKeys[0].Name(), "ID");  // key order
  EXPECT_EQ(run.pkColumns, (std::vector<uint16_t>{0, 2}));  // CODE, then ID
  EXPECT_TRUE(run.allColumnNames.empty());
  ASSERT_TRUE(bench_->NextRow());
  EXPECT_EQ(run.MakeKeyValues(bench_->rules.At(0)), "A,12");
  ASSERT_TRUE(bench_->NextRow());
  EXPECT_EQ(run.rowValues, (std::vector<std::string_view>{"B", "", "13"}));
  EXPECT_EQ(run.rowNull, (std::vector<int32_t>{0, 1, 0}));
  EXPECT_FALSE(bench_->NextRow());
}

// A cleaning run's statements find a row of a table without a key by all of
// its columns, so its scan reads them all.
TEST_F(RowSourceTest, TableWithoutKeyListsAllColumnsAndGivesNoKeyValues) {
  Rule rule = MakeRule("N", "a", kCheckIsNull);
  rule.isVeldra = 1;
  rule.Action = kActSetNull;
  bench_->rules.Append(rule);
  bench_->Start(1);
  Runner& run = *bench_->runner;
  ASSERT_EQ(bench_->Prepare("N"), 1);
  EXPECT_EQ(run.hasPrimaryKey, 0);
  EXPECT_TRUE(run.pkColumns.empty());
  EXPECT_EQ(run.allColumnNames, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(run.columnCount, 3);
  ASSERT_TRUE(bench_->NextRow());
  EXPECT_EQ(run.MakeKeyValues(bench_->rules.At(0)), "");
}

// PrepareTable opens the scan over the columns its ScanQuery lists (the
// cases of the list itself: scan_query_test.cpp), all of them where a
// cleaning run's statements need them, and plans each rule on its column
// of that narrower result.
TEST_F(RowSourceTest, AScanReadsTheColumnsItsRulesCanUse) {
  SqliteExec(db_, R"(
    create table W (id integer primary key, a text, b text, c text, "d e" text, f text);
    create table W2 (x text, y text);
  )");
  bench_->readEveryColumn = false;
  bench_->Reset();
  auto read = [this](std::vector<Rule> rules, int32_t kind, const std::string& table) {
    bench_->rules.RemoveAll();
    for (Rule& r : rules) {
      r.isVeldra = kind;
      if (kind == 1) r.Action = kActSetNull;
      bench_->rules.Append(r);
    }
    bench_->Start(kind);
    std::string names;
    if (bench_->Prepare(table) != 1) return std::string("<not read>");
    for (const FLD_DESC& c : bench_->runner->columns) names += (names.empty() ? "" : ",") + c.Name();
    for (const Runner::PlannedRule& p : bench_->runner->plan) names += " " + std::to_string(p.column);
    bench_->main->CloseCursor(0);
    return names;
  };
  EXPECT_EQ(read({MakeRule("W", "a", kCheckIsNull)}, 0, "W"), "id,a 1");
  EXPECT_EQ(read({MakeRule("W", "f", kCheckCompareValue, "@'b'", kOpEqual)}, 1, "W"), "id,b,f 2");
  // Without a key: a verification reads what it needs, a cleaning run all.
  EXPECT_EQ(read({MakeRule("W2", "y", kCheckIsNull)}, 0, "W2"), "y 0");
  EXPECT_EQ(read({MakeRule("W2", "y", kCheckIsNull)}, 1, "W2"), "x,y 1");
  // A rule whose column the table lacks: the key still gives the rows.
  EXPECT_EQ(read({MakeRule("W", "zz", kCheckIsNull)}, 0, "W"), "id -1");
}

TEST_F(RowSourceTest, RuleKeyListsMatchNamesWrittenInBracketsOrQuotes) {
  struct Case {
    std::vector<std::string> key;
    std::string values;
  } cases[] = {
      {{"[Customer Id]"}, "12"},
      {{"\"Customer Id\""}, "12"},
      {{"'Part'", "[Line]", "Customer Id"}, "12,,A"},  // result order, NULL as an empty place
      // Names are compared exactly: a list that names no column of the
      // table gives the primary key.
      {{"CUSTOMER ID"}, "12"},
  };
  for (const Case& c : cases) {
    bench_->rules.RemoveAll();
    Rule r = MakeRule("Order Lines", "Part", kCheckIsNull);
    r.Key = c.key;
    bench_->rules.Append(r);
    bench_->Start();
    ASSERT_EQ(bench_->Prepare("Order Lines"), 1);
    EXPECT_EQ(bench_->page.Text(0, 1), "Table '\"Order Lines\"', 1 rows");
    ASSERT_TRUE(bench_->NextRow());
    EXPECT_EQ(bench_->runner->MakeKeyValues(bench_->rules.At(0)), c.values) << c.key[0];
    bench_->main->CloseCursor(0);
  }
}

// Each rule's records carry the key its own list names; an empty list, or
// one that names no column of the table, gives the primary key. The names
// come in the order of the values.
TEST_F(RowSourceTest, EachRuleShowsTheKeyItsOwnListNames) {
  Rule first = MakeRule("Order Lines", "Part", kCheckIsNull);
  first.Key = {"Part"};
  Rule second = MakeRule("Order Lines", "Line", kCheckIsNull);
  second.Key = {"Customer Id"};
  Rule none = MakeRule("Order Lines", "Line", kCheckIsNull);
  Rule nothing = MakeRule("Order Lines", "Line", kCheckIsNull);
  nothing.Key = {"Customer", "Id"};
  bench_->rules.Append(first);
  bench_->Start();
  ASSERT_EQ(bench_->Prepare("Order Lines"), 1);
  ASSERT_TRUE(bench_->NextRow());
  Runner& run = *bench_->runner;
  struct Case {
    const Rule* rule;
    const char* values;
    const char* names;
  } cases[] = {
      {&first, "A", "Part"},
      {&second, "12", "Customer Id"},
      {&none, "12", "Customer Id"},
      {&nothing, "12", "Customer Id"},
      {&first, "A", "Part"},  // asked again after the others
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run.MakeKeyValues(*c.rule), c.values) << c.rule->column << " " << c.names;
    EXPECT_EQ(run.KeyColumnNames(*c.rule), c.names);
  }
  bench_->main->CloseCursor(0);

  // K's key is (ID, CODE); the result has CODE first.
  bench_->rules.RemoveAll();
  bench_->rules.Append(MakeRule("K", "NAME", kCheckIsNull));
  bench_->Start();
  ASSERT_EQ(bench_->Prepare("K"), 1);
  ASSERT_TRUE(bench_->NextRow());
  EXPECT_EQ(run.MakeKeyValues(bench_->rules.At(0)), "A,12");
  EXPECT_EQ(run.KeyColumnNames(bench_->rules.At(0)), "CODE,ID");
}

TEST_F(RowSourceTest, CleaningRowsStartAsCopies) {
  bench_->rules.Append(MakeRule("K", "NAME", kCheckIsNull));
  bench_->Start(1);
  Runner& run = *bench_->runner;
  ASSERT_EQ(bench_->Prepare("K"), 0);  // a verification rule is not in a cleaning run
  bench_->rules.At(0).isVeldra = 1;
  bench_->Start(1);
  ASSERT_EQ(bench_->Prepare("K"), 1);
  ASSERT_TRUE(CDB::isOK(bench_->main->Fetch(0)));
  ASSERT_TRUE(CDB::isOK(bench_->main->Fetch(0)));
  run.ReadRow(0);
  EXPECT_EQ(run.newValues, std::vector<std::string>(run.rowValues.begin(), run.rowValues.end()));
  EXPECT_EQ(run.newNull, (std::vector<int32_t>{0, 1, 0}));
}

TEST_F(RowSourceTest, TablesThatCannotBeReadAreSkipped) {
  Rule unknown = MakeRule("NoSuchTable", "x", kCheckIsNull);
  Rule bad_where = MakeRule("T", "qty", kCheckIsNull);
  bad_where.where = "no_such_column = 1";
  Rule injected = MakeRule("T; drop table K", "x", kCheckIsNull);
  for (const Rule& r : {unknown, bad_where, injected}) bench_->rules.Append(r);
  bench_->Start();
  Runner& run = *bench_->runner;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(run.PrepareTable(i), 0) << run.tables[i];
  EXPECT_EQ(run.PrepareTable(3), 0);  // past the list
  EXPECT_EQ(run.PrepareTable(-1), 0);
  ASSERT_EQ(bench_->page.LineCount(), 3u);
  EXPECT_EQ(bench_->page.Text(0, 1), "Table '\"NoSuchTable\"', prepare...");
  EXPECT_EQ(bench_->page.Text(1, 1), "Table '\"T\"', prepare...");
  EXPECT_EQ(enginetest::SqliteValue(db_, "select count(*) from K"), "2");

  // Without a session nothing is read either.
  bench_->main.reset();
  EXPECT_EQ(run.PrepareTable(1), 0);
  run.ReadRow(1);
}

TEST_F(RowSourceTest, ConsoleModeLeavesThePageAlone) {
  bench_->rules.Append(MakeRule("T", "qty", kCheckIsNull));
  bench_->page.AddLine("from before");
  bench_->console = 1;
  bench_->Start();
  ASSERT_EQ(bench_->Prepare("T"), 1);
  ASSERT_EQ(bench_->page.LineCount(), 1u);
  EXPECT_EQ(bench_->page.Text(0, 1), "from before");
  // Nor is the table counted: no progress is shown.
  EXPECT_EQ(bench_->runner->rowCount, 0);
}

}  // namespace
