#include "app/tab_report_table.h"

#include <algorithm>
#include <utility>

void TabReportTable::Parse(std::string text) {
  text_ = std::move(text);
  fields_.clear();
  lines_.clear();
  columns_ = 0;
  const size_t n = text_.size();
  size_t start = 0;
  while (start < n) {
    size_t end = text_.find('\n', start);
    const size_t next = end == std::string::npos ? n : end + 1;
    if (end == std::string::npos) end = n;
    if (end > start && text_[end - 1] == '\r') --end;
    lines_.push_back(static_cast<uint32_t>(fields_.size()));
    size_t field = start;
    for (;;) {
      size_t tab = text_.find('\t', field);
      if (tab == std::string::npos || tab > end) tab = end;
      fields_.push_back({static_cast<uint32_t>(field), static_cast<uint32_t>(tab - field)});
      if (tab == end) break;
      field = tab + 1;
    }
    columns_ = std::max(columns_, fields_.size() - lines_.back());
    start = next;
  }
}

size_t TabReportTable::FieldCount(size_t row) const {
  const size_t first = lines_[row];
  const size_t last = row + 1 < lines_.size() ? lines_[row + 1] : fields_.size();
  return last - first;
}

std::string_view TabReportTable::Field(size_t row, size_t column) const {
  if (column >= FieldCount(row)) return {};
  const Span s = fields_[lines_[row] + column];
  return std::string_view(text_).substr(s.begin, s.size);
}
