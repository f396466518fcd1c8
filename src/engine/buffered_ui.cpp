/*
 * Message stores each request and answers at once; TakeMessages hands the stored ones on, and
 * Replay shows them later.
 */
#include "engine/buffered_ui.h"

MsgAnswer BufferedUi::Message(const std::string& text, const std::string& caption, MsgIcon icon,
                              MsgButtons buttons) {
  ShownMessage& m = messages_.emplace_back();
  m.text = text;
  m.caption = caption;
  m.icon = icon;
  m.buttons = buttons;
  switch (buttons) {
    case MsgButtons::kOk:
    case MsgButtons::kOkCancel:
      return MsgAnswer::kOk;
    case MsgButtons::kYesNo:
    case MsgButtons::kYesNoCancel:
    // Yes is answered here too, although No is this box's default button.
    case MsgButtons::kYesNoDefaultNo:
      break;
  }
  return MsgAnswer::kYes;
}

void BufferedUi::TakeMessages(std::vector<BufferedUi::ShownMessage>& out) {
  for (ShownMessage& m : messages_) out.push_back(std::move(m));
  messages_.clear();
}

void BufferedUi::Replay(const std::vector<BufferedUi::ShownMessage>& messages, UiServices* ui) {
  if (!ui) return;
  // The answers are dropped: Message already gave the worker its own.
  for (const ShownMessage& m : messages) ui->Message(m.text, m.caption, m.icon, m.buttons);
}
