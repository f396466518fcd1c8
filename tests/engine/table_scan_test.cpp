// The reading side of a table's scan on a real SQLite file: rows read into a
// row of the test's own (NULLs, storage classes, integers, reals, missing
// cells, a cleaning run's copies), key pages read one after the other until
// a short or empty one, and a failed page that ends the scan as broken.

#include "engine/table_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace {

using enginetest::Connect;
using enginetest::SqliteExec;

struct Row {
  Row() : scan(ScanRow{&values, &nulls, &classes, &reals, &integers, &hasIntegers, &newValues, &newNulls}) {}
  std::vector<std::string_view> values;
  std::vector<int32_t> nulls;
  std::vector<DbValueClass> classes;
  std::vector<double> reals;
  std::vector<int64_t> integers;
  bool hasIntegers = false;
  std::vector<std::string> newValues;
  std::vector<int32_t> newNulls;
  TableScan scan;
};

class TableScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("scan.db");
    SqliteExec(db_, R"(
      create table T (id integer primary key, s text, r real);
      insert into T values (1, 'a', 1.5), (2, null, 0.1), (3, 'c', null), (4, 'd', -2.0),
                           (5, 'e', 1e300);
    )");
    session_ = Connect(0, "Database=" + db_);
  }

  // The ids of every row `row` reads after `first` ran, joined with ",".
  std::string Ids(Row& row, const std::string& first) {
    EXPECT_TRUE(CDB::isOK(session_->ExecuteDirect(first, 0))) << session_->LastError;
    std::string ids;
    while (row.scan.FetchRow()) {
      row.scan.ReadRow(3, false, false);
      ids += (ids.empty() ? "" : ",") + std::string(row.values[0]);
    }
    session_->CloseCursor(0);
    return ids;
  }

  TempDir dir_;
  std::string db_;
  std::unique_ptr<CDB> session_;
};

TEST_F(TableScanTest, RowsAreReadIntoTheRowItIsGiven) {
  Row row;
  row.scan.Begin(session_.get());
  ASSERT_TRUE(CDB::isOK(session_->ExecuteDirect("select id, s, r from T order by id", 0)));
  ASSERT_TRUE(row.scan.FetchRow());
  // Four columns asked for, three given: the fourth reads as NULL.
  row.scan.ReadRow(4, true, false);
  ASSERT_EQ(row.values.size(), 4u);
  EXPECT_EQ(row.values[1], "a");
  EXPECT_EQ(row.classes[0], DbValueClass::kInteger);
  EXPECT_TRUE(row.hasIntegers);
  EXPECT_EQ(row.integers[0], 1);
  EXPECT_EQ(row.classes[2], DbValueClass::kReal);
  EXPECT_EQ(row.reals[2], 1.5);
  EXPECT_EQ(row.nulls, (std::vector<int32_t>{0, 0, 0, 1}));
  EXPECT_EQ(row.classes[3], DbValueClass::kNull);
  // A cleaning run's new values start as copies of the values read.
  EXPECT_EQ(row.newValues, (std::vector<std::string>{"1", "a", "1.5", ""}));
  EXPECT_EQ(row.newNulls, row.nulls);

  ASSERT_TRUE(row.scan.FetchRow());
  row.newValues[1] = "changed";
  row.scan.ReadRow(3, true, false);
  EXPECT_EQ(row.nulls, (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(row.newValues, (std::vector<std::string>{"2", "", "0.1"}));
  // Integers as text only: no numbers are given.
  ASSERT_TRUE(row.scan.FetchRow());
  row.scan.ReadRow(3, false, true);
  EXPECT_FALSE(row.hasIntegers);
  EXPECT_EQ(row.values[0], "3");
  // Without copies the new values stay as they were.
  EXPECT_EQ(row.newValues[0], "2");
  EXPECT_TRUE(row.scan.FetchRow());
  EXPECT_TRUE(row.scan.FetchRow());
  EXPECT_FALSE(row.scan.FetchRow());
  EXPECT_FALSE(row.scan.Broken());
  session_->CloseCursor(0);

  // Without a session nothing is read.
  Row none;
  none.scan.Begin(nullptr);
  EXPECT_FALSE(none.scan.FetchRow());
  none.scan.ReadRow(3, true, false);
  EXPECT_TRUE(none.values.empty());
}

TEST_F(TableScanTest, KeyPagesFollowOneAnotherUntilAShortOrEmptyPage) {
  const std::string next = "select id, s, r from T where id > ? order by id limit ";
  struct Case {
    int32_t pageRows;
    int32_t keyColumn;
    const char* want;
  } cases[] = {
      {2, 0, "1,2,3,4,5"},  // the last page is short
      {5, 0, "1,2,3,4,5"},  // the first page is full, the next one empty
      {1, 0, "1,2,3,4,5"},
      {2, -1, "1,2"},       // no key column: the first page only
  };
  for (const Case& c : cases) {
    Row row;
    row.scan.Begin(session_.get());
    row.scan.SetPaging(true, c.pageRows, next + std::to_string(c.pageRows));
    row.scan.SetPageKeyColumn(c.keyColumn);
    EXPECT_EQ(row.scan.Paged(), c.keyColumn >= 0);
    EXPECT_EQ(Ids(row, "select id, s, r from T order by id limit " + std::to_string(c.pageRows)), c.want)
        << c.pageRows << " " << c.keyColumn;
    EXPECT_FALSE(row.scan.Broken());
  }
  // Paging off: one result, whatever a page would hold.
  Row plain;
  plain.scan.Begin(session_.get());
  plain.scan.SetPaging(true, 2, next + "2");
  plain.scan.SetPaging(false);
  EXPECT_EQ(Ids(plain, "select id, s, r from T order by id limit 2"), "1,2");
}

TEST_F(TableScanTest, AFailedPageEndsTheScanAsBroken) {
  Row row;
  row.scan.Begin(session_.get());
  row.scan.SetPaging(true, 2, "select nope from T where id > ?");
  row.scan.SetPageKeyColumn(0);
  EXPECT_EQ(Ids(row, "select id, s, r from T order by id limit 2"), "1,2");
  EXPECT_TRUE(row.scan.Broken());
  EXPECT_NE(row.scan.Error().find("nope"), std::string::npos) << row.scan.Error();
  row.scan.ClearBroken();
  EXPECT_FALSE(row.scan.Broken());
  // A new scan starts unbroken and plain.
  row.scan.Begin(session_.get());
  EXPECT_FALSE(row.scan.Paged());
  EXPECT_TRUE(row.scan.Error().empty());
}

}  // namespace
