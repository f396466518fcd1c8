#pragma once
// ConsoleOutput: the console of a console run, which is the process's
// standard output. Texts are written with their length in bytes (embedded
// NUL bytes included); a line end is a single "\n".
//
// Not thread-safe.

#include <cstdio>
#include <string>

class ConsoleOutput {
 public:
  // Writes to `out` (borrowed; standard output by default).
  explicit ConsoleOutput(std::FILE* out = stdout) : out_(out) {}

  // Opens the console when it is not open yet. Standard output is always
  // there, so this only records that the console is in use.
  void Open() { open_ = true; }
  bool IsOpen() const { return open_; }

  // Writes `text`, followed by "\n" when `line_end`; opens the console
  // first when needed. The output is flushed at once.
  void Write(const std::string& text, bool line_end = false);

  // Ends the use of the console.
  void Close();

 private:
  std::FILE* out_;
  bool open_ = false;
};
