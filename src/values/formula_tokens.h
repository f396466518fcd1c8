#pragma once
// FormulaTokens: splits a formula into the tokens the evaluator reads.
//
// Blanks and tabs before a token are skipped; the end of the text gives the
// empty token. Tokens:
//   @'name'   column reference: "@", an apostrophe, the name and the closing
//             apostrophe; it runs to the end of the text when that is missing.
//             "@@" starts one the same way, and the character after "@@"
//             always belongs to the name, so @@'name' names "'name". An "@"
//             followed by anything else is a token of its own.
//   $...      dollar group: "$" and everything up to and including the ")"
//             that brings the count of open parentheses back to zero, or to
//             the end of the text.
//   number    a digit, then digits, at most one ".", at most one "e" or "E",
//             and a "+" or "-" only directly after the exponent letter.
//   'text'    an apostrophe, the characters up to the next apostrophe and
//             that apostrophe, or to the end of the text.
//   <= >= == !=   two-character operators.
//   && ||     read as "&" and "|".
//   any other character: a token of one character.
//
// Limit: a token holds at most kMaxTokenLength characters. A longer token is
// cut to its first kMaxTokenLength characters (Cut() tells), and reading
// goes on after the whole of it, so the rest of a long literal is never read
// as formula text. Nothing is copied: tokens are views into the formula.
//
// Not thread-safe; one reader per formula at a time.

#include <cstddef>
#include <string_view>

class FormulaTokens {
 public:
  static constexpr size_t kMaxTokenLength = 128;

  // Starts reading `formula` from its beginning.
  // REQUIRES: the formula's characters stay alive and unchanged while tokens
  // are read and used.
  void Reset(std::string_view formula);

  // Reads the next token and makes it the current one; empty at the end of
  // the text. After PushBack, returns the current token again instead.
  std::string_view Next();

  // Makes the next call of Next return the current token again.
  void PushBack() { pushed_back_ = true; }

  // The current token, and whether it was cut to kMaxTokenLength.
  std::string_view Current() const { return current_; }
  bool Cut() const { return cut_; }

  // Position after the current token in the formula.
  size_t Position() const { return position_; }

 private:
  // Length of the raw token starting at `start` (not yet cut).
  size_t ScanToken(size_t start) const;

  std::string_view text_;
  size_t position_ = 0;
  std::string_view current_;
  bool cut_ = false;
  bool pushed_back_ = false;
};
