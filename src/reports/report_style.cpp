// The style sheet of the execution reports (reports/report_html.h).
//
// Qt's rich text (the window's report pages) stops reading a style sheet at
// the first selector it cannot parse, such as :nth-child(4): rules that use
// one come after every rule Qt needs (the value marks, NULL, the statuses).

#include "reports/report_html.h"

const char* const report_html::kExecutionStyle = R"(body { font-family: "DejaVu Sans", "Segoe UI", Helvetica, Arial, sans-serif; font-size: 14px; color: #1d1d1d; margin: 16px 24px; line-height: 1.35; }
h3 { text-align: center; margin: 8px 0 14px; font-size: 20px; }
h4 { font-size: 16px; margin: 22px 0 6px; }
table { border-collapse: collapse; margin: 0 0 10px; }
td { border: 1px solid #8c8c8c; padding: 3px 6px; vertical-align: top; }
tr[bgcolor] td { background: #e6e6e6; }
td.num { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
table.summary thead td { white-space: nowrap; }
tbody tr:nth-child(even) td { background: #f7f7f7; }
a { color: #0b57a8; }
.group { margin: 22px 0 6px; font-size: 15px; }
.group .about { color: #444; }
.ws { background: #ffd966; color: #6b4500; border-radius: 2px; padding: 0 1px; }
.ctl { background: #f9c5c5; color: #7a0d0d; border-radius: 2px; padding: 0 1px; }
.null { font-family: "DejaVu Sans", sans-serif; font-size: 11px; font-weight: bold; letter-spacing: 0.5px; color: #fff; background: #6d6d6d; border-radius: 3px; padding: 1px 5px; }
.empty { font-family: "DejaVu Sans", sans-serif; font-size: 11px; font-style: italic; color: #6d6d6d; border: 1px dashed #8c8c8c; border-radius: 3px; padding: 0 5px; }
.passed { color: #1b6e20; font-weight: bold; }
.failed { color: #b3261e; font-weight: bold; }
.norun { color: #8f4c00; font-weight: bold; }
.more { color: #444; font-style: italic; margin: 0 0 14px; }
.top { font-size: 12px; }
table.verification tbody td:nth-child(4), table.cleaning tbody td:nth-child(4), table.cleaning tbody td:nth-child(5) { white-space: pre-wrap; font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 13px; word-break: break-word; }
@media screen { section { content-visibility: auto; } }
@media print {
  body { margin: 0; font-size: 10pt; }
  table.verification tbody td:nth-child(4), table.cleaning tbody td:nth-child(4), table.cleaning tbody td:nth-child(5) { font-size: 9pt; }
  a { color: inherit; text-decoration: none; }
  .top { display: none; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  .group, h4 { break-after: avoid; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";
