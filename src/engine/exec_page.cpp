/*
 * Keeps the page's lines in a vector and calls onChange, when set, after each accepted change; an
 * out-of-range SetText returns before that call.
 */
#include "engine/exec_page.h"

int32_t ExecutionPage::AddLine(const std::string& first) {
  lines_.push_back(Line{first, "", "", ""});
  if (onChange) onChange();
  return static_cast<int32_t>(lines_.size() - 1);
}

void ExecutionPage::SetText(int32_t line, int32_t column, const std::string& text) {
  if (line < 0 || static_cast<size_t>(line) >= lines_.size() || column < 1 || column > 4) return;
  lines_[line][column - 1] = text;
  if (onChange) onChange();
}

void ExecutionPage::Clear() {
  lines_.clear();
  if (onChange) onChange();
}

const std::string& ExecutionPage::Text(int32_t line, int32_t column) const {
  // Static, so that the reference returned for a bad position outlives the call.
  static const std::string kEmpty;
  if (line < 0 || static_cast<size_t>(line) >= lines_.size() || column < 1 || column > 4)
    return kEmpty;
  return lines_[line][column - 1];
}
