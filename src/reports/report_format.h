#pragma once
// ReportFormat: the form of an execution report, the index of the entry
// chosen in a "Report Format" combo. The writer tests only for 0: every
// other code, also one outside the table, writes the tab-separated form.

#include <cstdint>

enum ReportFormat : int32_t {
  FormatHtml = 0,   // "HTML": an HTML document
  FormatExcel = 1,  // "Excel": tab-separated lines, CR LF line ends
  FormatText = 2,   // "Text": the same lines as "Excel"
};

// The display text of a format code ("HTML", "Excel", "Text"); "" for a code
// outside the table. The text is static; never free it.
const char* ReportFormatName(int32_t code);
