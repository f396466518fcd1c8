// The preview's summary line and rows' table.

#include "app/rule_preview_text.h"

#include <gtest/gtest.h>

#include "engine/rule_preview.h"

namespace {

// Gives a preview whose table was read, with the three counts set and the rest left at its
// defaults, so a case adds just the field it is about.
RulePreview Read(int32_t rows, int64_t checked, int64_t reported) {
  RulePreview p;
  p.tableRead = true;
  p.rowsRead = rows;
  p.rowsChecked = checked;
  p.rowsReported = reported;
  return p;
}

TEST(RulePreviewTextTest, SummaryLines) {
  // The unread state is decided before the counts: they are zero here too, and would otherwise
  // give the text for an empty table.
  RulePreview unread;
  RulePreview clean = Read(1000, 1000, 1);
  clean.statementCount = 1;
  RulePreview undecided = Read(300, 300, 2);
  undecided.undecidedRows = 3;
  // The kind picks the wording: 0 counts rows found wrong, 1 counts rows acted on and statements
  // made. The filter flag changes the text of an empty result, but not that of 1,000 checked rows.
  struct Case {
    RulePreview preview;
    int32_t kind;
    bool filtered;
    const char* want;
  } cases[] = {
      {unread, 0, false, "The table could not be read."},
      {Read(0, 0, 0), 0, false, "The table has no rows to check."},
      {Read(0, 0, 0), 1, true, "No row passes the row filter."},
      {Read(300, 300, 17), 0, false, "300 rows checked: 17 found wrong."},
      {Read(1000, 1000, 1234), 0, true,
       "1,000 rows checked (the first 1,000 rows of the table): 1,234 found wrong."},
      {clean, 1, false,
       "1,000 rows checked (the first 1,000 rows of the table): 1 row acted on, 1 statement made "
       "(none is executed)."},
      {undecided, 0, false, "300 rows checked: 2 found wrong, 3 undecided."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(PreviewSummary(c.preview, c.kind, c.filtered), c.want);
  }
}

TEST(RulePreviewTextTest, HeadersAndCells) {
  RulePreview p = Read(3, 3, 1);
  ReportRecord r;
  r.row = 2;
  r.keyValues = "7,x";
  r.value = "NULL";
  r.newValue = "n/a";
  p.rows.push_back(r);
  EXPECT_EQ(PreviewHeaders(p, 0), (std::vector<std::string>{"Row", "Key", "Value"}));
  // Until key names are set the heading falls back to "Key"; once set, they are used unchanged.
  p.keyNames = "id,code";
  EXPECT_EQ(PreviewHeaders(p, 1),
            (std::vector<std::string>{"Row", "id,code", "Value", "New value"}));
  // The record has a new value, yet kind 0 leaves it out, so the cells match that kind's three
  // headings.
  EXPECT_EQ(PreviewCells(p, 0, 0), (std::vector<std::string>{"2", "7,x", "NULL"}));
  EXPECT_EQ(PreviewCells(p, 0, 1), (std::vector<std::string>{"2", "7,x", "NULL", "n/a"}));
}

}  // namespace
