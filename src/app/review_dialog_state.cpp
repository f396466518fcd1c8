/*
 * Each phase maps to one fixed row of flags and a button caption, in the member order of
 * ReviewControls.
 */
#include "app/review_dialog_state.h"

ReviewControls ControlsFor(ReviewPhase phase) {
  switch (phase) {
    case ReviewPhase::kChoosing:
      return {true, true, true, true, review_text::kCancel};
    case ReviewPhase::kExecuting:
      return {false, false, false, false, review_text::kCancel};
    case ReviewPhase::kDone:
      break;
  }
  return {false, false, true, true, review_text::kClose};
}
