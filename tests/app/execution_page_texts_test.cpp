/*
 * Checks the fixed texts of the execution page. The caption and the four column headings depend on
 * the kind, 0 for verification and 1 for clearing, while the width keys depend on the column
 * alone.
 */
#include "app/execution_page_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExecutionPageTextsTest, CaptionsColumnsAndWidthKeysOfBothKinds) {
  struct Case {
    int32_t kind;
    const char* caption;
    const char* columns[4];
  };
  const Case cases[] = {
      {0, "     Data Verification Rules Execution",
       {"Database Object", "Rows", "Rules Checked", "Not Matched"}},
      {1, "     Data Clearing Rules Execution", {"Database Object", "Rows", "Rules", "Changes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(std::string(ExecutionCaption(c.kind)), c.caption);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(std::string(ExecutionColumn(c.kind, i)), c.columns[i]);
    // Columns run from 0 to 3. An index outside gives an empty text and not null, from which
    // std::string could not be built.
    EXPECT_EQ(std::string(ExecutionColumn(c.kind, 4)), "");
    EXPECT_EQ(std::string(ExecutionColumn(c.kind, -1)), "");
  }
  const char* keys[] = {"LOG_W1", "LOG_W2", "LOG_W3", "LOG_W4"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(std::string(ExecutionWidthKey(i)), keys[i]);
  EXPECT_EQ(std::string(ExecutionWidthKey(4)), "");
}

}  // namespace
