#pragma once
// Expression: the formula evaluator. A rule value written as $$(formula)
// compares a column with a value computed from the current row; this class
// computes it.
//
// Formula language (tokens: formula_tokens.h; values and operators:
// value.h):
//   expression := term { op1 term }    op1: + - = == != ! < <= > >=
//   term       := factor { op2 factor } op2: * / & |   (&& and || too)
//   factor     := "(" expression ")"
//              |  "-" token             the next token alone, read as a
//              |  "+" token             literal (and negated for "-")
//              |  @'column'             the column's value in the current row
//              |  number | 'text'       a literal (Value::ParseText)
//              |  (end of text)         nothing
// All operators of one line have the same precedence and apply from left to
// right as they are met: 1 < 2 + 3 is (1 < 2) + 3, which is 4. "!" alone
// means not equal. Text after the end of the expression is ignored (1 2 is
// 1). Evaluation is a stack machine: each factor pushes its value, each
// operator pops the right and then the left operand and pushes the result.
//
// Column references compare the name exactly with the row's column names in
// order; a date (9) or timestamp (11) column is read through the attached
// date format (Value::ParseWithMask), any other as a literal. A name that
// matches no column, a NULL column and a reference cut at the token limit
// read as the empty text, which is Integer 0.
//
// Errors never stop an evaluation and nothing is shown or logged here; the
// last one is kept for the caller (ErrorCode, ErrorText):
//   80 "Expression: factor error: expect ')'"  a "(" not closed by ")"; the
//      token in place of the ")" is consumed.
//   81 "Expression: Factor error: expect value instead of '%s'" (the token):
//      a factor that is no value; nothing is pushed for it.
// The result is then whatever value is on top of the stack (Integer 0 when
// it is empty).
//
// Limits, each with a fixed outcome:
//   - kStackSlots values on the stack, of which at most kStackSlots - 1 are
//     used: a further push is ignored; a pop from the empty stack gives
//     Integer 0.
//   - tokens of at most FormulaTokens::kMaxTokenLength characters: a longer
//     token is cut (a quoted text keeps its first 127 characters after the
//     apostrophe, of which Value::ParseText drops the last).
//   - parentheses nested at most kMaxNesting deep: a "(" deeper than that is
//     no value here (error 81), so a hostile formula cannot exhaust the
//     machine stack. The enclosing parentheses then miss their ")" (80).
//
// Cost: Evaluate reads the formula again on each call; with the stack and
// the result buffer reused it allocates nothing once the buffers have grown
// to the row's texts. Not thread-safe; one evaluator per thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "values/expression_row.h"
#include "values/formula_tokens.h"
#include "values/value.h"

class Expression {
 public:
  static constexpr int kStackSlots = 128;
  static constexpr int kMaxNesting = 100;

  static constexpr int32_t kErrorExpectClose = 80;
  static constexpr int32_t kErrorExpectValue = 81;

  // An evaluator with an empty stack, no error and no row.
  Expression() = default;
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  // Keeps a copy of `date_format` (the mask of date and timestamp columns)
  // and borrows `row` (null: no columns).
  // REQUIRES: `row` outlives the evaluator or the next Attach.
  void Attach(std::string_view date_format, const ExpressionRow* row);

  // Evaluates one expression at the start of `formula` over the attached
  // row and returns its value as text (Value::WriteText). Clears the error
  // first. The returned reference is valid until the next Evaluate or the
  // evaluator's destruction.
  const std::string& Evaluate(std::string_view formula);

  // The last error of the last Evaluate: 0 and "" when there was none, else
  // 80 or 81 and its text.
  int32_t ErrorCode() const { return error_code_; }
  const std::string& ErrorText() const { return error_text_; }

 private:
  void ParseExpression(int depth);
  void ParseTerm(int depth);
  void ParseFactor(int depth);

  // The next free stack slot, or null when the stack holds its maximum.
  Value* PushSlot();
  // Pops the right and the left operand and pushes left `op` right.
  void ApplyTop(ValueOp op);
  // Pushes the value of the column reference `token`.
  void PushColumn(std::string_view token, bool cut);
  void SetError(int32_t code, std::string_view token);

  FormulaTokens tokens_;
  std::array<Value, kStackSlots> stack_;
  int used_ = 0;
  int32_t error_code_ = 0;
  std::string error_text_;
  std::string date_format_;
  const ExpressionRow* row_ = nullptr;
  std::string result_;
};
