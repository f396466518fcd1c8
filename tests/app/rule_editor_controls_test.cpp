// The visibility tables of the rule editors, one test per row: every check
// type code (and -1, no selection) against the codes the row names.

#include "app/rule_editor_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/rule_editor_state.h"
#include "project/rule.h"

namespace {

struct Row {
  const char* name;
  EditorControl control;
  std::set<int32_t> shownFor;  // check type selections (-1: none)
  bool verificationOnly;
};

std::set<int32_t> AllBut(std::set<int32_t> left_out) {
  std::set<int32_t> out;
  for (int32_t c = -1; c < 12; ++c)
    if (!left_out.count(c)) out.insert(c);
  return out;
}

class CheckRowTest : public ::testing::TestWithParam<Row> {};

TEST_P(CheckRowTest, ShownExactlyForItsCheckTypes) {
  const Row& row = GetParam();
  for (int32_t kind = 0; kind <= 1; ++kind)
    for (int32_t code = -1; code < 12; ++code) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", check " + std::to_string(code));
      const bool want = row.shownFor.count(code) != 0 && !(row.verificationOnly && kind == 1);
      EXPECT_EQ(ControlShownForCheck(row.control, code, kind), want);

      // The editor's state answers the same for a rule of that check type.
      Rule r;
      r.colCheck = code == -1 ? 99 : code;
      RuleEditorState state(kind);
      state.Load(r, EditorTableSource(), CONN_INFO());
      EXPECT_EQ(state.Shown(row.control), want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CheckRowTest,
    ::testing::Values(Row{"Operation", EditorControl::kOperation, {0, 2}, false},
                      Row{"ValueEdit", EditorControl::kValueEdit, {-1, 0, 1, 2, 6, 8, 9}, false},
                      Row{"Range", EditorControl::kRange, {5}, false},
                      Row{"IgnoreCase", EditorControl::kIgnoreCase, AllBut({1, 3, 4, 10}), false},
                      Row{"ValueList", EditorControl::kValueList, {10, 11}, false},
                      Row{"Connection", EditorControl::kConnection, {2, 9}, true}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The action parameter edit: hidden for "set NULL", "do nothing" and no
// action; shown for every other action, whatever the check type.
TEST(ActionRowTest, ParametersHiddenOnlyForSetNullDoNothingAndNone) {
  const std::set<int32_t> hidden = {-1, 1, 2};
  for (int32_t action = -1; action < 11; ++action) {
    SCOPED_TRACE("action " + std::to_string(action));
    EXPECT_EQ(ActionParamsShown(action), hidden.count(action) == 0);
    for (int32_t check : {-1, 0, 5, 11}) {
      Rule r;
      r.isVeldra = 1;
      r.Action = action == -1 ? -5 : action;
      r.colCheck = check == -1 ? 99 : check;
      RuleEditorState cleaning(1);
      cleaning.Load(r, EditorTableSource(), CONN_INFO());
      EXPECT_EQ(cleaning.Shown(EditorControl::kActionParams), hidden.count(action) == 0);
      // The verification editor has no action controls at all.
      RuleEditorState verification(0);
      verification.Load(r, EditorTableSource(), CONN_INFO());
      EXPECT_FALSE(verification.Shown(EditorControl::kActionParams));
    }
  }
}

}  // namespace
