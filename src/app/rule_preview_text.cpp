// The preview's texts.

#include "app/rule_preview_text.h"

#include "engine/rule_preview.h"

namespace {

// 1234567 as "1,234,567".
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  // The digits before the first full group of three: 1 for "1234567", 0 for "123456".
  const size_t lead = digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For "1234567" the test holds at i = 1 and i = 4. With a lead of 0 it would hold at i = 0
    // too, hence i > 0. Adding 3 before subtracting keeps the unsigned value from wrapping.
    if (i > 0 && (i + 3 - lead) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::string Rows(int64_t n) { return Grouped(n) + (n == 1 ? " row" : " rows"); }

}  // namespace

std::string PreviewSummary(const RulePreview& preview, int32_t kind, bool filtered) {
  // Tested first, so that an unread table is not reported as an empty one.
  if (!preview.tableRead) return "The table could not be read.";
  if (preview.rowsRead == 0)
    return filtered ? "No row passes the row filter." : "The table has no rows to check.";
  std::string text = Rows(preview.rowsChecked) + " checked";
  if (preview.rowsRead >= RulePreview::kRowLimit)
    text += " (the first " + Grouped(RulePreview::kRowLimit) + " rows of the table)";
  text += ": ";
  if (kind == 0) {
    text += Grouped(preview.rowsReported) + " found wrong";
  } else {
    // Rows and statements take their singular separately: "1 row acted on, 3 statements made".
    text += Rows(preview.rowsReported) + " acted on, " + Grouped(preview.statementCount) +
            (preview.statementCount == 1 ? " statement" : " statements") +
            " made (none is executed)";
  }
  if (preview.undecidedRows > 0) text += ", " + Grouped(preview.undecidedRows) + " undecided";
  return text + ".";
}

std::vector<std::string> PreviewHeaders(const RulePreview& preview, int32_t kind) {
  std::vector<std::string> h = {"Row", preview.keyNames.empty() ? "Key" : preview.keyNames,
                                "Value"};
  // PreviewCells adds its fourth cell under the same test; the two must agree or cells and headers
  // no longer line up.
  if (kind == 1) h.emplace_back("New value");
  return h;
}

std::vector<std::string> PreviewCells(const RulePreview& preview, size_t i, int32_t kind) {
  const ReportRecord& r = preview.rows[i];
  std::vector<std::string> cells = {std::to_string(r.row), r.keyValues, r.value};
  if (kind == 1) cells.push_back(r.newValue);
  return cells;
}
