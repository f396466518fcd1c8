// The statements of a table's scan on real SQLite files: the row filter
// with a worker's range, the narrow select list, the plan comparison that
// decides whether it may be used, and key pages (not for SQLite).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scan_query.h"
#include "engine_fixture.h"

namespace {

using enginetest::MakeRule;
using enginetest::SqliteExec;

class ScanQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("scan.db");
    SqliteExec(path_, R"(
      create table W (id integer primary key, a text, b text, c text, "d e" text, f text);
      create table W2 (x text, y text);
      create table C (id integer primary key, a text, b text, c text);
      create index C_a on C (a);
      insert into C values (1, 'q', 'r', 's');
    )");
    db_ = enginetest::Connect(0, "Database=" + path_);
  }

  // The subject of a scan of `table` (quoted) with `rules` of `kind`
  // (borrowed).
  static ScanSubject Subject(const std::string& table, std::vector<std::string> key,
                             std::vector<const Rule*> rules, int32_t kind = 0) {
    ScanSubject s;
    s.table = "\"" + table + "\"";
    s.hasKey = !key.empty();
    s.key = std::move(key);
    s.rules = std::move(rules);
    s.kind = kind;
    return s;
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<CDB> db_;
};

TEST_F(ScanQueryTest, FilterJoinsTheRowFilterAndTheRange) {
  struct Case {
    const char* where;
    const char* range;
    const char* filter;
  } cases[] = {
      {"", "", ""},
      {"a > 1", "", " where a > 1\n"},
      {"", "rowid >= 5", " where rowid >= 5\n"},
      // The filter stays one expression, and a line comment at its end
      // ends before the range.
      {"a = 1 or b = 2 -- note", "rowid < 9", " where (a = 1 or b = 2 -- note\n) and rowid < 9\n"},
  };
  for (const Case& c : cases) {
    ScanSubject s = Subject("W", {"id"}, {});
    s.where = c.where;
    s.range = c.range;
    EXPECT_EQ(ScanQuery(*db_, s).Filter(), c.filter) << c.where << " / " << c.range;
  }
}

