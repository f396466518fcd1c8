#pragma once
// ReportRecord: one cell a run reported, a plain value. A verification run
// reports a wrong value; a cleaning run a value it changes or a row it
// deletes. The writer keeps its records packed (report_writer.h) and hands
// them out as this type.

#include <cstdint>
#include <string>

struct ReportRecord {
  std::string table;        // the table of the rule
  std::string column;       // the column of the rule
  std::string where;        // the rule's row filter, may be empty
  std::string keyValues;    // the row's key values joined by ","
  std::string value;        // the wrong (or old) value; "NULL" for a NULL column
  std::string newValue;     // cleaning: the new value or the action's text; else ""
  std::string appliedRule;  // the rule's note or description (+ " (compared value)")
  uint32_t row = 0;         // the row's number in the run's scan of the table, from 1
  // The value (new value) was a NULL; its text is then "NULL" all the same,
  // which the tab-separated form writes and an HTML report shows apart from
  // a text "NULL".
  bool valueNull = false;
  bool newValueNull = false;

  bool operator==(const ReportRecord&) const = default;
};
