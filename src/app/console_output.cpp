/*
 * Writes texts to a borrowed stream, flushes at once and never closes that stream.
 */
#include "app/console_output.h"

void ConsoleOutput::Write(const std::string& text, bool line_end) {
  if (!open_) Open();
  std::fwrite(text.data(), 1, text.size(), out_);
  if (line_end) std::fputc('\n', out_);
  std::fflush(out_);
}

void ConsoleOutput::Close() {
  if (open_) std::fflush(out_);
  open_ = false;
}
