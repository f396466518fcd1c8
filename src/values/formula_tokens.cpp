/*
 * Reads a formula one token at a time without copying it. Reset stores the view and clears the
 * reading state; Next then either hands back the current token after a PushBack, or skips blanks,
 * asks ScanToken for the raw length and moves position_ past it. Shortening comes last, so it
 * changes the returned view and not where reading resumes.
 */
#include "values/formula_tokens.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void FormulaTokens::Reset(std::string_view formula) {
  text_ = formula;
  position_ = 0;
  current_ = {};
  cut_ = false;
  pushed_back_ = false;
}

std::string_view FormulaTokens::Next() {
  if (pushed_back_) {
    pushed_back_ = false;
    return current_;
  }
  size_t start = position_;
  while (start < text_.size() && (text_[start] == ' ' || text_[start] == '\t')) ++start;
  const size_t length = ScanToken(start);
  position_ = start + length;
  // "&&" and "||" are the one-character operators.
  size_t kept = length;
  if (length == 2 && (text_[start] == '&' || text_[start] == '|')) kept = 1;
  cut_ = kept > kMaxTokenLength;
  if (cut_) kept = kMaxTokenLength;
  current_ = text_.substr(start, kept);
  return current_;
}

size_t FormulaTokens::ScanToken(size_t start) const {
  const size_t end = text_.size();
  if (start >= end) return 0;
  const char first = text_[start];
  const char second = start + 1 < end ? text_[start + 1] : '\0';
  const bool has_second = start + 1 < end;

  if (first == '@') {
    if (!has_second || (second != '\'' && second != '@')) return 1;
    // After "@'" the name starts at once; after "@@" its first character is
    // taken whatever it is (the apostrophe the user wrote after "@@").
    size_t i = start + (second == '@' ? 3 : 2);
    while (i < end && text_[i] != '\'') ++i;
    // When "@@" ends the text, i starts beyond end, so this test covers that case too and the
    // token is just those two characters.
    return i < end ? i + 1 - start : end - start;
  }
  if (first == '$') {
    long open = 0;
    for (size_t i = start + 1; i < end; ++i) {
      if (text_[i] == '(') {
        ++open;
      } else if (text_[i] == ')') {
        // In "$A(B(1))+2" the count runs 1, 2, 1, 0 and the token is "$A(B(1))". A ")" before any
        // "(" takes the count to -1, which does not end the group.
        if (--open == 0) return i + 1 - start;
      }
    }
    return end - start;
  }
  if (IsDigit(first)) {
    bool point = false;
    bool exponent = false;
    size_t i = start + 1;
    for (; i < end; ++i) {
      const char c = text_[i];
      if (IsDigit(c)) continue;
      if (c == '.' && !point) {
        point = true;
        continue;
      }
      if ((c == 'e' || c == 'E') && !exponent) {
        exponent = true;
        continue;
      }
      // The previous character decides whether a sign belongs to the number: "1e+5-2" gives
      // "1e+5", because the "-" follows a digit.
      if ((c == '+' || c == '-') && (text_[i - 1] == 'e' || text_[i - 1] == 'E')) continue;
      break;
    }
    return i - start;
  }
  if (first == '\'') {
    size_t i = start + 1;
    while (i < end && text_[i] != '\'') ++i;
    return i < end ? i + 1 - start : end - start;
  }
  if (has_second) {
    if ((first == '<' || first == '>' || first == '=' || first == '!') && second == '=') return 2;
    if ((first == '&' || first == '|') && second == first) return 2;
  }
  return 1;
}
