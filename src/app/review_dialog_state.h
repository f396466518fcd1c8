#pragma once
// The statement review dialog's states without widgets: its texts, and which
// of its controls work in each phase of a review. The window's dialog
// (gui/statement_review_dialog.h) shows a StatementReview
// (engine/statement_exec.h) and follows these tables.
//
//   kChoosing   the user checks statements; Execute or Cancel (Esc, the
//               close box) ends the choice.
//   kExecuting  the run executes the checked statements: nothing but the
//               message boxes of refused statements answers the user; the
//               dialog cannot be closed.
//   kDone       the final counts stay shown until the user closes the
//               dialog with Close (the former Cancel), Esc or the close box.

#include <cstdint>

#include "app/program_settings.h"

namespace review_text {
inline constexpr char kCaption[] = "Cleaning SQL Statements";
inline constexpr char kColumn[] = "SQL Statement";
inline constexpr char kSelectAll[] = "Select All";
inline constexpr char kClearSelection[] = "Clear Selection";
inline constexpr char kReverseSelection[] = "Reverse Selection";
inline constexpr char kExecute[] = "Execute";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kClose[] = "Close";
// The window state's name in the settings, the help topic, the minimum size.
inline constexpr const char* kPlacement = setting::kReviewPlacement;
inline constexpr char kHelpTopic[] = "exec.html";
inline constexpr int32_t kMinWidth = 620;
inline constexpr int32_t kMinHeight = 200;
}  // namespace review_text

enum class ReviewPhase { kChoosing, kExecuting, kDone };

// What works in a phase.
struct ReviewControls {
  bool selection;          // the list's checks and the three selection buttons
  bool execute;            // Execute
  bool cancel;             // Cancel / Close
  bool closable;           // Esc and the close box
  const char* cancelText;  // kCancel, or kClose once the execution is done
};

ReviewControls ControlsFor(ReviewPhase phase);
