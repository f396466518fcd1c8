/*
 * Answers text and setting-key lookups for the execution pages from constant tables indexed by
 * column, with kind 0 choosing the verification texts and other kinds the cleaning texts.
 */
#include "app/execution_page_texts.h"

#include "app/program_settings.h"

namespace {

// Each of these tables needs kColumnCount entries in the same column order, because InRange checks
// against that constant and not against the array's own size.
constexpr const char* kVerificationColumns[] = {"Database Object", "Rows", "Rules Checked",
                                                "Not Matched"};
constexpr const char* kCleaningColumns[] = {"Database Object", "Rows", "Rules", "Changes"};
constexpr const char* kWidthKeys[] = {setting::kLogWidth1, setting::kLogWidth2,
                                      setting::kLogWidth3, setting::kLogWidth4};

bool InRange(int32_t column) { return column >= 0 && column < execution_text::kColumnCount; }

}  // namespace

const char* ExecutionCaption(int32_t kind) {
  return kind == 0 ? execution_text::kVerificationCaption : execution_text::kCleaningCaption;
}

const char* ExecutionColumn(int32_t kind, int32_t column) {
  if (!InRange(column)) return "";
  return kind == 0 ? kVerificationColumns[column] : kCleaningColumns[column];
}

const char* ExecutionWidthKey(int32_t column) { return InRange(column) ? kWidthKeys[column] : ""; }