// A scan reads the columns its rules can use: the rule's column, the key,
// and every column a text of a rule names; all of them where a cleaning
// run's statements need them or nothing narrower is possible.
TEST_F(ScanQueryTest, ColumnsAreThoseTheRulesCanUse) {
  Rule ref = MakeRule("W", "a", kCheckCompareValue, "@'b'", kOpEqual);
  Rule formula = MakeRule("W", "a", kCheckCompareValue, "$$(@'d e' + 1)", kOpLess);
  Rule keyed = MakeRule("W", "a", kCheckIsNull);
  keyed.Key = {"[f]"};
  Rule bounds = MakeRule("W", "f", kCheckInRange);
  bounds.from = "@'a'";
  bounds.to = "$$(@'b')";
  Rule action = MakeRule("W", "a", kCheckIsNull);
  action.ActParams = "@'c'";
  const Rule plain = MakeRule("W", "a", kCheckIsNull);
  const Rule missing = MakeRule("W", "zz", kCheckIsNull);
  const Rule text = MakeRule("W", "a", kCheckCompareValue, "abc", kOpEqual);
  const Rule w2ref = MakeRule("W2", "x", kCheckCompareValue, "@'y'", kOpEqual);
  const Rule w2 = MakeRule("W2", "x", kCheckIsNull);
  struct Case {
    const char* what;
    ScanSubject subject;
    const char* columns;
  } cases[] = {
      {"column", Subject("W", {"id"}, {&plain}), "\"id\", \"a\""},
      {"reference", Subject("W", {"id"}, {&ref}), "\"id\", \"a\", \"b\""},
      {"formula", Subject("W", {"id"}, {&formula}), "\"id\", \"a\", \"d e\""},
      {"key list", Subject("W", {"id"}, {&keyed}), "\"id\", \"a\", \"f\""},
      {"bounds", Subject("W", {"id"}, {&bounds}), "\"id\", \"a\", \"b\", \"f\""},
      {"action text", Subject("W", {"id"}, {&action}), "\"id\", \"a\", \"c\""},
      {"two rules", Subject("W", {"id"}, {&ref, &formula}, 1), "\"id\", \"a\", \"b\", \"d e\""},
      // A rule whose column the table lacks: the key still gives the rows.
      {"missing column", Subject("W", {"id"}, {&missing}), "\"id\""},
      // ... and without a key, the first column.
      {"missing, no key", Subject("W", {}, {&missing}), "\"id\""},
      // Every column needed: the table as it is.
      {"every column", Subject("W2", {}, {&w2ref}), "*"},
      // Without a key: a verification reads what it needs, a cleaning run all.
      {"no key", Subject("W2", {}, {&w2}), "\"x\""},
      {"no key, cleaning", Subject("W2", {}, {&w2}, 1), "*"},
      // A name in a text that is no reference costs a column, never a miss.
      {"plain text", Subject("W", {"id"}, {&text}), "\"id\", \"a\", \"b\", \"c\""},
      // A table that cannot be described reads as "select *" does (and
      // fails as it does).
      {"no such table", Subject("NoSuch", {}, {&plain}), "*"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScanQuery(*db_, c.subject).Columns(), c.columns) << c.what;

  ScanSubject every = Subject("W", {"id"}, {&plain});
  every.readEveryColumn = true;
  EXPECT_EQ(ScanQuery(*db_, every).Columns(), "*");
}

// The narrow list is used only where the plans of both selects agree: a
// few columns that a covering index holds are read in the table's own order,
// as "select *" reads them.
TEST_F(ScanQueryTest, SelectKeepsTheOrderOfSelectStar) {
  const Rule on_a = MakeRule("C", "a", kCheckIsNull);
  const Rule on_b = MakeRule("C", "b", kCheckIsNull);
  struct Case {
    const char* what;
    const Rule* rule;
    const char* where;
    const char* select;
  } cases[] = {
      {"table scan", &on_b, "", "select \"id\", \"b\" from \"C\""},
      {"covering index", &on_a, "", "select \"id\", \"a\" from \"C\" not indexed"},
      // Both searches use the index: the same order.
      {"indexed filter", &on_a, "a > 'p'", "select \"id\", \"a\" from \"C\" where a > 'p'\n"},
      {"filter, table scan", &on_b, "b = 'r'", "select \"id\", \"b\" from \"C\" where b = 'r'\n"},
  };
  for (const Case& c : cases) {
    ScanSubject s = Subject("C", {"id"}, {c.rule});
    s.where = c.where;
    const std::string select = ScanQuery(*db_, s).Select();
    EXPECT_EQ(select, c.select) << c.what;
    // The statement reads the table's one row.
    ASSERT_TRUE(CDB::isOK(db_->ExecuteOne(select, 0))) << c.what << ": " << db_->LastError;
    EXPECT_TRUE(CDB::isOK(db_->Fetch(0))) << c.what;
    db_->CloseCursor(0);
  }
  // Every column: "select *", with the filter.
  ScanSubject every = Subject("C", {"id"}, {&on_a});
  every.readEveryColumn = true;
  every.range = "rowid >= 1";
  EXPECT_EQ(ScanQuery(*db_, every).Select(), "select * from \"C\" where rowid >= 1\n");
}

// SQLite keeps no estimate: the scan's rows are counted, with the filter
// and the range; a filter that fails fails the count.
TEST_F(ScanQueryTest, CountRowsCountsWhatTheScanReads) {
  SqliteExec(path_, "insert into C values (2, 'p', null, null), (3, 'z', 'r', null);");
  const Rule on_a = MakeRule("C", "a", kCheckIsNull);
  struct Case {
    const char* where;
    const char* range;
    int32_t rows;  // -1: the count fails
  } cases[] = {
      {"", "", 3},
      {"b = 'r'", "", 2},
      {"", "rowid >= 2", 2},
      {"b = 'r'", "rowid >= 2", 1},
      {"no_such_column = 1", "", -1},
  };
  for (const Case& c : cases) {
    ScanSubject s = Subject("C", {"id"}, {&on_a});
    s.where = c.where;
    s.range = c.range;
    int32_t rows = -7;
    const bool counted = ScanQuery(*db_, s).CountRows(rows);
    EXPECT_EQ(counted, c.rows >= 0) << c.where << " / " << c.range;
    EXPECT_EQ(rows, counted ? c.rows : -7) << c.where << " / " << c.range;
    db_->CloseCursor(0);
  }
}

// SQLite streams its results: its scans never read key pages.
TEST_F(ScanQueryTest, SqliteReadsNoKeyPages) {
  const Rule on_a = MakeRule("C", "a", kCheckIsNull);
  ScanQuery::Pages pages;
  pages.first = "untouched";
  EXPECT_FALSE(ScanQuery(*db_, Subject("C", {"id"}, {&on_a})).KeyPages(100, pages));
  EXPECT_EQ(pages.first, "untouched");
  EXPECT_TRUE(pages.next.empty());
}

}  // namespace
