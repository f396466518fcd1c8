// The visibility tables of the rule editors.

#include "app/rule_editor_controls.h"

#include <iterator>

#include "project/enums.h"

namespace {

// A code absent from a list hides the control. As -1 is not in this one, the operation combo is
// hidden while no check type is selected.
constexpr int32_t kOperationChecks[] = {kCheckCompareValue, kCheckCompareQuery};
// -1 included: a rule whose check type is unknown still shows its value.
constexpr int32_t kValueEditChecks[] = {-1,
                                        kCheckCompareValue,
                                        kCheckMatchRegex,
                                        kCheckCompareQuery,
                                        kCheckContains,
                                        kCheckInValueList,
                                        kCheckInQueryResult};
constexpr int32_t kRangeChecks[] = {kCheckInRange};
// The one list read the other way round: these are the checks for which the case option is hidden,
// so it is shown for -1 and for a check type added later.
constexpr int32_t kNoCaseChecks[] = {kCheckMatchRegex, kCheckIsNull, kCheckIsEmpty,
                                     kCheckKnownData};
constexpr int32_t kValueListChecks[] = {kCheckKnownData, kCheckInLibrary};
constexpr int32_t kConnectionChecks[] = {kCheckCompareQuery, kCheckInQueryResult};

bool Listed(const int32_t* codes, size_t count, int32_t code) {
  for (size_t i = 0; i < count; ++i)
    if (codes[i] == code) return true;
  return false;
}

}  // namespace

// One row per control: the lookup stops at the first match, so a second row for the same control
// would have no effect.
const CheckVisibilityRow kCheckVisibility[] = {
    {EditorControl::kOperation, false, kOperationChecks, std::size(kOperationChecks)},
    {EditorControl::kValueEdit, false, kValueEditChecks, std::size(kValueEditChecks)},
    {EditorControl::kRange, false, kRangeChecks, std::size(kRangeChecks)},
    {EditorControl::kIgnoreCase, true, kNoCaseChecks, std::size(kNoCaseChecks)},
    {EditorControl::kValueList, false, kValueListChecks, std::size(kValueListChecks)},
    {EditorControl::kConnection, false, kConnectionChecks, std::size(kConnectionChecks)},
};
// The extern declarations in the header give these constants external linkage; without them a
// const at namespace scope would stay private to its source file.
const size_t kCheckVisibilityRows = std::size(kCheckVisibility);

// Holding -1 here hides the parameter edit while no action is selected.
const int32_t kActionParamsHidden[] = {-1, kActSetNull, kActDoNothing};
const size_t kActionParamsHiddenCount = std::size(kActionParamsHidden);

// Turns any code outside the list, negative or too large, into -1, the one value the tables know
// for "no selection".
int32_t CheckSelection(int32_t colCheck) {
  return colCheck >= 0 && colCheck < kCheckTypeCount ? colCheck : -1;
}

// The kind is settled before the table is read, because the rows know only check types. `check` is
// used as given, so a rule's raw code should pass through CheckSelection first.
bool ControlShownForCheck(EditorControl control, int32_t check, int32_t kind) {
  if (control == EditorControl::kActionParams) return kind == 1;
  if (control == EditorControl::kConnection && kind != 0) return false;
  for (size_t i = 0; i < kCheckVisibilityRows; ++i) {
    const CheckVisibilityRow& row = kCheckVisibility[i];
    if (row.control != control) continue;
    // Comparing with `except` inverts the answer for exception rows. For kIgnoreCase, kCheckIsNull
    // is listed and `except` is true, so the control is hidden; -1 is not listed, so it is shown.
    return Listed(row.codes, row.count, check) != row.except;
  }
  // A control without a row does not depend on the check type and stays visible.
  return true;
}

bool ActionParamsShown(int32_t action) {
  // An unknown action code is treated as no selection and so hides the edit, where an unknown
  // check type still shows the value edit.
  const int32_t selection = action >= 0 && action < kActionTypeCount ? action : -1;
  return !Listed(kActionParamsHidden, kActionParamsHiddenCount, selection);
}
