#pragma once
// Which controls of the two rule editors are shown for the chosen check type
// and action. The editors show every other control always; a hidden control
// keeps its text, and the editor still stores it into the rule.
//
// The tables are data (kCheckVisibility, kActionParamsHidden) so that the
// widgets and the tests read the same rows. A combo with no selection (a
// rule's code outside its list) counts as code -1.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// The controls whose visibility depends on the check type or the action.
enum class EditorControl {
  kOperation,      // "O&peration :" label and combo
  kValueEdit,      // the multi-line value edit
  kRange,          // "B&etween :", the two range edits and "and"
  kIgnoreCase,     // "&ignore case sensitivity"
  kValueList,      // "&Value is :" and the value list combo
  kConnection,     // connection label, combo, "..." and text (verification editor only)
  kActionParams,   // the action parameter edit (cleaning editor only)
};

// One row of the check-type table: the control and the check type codes it is
// shown for (`except` false), or every code but those (`except` true).
struct CheckVisibilityRow {
  EditorControl control;
  bool except;
  const int32_t* codes;
  size_t count;
};

// The rows of the check-type table, in the order the editors describe them.
extern const CheckVisibilityRow kCheckVisibility[];
extern const size_t kCheckVisibilityRows;

// The actions for which the action parameter edit is hidden (-1 is no
// action selected).
extern const int32_t kActionParamsHidden[];
extern const size_t kActionParamsHiddenCount;

// The check type code as the visibility tables read it: `colCheck` when it
// names an entry of the check-type list, else -1.
int32_t CheckSelection(int32_t colCheck);

// True when `control` is shown for check type selection `check` (-1 for none)
// in the editor of kind `kind` (0 verification, 1 cleaning): the connection
// controls exist only in the verification editor. The action parameter edit
// exists only in the cleaning editor and does not follow the check type: for
// it the answer is kind == 1, and ActionParamsShown decides.
bool ControlShownForCheck(EditorControl control, int32_t check, int32_t kind);

// True when the cleaning editor shows the action parameter edit for action
// selection `action` (-1 for none).
bool ActionParamsShown(int32_t action);
