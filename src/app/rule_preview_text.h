#pragma once
// The texts the rule editors show for a preview (engine/rule_preview.h): a
// summary line and the rows' table, without widgets.

#include <cstdint>
#include <string>
#include <vector>

struct RulePreview;

// One line: "1,000 rows checked (the first 1,000 rows of the table): 17
// found wrong." for a verification rule (kind 0); "... : 17 rows acted on, 12
// statements made (none is executed)." for a cleaning rule (kind 1). A
// preview that read no table says "The table could not be read." and a
// preview whose table had no row "The table has no rows to check." (with
// the row filter: "No row passes the row filter."); `filtered` says
// whether the rule has one.
std::string PreviewSummary(const RulePreview& preview, int32_t kind, bool filtered);

// The headers of the rows' table: "Row", the key column names (or "Key"
// when there are none), "Value", and for a cleaning rule "New value".
std::vector<std::string> PreviewHeaders(const RulePreview& preview, int32_t kind);

// The cells of row `i` of the preview in the headers' order.
// REQUIRES: i < preview.rows.size().
std::vector<std::string> PreviewCells(const RulePreview& preview, size_t i, int32_t kind);
