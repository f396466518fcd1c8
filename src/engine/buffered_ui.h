#pragma once
// BufferedUi: the UI services of a run's worker thread. A worker must not
// show anything itself (the window and the console belong to the thread
// that owns the run), and what it would show must come out in the order of
// the scans, as one worker would show it. So every message is kept, with
// the answer a console gives at once (kOk, or the first button's answer),
// and Replay shows the kept messages through the run's own services, in the
// order they came. Nothing else is asked of a worker: the other services are
// SilentUi's (nothing picked, nothing opened).
//
// Not thread-safe: one worker fills it; the thread that replays it must be
// ordered after that worker (the run's coordinator locks around both).

#include <string>
#include <vector>

#include "common/silent_ui.h"

class BufferedUi final : public SilentUi {
 public:
  struct ShownMessage {
    std::string text, caption;
    MsgIcon icon = MsgIcon::kNone;
    MsgButtons buttons = MsgButtons::kOk;
  };

  MsgAnswer Message(const std::string& text, const std::string& caption, MsgIcon icon,
                    MsgButtons buttons) override;

  // Moves the kept messages to the end of `out` and empties the buffer.
  void TakeMessages(std::vector<ShownMessage>& out);

  // Shows `messages` through `ui` in their order (null `ui`: nothing).
  static void Replay(const std::vector<ShownMessage>& messages, UiServices* ui);

 private:
  std::vector<ShownMessage> messages_;
};
