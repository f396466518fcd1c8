// A tab-separated report split into the report page's rows and cells.
#include "app/tab_report_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Cells(const TabReportTable& t) {
  Rows out;
  for (size_t r = 0; r < t.RowCount(); ++r) {
    out.emplace_back();
    for (size_t c = 0; c < t.FieldCount(r); ++c) out.back().emplace_back(t.Field(r, c));
  }
  return out;
}

TEST(TabReportTableTest, LinesAndFieldsAsTheFileHoldsThem) {
  const struct {
    const char* text;
    Rows rows;
    size_t columns;
  } kCases[] = {
      {"", {}, 0},
      {"\r\n", {{""}}, 1},
      {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}, 2},
      // LF only, and a last line without its end.
      {"a\tb\nc", {{"a", "b"}, {"c"}}, 2},
      // Empty fields stay; the escapes of the writer stay visible.
      {"1\t\t\\tGary \\n\t\r\n", {{"1", "", "\\tGary \\n", ""}}, 4},
      // A CR inside a line is part of its field.
      {"x\ry\tz\r\n", {{"x\ry", "z"}}, 2},
  };
  for (const auto& c : kCases) {
    TabReportTable t;
    t.Parse(c.text);
    EXPECT_EQ(Cells(t), c.rows) << c.text;
    EXPECT_EQ(t.ColumnCount(), c.columns) << c.text;
  }
}

TEST(TabReportTableTest, HeaderLinesAndFieldsPastALinesEnd) {
  TabReportTable t;
  t.Parse("Row\tKey: id\tWrong Value\tApplied Rule\r\n12\t7\tx\r\nRow\tNo Primary Key\r\n");
  ASSERT_EQ(t.RowCount(), 3u);
  EXPECT_TRUE(t.IsHeader(0));
  EXPECT_FALSE(t.IsHeader(1));
  EXPECT_TRUE(t.IsHeader(2));
  EXPECT_EQ(t.Field(1, 3), "");
  EXPECT_EQ(t.Field(1, 99), "");
  // A second parse replaces the first.
  t.Parse("Rows\t1\r\n");
  ASSERT_EQ(t.RowCount(), 1u);
  EXPECT_FALSE(t.IsHeader(0));
}

}  // namespace
