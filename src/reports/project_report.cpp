// The project report: the project's properties and every rule as a sentence.

#include <cstdio>

#include "common/log.h"
#include "project/project_properties.h"
#include "project/rule_collection.h"
#include "reports/report_html.h"
#include "reports/report_writer.h"

using report_html::kTableAttributes;

// Writes one table for one of the two rule groups: kind 0 takes the rules whose isVeldra is 0, any
// other kind takes the rest. A group with no rules still gets its heading and header row.
void ReportWriter::RuleTable(const RuleCollection& rules, int32_t kind) {
  int count = 0;
  // Both sides are reduced to bool before comparing, so isVeldra 2 with kind 1 still counts. The
  // total is needed before the rows because the heading comes first.
  for (const Rule& r : rules.Rules()) count += (r.isVeldra != 0) == (kind != 0);
  char heading[96];
  std::snprintf(heading, sizeof heading,
                kind != 0 ? "Cleaning Rules, %d item%s" : "Verification Rules, %d item%s", count,
                count == 1 ? "" : "s");
  html_.Text(std::string("<p align=center><h3>") + heading + "</h3></p>");
  html_.Table(1, 1, kTableAttributes);
  WritePropertyRow(kind != 0 ? "Cleaning Rule" : "Verification Rule, expected data is",
                   "Description", 1);
  for (const Rule& r : rules.Rules()) {
    // Must stay the exact opposite of the counting test above, or the heading's number and the
    // rows disagree.
    if ((r.isVeldra != 0) != (kind != 0)) continue;
    // The placeholder for an empty note is already markup, so it bypasses Escape, which would turn
    // its ampersand into visible text.
    PropertyRowHtml(HTML::Escape(r.Describe()), r.note.empty() ? "&nbsp;" : HTML::Escape(r.note),
                    0);
  }
  html_.Table(0, 1, nullptr);
}

ReportStatus ReportWriter::WriteProjectReport(const std::string& path, const RuleCollection& rules,
                                              const ProjectProperties& properties) {
  // Leaves before any output call when the file could not be created.
  if (CreateReportFile(path) != 0) return ReportStatus::kNotCreated;
  const std::string created = report_html::LocalTime("%d-%b-%Y %H:%M");
  OpenHtmlDocument("Project Report", nullptr);
  html_.Table(1, 1, kTableAttributes);
  WritePropertyRow("Property", "Value", 1);
  WritePropertyRow("QOR Data Veldra", CLog::Version(0), 0);
  WritePropertyRow("Report Created", created, 0);
  WritePropertyRow("Connection", connection_, 0);
  // Author and description are dropped when empty, while the two report file rows are written
  // regardless.
  if (!properties.author.empty()) WritePropertyRow("Author", properties.author, 0);
  if (!properties.description.empty()) WritePropertyRow("Description", properties.description, 0);
  WritePropertyRow("Verification Report File", properties.verifyReport, 0);
  WritePropertyRow("Cleaning Report File", properties.clearReport, 0);
  // Ends the property table first, since RuleTable writes a heading and opens a table of its own.
  html_.Table(0, 1, nullptr);
  RuleTable(rules, 0);
  RuleTable(rules, 1);
  html_.Close(1);
  return Finish();
}
