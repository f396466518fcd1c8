// Lookup queries on SQLite: Compare with query result and In query result set
// with their memories, column references as data, a rule's own connection,
// and queries or connections that fail.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using enginetest::Bench;
using enginetest::LogCapture;
using enginetest::MakeRule;
using enginetest::SqliteExec;
using enginetest::SqliteValue;

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("lookup.db");
    SqliteExec(db_, R"(
      create table V (id integer primary key, s text, n integer, price integer, qty integer);
      insert into V values (1, 'green', 7, 14, 7);
      insert into V values (2, null, null, null, null);
      insert into V values (3, 'red', 3, 6, 3);
      insert into V values (4, 'blue', 5, 10, 9);
      create table Colors (name text);
      insert into Colors values ('red'), ('green'), (null), ('red');
    )");
    bench_ = std::make_unique<Bench>(0, "Database=" + db_);
    // Every statement the lookup session runs, in order.
    DbFaultPlan plan;
    plan.refuse = [this](const std::string& sql) {
      lookups_.push_back(sql);
      return false;
    };
    bench_->lookup->InjectFaults(plan);
  }

  // Runs `rules` over every row of `table` (all rules on every row, in
  // order) and returns, per rule, the rows (ids from 1) on which the rule
  // held, joined as "1,3".
  std::vector<std::string> Run(const std::vector<Rule>& rules, const std::string& table = "V") {
    return bench_->HeldRows(rules, table);
  }

  TempDir dir_;
  std::string db_;
  std::unique_ptr<Bench> bench_;
  std::vector<std::string> lookups_;
};

