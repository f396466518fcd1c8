#pragma once
// The texts of the two execution pages and the log page, and the settings
// that keep the execution pages' column widths. Kind 0 is the verification
// page, kind 1 (or any other value) the cleaning page.

#include <cstdint>

namespace execution_text {
inline constexpr char kVerificationCaption[] = "     Data Verification Rules Execution";
inline constexpr char kCleaningCaption[] = "     Data Clearing Rules Execution";
inline constexpr char kExecutionHelp[] = "logs.html";
inline constexpr int32_t kColumnCount = 4;
inline constexpr char kLogCaption[] = " Log";
inline constexpr char kLogHelp[] = "log.html";
inline constexpr char kLogNote[] =
    "This window shows the last log rows only. Use menu Tools->Log file->View to view complete one.";
}  // namespace execution_text

// The caption of the execution page of `kind`.
const char* ExecutionCaption(int32_t kind);
// The heading of column `column` (0 to 3) of the execution page of `kind`;
// "" for a column out of range.
const char* ExecutionColumn(int32_t kind, int32_t column);
// The setting that keeps the width of column `column` (0 to 3): "LOG_W1" to
// "LOG_W4", shared by both pages; "" out of range.
const char* ExecutionWidthKey(int32_t column);
