#include "common/console_ui.h"

MsgAnswer ConsoleUi::Message(const std::string& text, const std::string& caption, MsgIcon,
                             MsgButtons buttons) {
  std::string line = caption.empty() ? text : caption + ": " + text;
  // Windows-style "\r\n" inside messages reads as a plain line break here.
  std::string clean;
  clean.reserve(line.size());
  for (char c : line)
    if (c != '\r') clean += c;
  std::fprintf(err_, "%s\n", clean.c_str());
  std::fflush(err_);
  switch (buttons) {
    case MsgButtons::kOk:
    case MsgButtons::kOkCancel: return MsgAnswer::kOk;
    case MsgButtons::kYesNo:
    case MsgButtons::kYesNoCancel:
    case MsgButtons::kYesNoDefaultNo: return MsgAnswer::kYes;
  }
  return MsgAnswer::kOk;
}

void ConsoleUi::ShowText(const std::string& caption, const std::string& text) {
  std::fprintf(out_, "%s\n%s", caption.c_str(), text.c_str());
  if (!text.empty() && text.back() != '\n') std::fputc('\n', out_);
  std::fflush(out_);
}
