#pragma once
// Internal to the report writer (use reports/report_writer.h): what the
// execution and the project report share of their HTML.

#include <string>

namespace report_html {

// The attributes of every table of both reports.
inline constexpr const char* kTableAttributes =
    "border=1 cellpadding=3 cellspacing=0 width=\"100%\" bordercolorlight=\"#000000\" "
    "style=\"border-collapse: collapse\" bordercolor=\"#111111\"";

// The attributes of a header row: grey.
inline constexpr const char* kHeaderRowAttributes = "bgcolor=#e6e6e6";

// The style sheet of an execution report, written into its head: the look
// of the summary, the groups and the marks of reports/visible_value.h, and
// a print form (no page breaks inside a row, table headers repeated on every
// page, colours kept).
extern const char* const kExecutionStyle;

// The current local time through strftime's `format` (month names follow
// the C library's locale); "" when it does not fit.
std::string LocalTime(const char* format);

}  // namespace report_html
