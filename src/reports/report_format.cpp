/*
 * Turns a format code into display text by returning string literals from a switch.
 */
#include "reports/report_format.h"

const char* ReportFormatName(int32_t code) {
  switch (code) {
    case FormatHtml:
      return "HTML";
    case FormatExcel:
      return "Excel";
    case FormatText:
      return "Text";
    default:
      return "";
  }
}