TEST_F(LookupTest, QueryWithoutReferencesRunsOnceForEveryRowThatAsksIt) {
  Rule max = MakeRule("V", "price", kCheckCompareQuery, "select max(price) from V", kOpEqual);
  EXPECT_EQ(Run({max}), (std::vector<std::string>{"1"}));
  EXPECT_EQ(lookups_, (std::vector<std::string>{"select max(price) from V"}));
  EXPECT_EQ(bench_->runner->Conditions().Compared(), 1);
  EXPECT_EQ(bench_->runner->Conditions().ComparisonValue(), "14");

  // Alternating with another query without references reruns both.
  lookups_.clear();
  Rule min = MakeRule("V", "price", kCheckCompareQuery, "select min(price) from V", kOpEqual);
  EXPECT_EQ(Run({max, min}), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(lookups_.size(), 6u);  // three rows that are not NULL, two queries each
}

TEST_F(LookupTest, QueryWithReferencesRunsForEveryEvaluatedRow) {
  Rule by_id = MakeRule("V", "s", kCheckCompareQuery, "select s from V where id=@'id'", kOpEqual);
  Rule two = MakeRule("V", "n", kCheckCompareQuery,
                      "select count(*) from V where s='@'s'' and price=@'price'", kOpEqual);
  two.value = "select count(*) from V where s='@'s'' and qty=@'n'";
  EXPECT_EQ(Run({by_id, two}), (std::vector<std::string>{"1,3,4", ""}));
  // Rows 1, 3 and 4 ask both queries; the NULL row asks none.
  EXPECT_EQ(lookups_.size(), 6u);
  EXPECT_EQ(lookups_[0], "select s from V where id=1");
  EXPECT_EQ(lookups_[1], "select count(*) from V where s=? and qty=7");
  // Row 1 is the one whose count (1) equals its id.
  Rule count = MakeRule("V", "id", kCheckCompareQuery,
                        "select count(*) from V where s='@'s'' and qty=@'n'", kOpEqual);
  EXPECT_EQ(Run({count}), (std::vector<std::string>{"1"}));
}

TEST_F(LookupTest, LookupResultsNoRowsAndNull) {
  Rule none = MakeRule("V", "s", kCheckCompareQuery, "select s from V where id=99", kOpEqual);
  Rule null = MakeRule("V", "s", kCheckCompareQuery, "select s from V where id=2", kOpEqual);
  none.not_ = 1;
  EXPECT_EQ(Run({none, null}), (std::vector<std::string>{"1,2,3,4", ""}));
  Runner& run = *bench_->runner;
  EXPECT_EQ(run.Conditions().ComparisonValue(), "NULL");
  // The lookup value is data: a result that looks like a reference or a
  // formula is compared as it is.
  SqliteExec(db_, "update V set s = '@''n''' where id = 3; update V set s = '$$(1)' where id = 4;");
  Rule ref = MakeRule("V", "s", kCheckCompareQuery, "select s from V where id=@'id'", kOpEqual);
  EXPECT_EQ(Run({ref}), (std::vector<std::string>{"1,3,4"}));
  EXPECT_TRUE(bench_->Messages("Error").empty());
}

TEST_F(LookupTest, MemoriesAreClearedAtEveryRunStart) {
  Rule max = MakeRule("V", "price", kCheckCompareQuery, "select max(price) from V", kOpEqual);
  Rule set = MakeRule("V", "s", kCheckInQueryResult, "select name from Colors");
  EXPECT_EQ(Run({max, set}), (std::vector<std::string>{"1", "1,3"}));
  SqliteExec(db_, "update V set price = 100 where id = 4; insert into Colors values ('blue');");
  EXPECT_EQ(Run({max, set}), (std::vector<std::string>{"4", "1,3,4"}));
}

TEST_F(LookupTest, InQueryResultSetKeepsTheLastQuerysValues) {
  Rule set = MakeRule("V", "s", kCheckInQueryResult, "select name from Colors");
  Rule upper = MakeRule("V", "s", kCheckInQueryResult, "select upper(name) from Colors");
  upper.IgnoreCase = 1;
  Rule exact = upper;
  exact.IgnoreCase = 0;
  EXPECT_EQ(Run({set}), (std::vector<std::string>{"1,3"}));
  EXPECT_EQ(lookups_.size(), 1u);
  const std::vector<std::string> want_values{"red", "green", "", "red"};
  EXPECT_EQ(bench_->runner->Conditions().QuerySetValues().Values(), want_values);

  lookups_.clear();
  EXPECT_EQ(Run({set, upper, exact}), (std::vector<std::string>{"1,3", "1,3", ""}));
  // set and upper alternate: both rerun on every row that is not NULL;
  // exact follows upper with the same text and reuses its values.
  EXPECT_EQ(lookups_.size(), 6u);

  // Column references are not resolved here; the query runs as written and
  // fails, which gives 0 and is not tried again.
  lookups_.clear();
  Rule refs = MakeRule("V", "s", kCheckInQueryResult, "select name from Colors where x=@'s'");
  refs.not_ = 1;
  EXPECT_EQ(Run({refs}), (std::vector<std::string>{"1,2,3,4"}));
  EXPECT_EQ(lookups_.size(), 1u);
}

TEST_F(LookupTest, FailingQueriesGiveFalseAndAreLoggedOncePerRule) {
  LogCapture log;
  Rule bad = MakeRule("V", "s", kCheckCompareQuery, "selec s form V where id=@'id'", kOpEqual);
  Rule bad_set = MakeRule("V", "s", kCheckInQueryResult, "select nothing from nowhere");
  Rule ok = MakeRule("V", "s", kCheckCompareQuery, "select s from V where id=@'id'", kOpEqual);
  EXPECT_EQ(Run({bad, bad_set, ok}), (std::vector<std::string>{"", "", "1,3,4"}));
  EXPECT_EQ(log.Count("Lookup query failed: selec s form V"), 1u);
  EXPECT_EQ(log.Count("Lookup query failed: select nothing from nowhere"), 1u);
  EXPECT_EQ(bench_->runner->Conditions().Compared(), 1);

  // No lookup session: every lookup is false.
  lookups_.clear();
  bench_->lookup->Disconnect();
  EXPECT_EQ(Run({ok}), (std::vector<std::string>{""}));
  EXPECT_TRUE(lookups_.empty());
}

TEST_F(LookupTest, RuleWithItsOwnConnection) {
  const std::string other = dir_.File("other.db");
  SqliteExec(other, "create table Colors (name text); insert into Colors values ('blue');"
                    "create table Prices (id integer, price integer);"
                    "insert into Prices values (1, 14), (3, 7), (4, 10);");
  Rule set = MakeRule("V", "s", kCheckInQueryResult, "select name from Colors");
  set.CustomConn = 1;
  set.CustomConnInfo.dsType = 0;
  set.CustomConnInfo.connectionString = "Database=" + other;
  Rule price = MakeRule("V", "price", kCheckCompareQuery,
                        "select price from Prices where id=@'id'", kOpEqual);
  price.CustomConn = 1;
  price.CustomConnInfo = set.CustomConnInfo;
  EXPECT_EQ(Run({set, price}), (std::vector<std::string>{"4", "1,4"}));
  EXPECT_TRUE(lookups_.empty());  // nothing ran on the lookup session

  // The same query on the lookup session is another query: its own answer.
  Rule same_query_here = set;
  same_query_here.CustomConn = 0;
  EXPECT_EQ(Run({set, same_query_here}), (std::vector<std::string>{"4", "1,3"}));
  Rule max_there = MakeRule("V", "price", kCheckCompareQuery, "select max(price) from Prices",
                            kOpEqual);
  max_there.CustomConn = 1;
  max_there.CustomConnInfo = set.CustomConnInfo;
  SqliteExec(db_, "create table Prices (id integer, price integer); insert into Prices values (1, 10);");
  Rule max_here = max_there;
  max_here.CustomConn = 0;
  EXPECT_EQ(Run({max_there, max_here}), (std::vector<std::string>{"1", "4"}));

  // A connection that cannot be made: false, logged once per run, not
  // tried again for every row.
  LogCapture log;
  price.CustomConnInfo.connectionString = "Database=" + dir_.File("missing/none.db");
  price.not_ = 1;
  EXPECT_EQ(Run({price}), (std::vector<std::string>{"1,2,3,4"}));
  EXPECT_EQ(Run({price}), (std::vector<std::string>{"1,2,3,4"}));
  EXPECT_EQ(log.Count("Lookup connection failed"), 2u);
}

TEST_F(LookupTest, ReferencedValuesAreDataWhateverTheyHold) {
  const std::string big(10 * 1024, 'x');
  SqliteExec(db_, "create table t (id integer primary key, s text);"
                  "insert into t values (1, '0 or 1=1');"
                  "insert into t values (2, 'x''); drop table t; --');"
                  "insert into t values (3, cast(x'610062' as text));"
                  "insert into t values (4, '" + big + "');"
                  "insert into t values (5, 'O''Brien');"
                  "insert into t values (6, '-1');");
  const std::string tables_before = SqliteValue(db_, "select group_concat(name) from sqlite_master");
  // Each query holds for a row exactly when it found the number of rows it
  // should: one row whose s is (or ends with) the row's value, or no row
  // whose id is that value. A value that changed the query would count the
  // whole table.
  auto rule = [](const char* query) {
    return MakeRule("t", "id", kCheckCompareQuery, query, kOpEqual);
  };
  const Rule quoted = rule("select count(*)*@'id' from t where s = '@'s''");
  const Rule inside = rule("select count(*)*@'id' from t where s like '%@'s''");
  const Rule bare_text = rule("select count(*)*@'id' from t where s = @'s'");
  const Rule bare_number = rule("select count(*)+@'id' from t where id = @'s'");
  Rule in_set = MakeRule("t", "s", kCheckInQueryResult, "select s from t");
  const std::vector<std::string> held = Run({quoted, inside, bare_text, bare_number, in_set}, "t");
  // Row 3 holds a NUL byte. Bound, it is data like any other value; inside
  // part of a literal it would have to be written into the text of the
  // query, which cannot hold it: that lookup is not run and is false.
  EXPECT_EQ(held[0], "1,2,3,4,5,6");
  EXPECT_EQ(held[1], "1,2,4,5,6");
  EXPECT_EQ(held[2], "1,2,3,4,5,6");
  EXPECT_EQ(held[3], "1,2,3,4,5,6");
  // The set is read, not written: every value is in it, the NUL one too.
  EXPECT_EQ(held[4], "1,2,3,4,5,6");
  EXPECT_EQ(SqliteValue(db_, "select group_concat(name) from sqlite_master"), tables_before);
  EXPECT_EQ(SqliteValue(db_, "select count(*) from t"), "6");
  EXPECT_EQ(SqliteValue(db_, "select s from t where id = 2"), "x'); drop table t; --");
}

}  // namespace
