/*
 * Runs a table of texts and masks through LooksLikeDate, pinning that layout, padding and month
 * and day ranges must fit while a time after the date may follow.
 */
#include "engine/project_check.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectCheckDateTest, AValueIsADateWhenItIsLaidOutAsTheMask) {
  struct Case {
    const char* text;
    // Decides the outcome along with the text: "01.01.2021" fails under YYYY-MM-DD but passes
    // under DD.MM.YYYY.
    const char* mask;
    bool date;
  } cases[] = {
      {"2021-01-01", "YYYY-MM-DD", true},
      {"2021-01-01 12:30:00", "YYYY-MM-DD", true},  // a timestamp's date
      {"2021-01-01T12:30", "YYYY-MM-DD", true},
      {"01.01.2021", "YYYY-MM-DD", false},          // another layout
      {"2021/01/01", "YYYY-MM-DD", false},          // other separators
      {"2021-1-1", "YYYY-MM-DD", false},            // not zero-padded
      {"2021-13-01", "YYYY-MM-DD", false},          // no month 13
      {"2021-12-32", "YYYY-MM-DD", false},
      {"2021-00-10", "YYYY-MM-DD", false},
      {"2021-01-01x", "YYYY-MM-DD", false},
      {"", "YYYY-MM-DD", false},
      {"today", "YYYY-MM-DD", false},
      {"01.01.2021", "DD.MM.YYYY", true},
      {"01-JAN-21", "DD-MON-YY", true},
      {"01-jan-21", "DD-MON-YY", true},
      {"01-JUX-21", "DD-MON-YY", false},
      {"1210131", "CYYMMDD", true},
  };
  // EXPECT_EQ lets later rows run after a mismatch, and the streamed text and mask tell which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(LooksLikeDate(c.text, c.mask), c.date) << c.text << " " << c.mask;
}

}  // namespace
