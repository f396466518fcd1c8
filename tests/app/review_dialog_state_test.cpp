/*
 * Checks which controls ControlsFor allows in three phases of a dialog, and the text of its cancel
 * button, by walking a table with one row of expected values per phase.
 */
#include "app/review_dialog_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReviewDialogStateTest, WhatWorksInEachPhase) {
  struct Case {
    ReviewPhase phase;
    bool selection, execute, cancel, closable;
    const char* cancelText;
  };
  const Case cases[] = {
      {ReviewPhase::kChoosing, true, true, true, true, "Cancel"},
      {ReviewPhase::kExecuting, false, false, false, false, "Cancel"},
      {ReviewPhase::kDone, false, false, true, true, "Close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    const ReviewControls got = ControlsFor(c.phase);
    EXPECT_EQ(got.selection, c.selection);
    EXPECT_EQ(got.execute, c.execute);
    EXPECT_EQ(got.cancel, c.cancel);
    EXPECT_EQ(got.closable, c.closable);
    // Compared as std::string so that the characters count and not the address of the literal.
    EXPECT_EQ(std::string(got.cancelText), c.cancelText);
  }
}

}  // namespace
