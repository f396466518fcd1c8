#pragma once
// TabReportTable: a tab-separated execution report ("Excel" and "Text")
// split into lines and fields, for the report page's table. Each line is a
// row, each tab-separated field a cell, as the file holds it: the report's
// escapes (\t, \r, \n, \\ inside a value) stay visible as written. A group's
// header line ("Row", the key text, "Wrong Value", ...) is told from a
// record's line by its first field, "Row", where a record has its row
// number.
//
// The text is kept once; the fields are offsets into it. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TabReportTable {
 public:
  // Replaces the content by `text`: lines end in CR LF or LF, a last line
  // without an end counts as well, an empty text is no row.
  void Parse(std::string text);

  size_t RowCount() const { return lines_.size(); }
  // The most fields any line has.
  size_t ColumnCount() const { return columns_; }
  // The field `column` of line `row`; "" past the fields of that line.
  // REQUIRES: row < RowCount().
  std::string_view Field(size_t row, size_t column) const;
  // The number of fields of line `row`. REQUIRES: row < RowCount().
  size_t FieldCount(size_t row) const;
  // True for a group's header line. REQUIRES: row < RowCount().
  bool IsHeader(size_t row) const { return Field(row, 0) == "Row"; }

 private:
  struct Span {
    uint32_t begin, size;
  };
  std::string text_;
  std::vector<Span> fields_;
  std::vector<uint32_t> lines_;  // index of each line's first field in fields_
  size_t columns_ = 0;
};
