#pragma once
// ExecutionPage: the lines of an execution page as plain data. A run appends
// one line per table it prepares and writes its progress into the line's
// four columns: 1 "Database Object" (the table's progress text), 2 "Rows",
// 3 "Rules Checked" / "Rules", 4 "Not Matched" / "Changes". The window shows
// the lines; in console mode the runs leave the page alone.
//
// Not thread-safe.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ExecutionPage {
 public:
  using Line = std::array<std::string, 4>;

  // Appends a line whose first column is `first`; returns its index.
  int32_t AddLine(const std::string& first);
  // Puts `text` into column `column` (1 to 4) of line `line`. Out-of-range
  // positions are ignored.
  void SetText(int32_t line, int32_t column, const std::string& text);
  // Deletes every line.
  void Clear();

  size_t LineCount() const { return lines_.size(); }
  // Column `column` (1 to 4) of line `line`; "" for positions out of range.
  const std::string& Text(int32_t line, int32_t column) const;
  const std::vector<Line>& Lines() const { return lines_; }

  // Called after every change (the window repaints the list); may be empty.
  std::function<void()> onChange;

 private:
  std::vector<Line> lines_;
};
