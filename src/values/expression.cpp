#include "values/expression.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The operators of an expression, all of one precedence.
bool ExpressionOperator(std::string_view token, ValueOp& op) {
  if (token == "+") op = ValueOp::Add;
  else if (token == "-") op = ValueOp::Subtract;
  else if (token == "=" || token == "==") op = ValueOp::Equal;
  else if (token == "!=" || token == "!") op = ValueOp::NotEqual;
  else if (token == "<") op = ValueOp::Less;
  else if (token == "<=") op = ValueOp::LessEqual;
  else if (token == ">") op = ValueOp::Greater;
  else if (token == ">=") op = ValueOp::GreaterEqual;
  else return false;
  return true;
}

// The operators of a term, binding tighter than those of an expression.
bool TermOperator(std::string_view token, ValueOp& op) {
  if (token == "*") op = ValueOp::Multiply;
  else if (token == "/") op = ValueOp::Divide;
  else if (token == "&") op = ValueOp::And;
  else if (token == "|") op = ValueOp::Or;
  else return false;
  return true;
}

bool IsColumnReference(std::string_view token) {
  return token.size() >= 2 && token[0] == '@' && (token[1] == '\'' || token[1] == '@');
}

}  // namespace

void Expression::Attach(std::string_view date_format, const ExpressionRow* row) {
  date_format_.assign(date_format);
  row_ = row;
}

const std::string& Expression::Evaluate(std::string_view formula) {
  error_code_ = 0;
  error_text_.clear();
  used_ = 0;
  tokens_.Reset(formula);
  ParseExpression(0);
  if (used_ > 0) {
    stack_[static_cast<size_t>(used_ - 1)].WriteText(result_);
  } else {
    Value().WriteText(result_);
  }
  used_ = 0;
  return result_;
}

void Expression::ParseExpression(int depth) {
  ParseTerm(depth);
  ValueOp op;
  while (ExpressionOperator(tokens_.Next(), op)) {
    ParseTerm(depth);
    ApplyTop(op);
  }
  tokens_.PushBack();
}

void Expression::ParseTerm(int depth) {
  ParseFactor(depth);
  ValueOp op;
  while (TermOperator(tokens_.Next(), op)) {
    ParseFactor(depth);
    ApplyTop(op);
  }
  tokens_.PushBack();
}

void Expression::ParseFactor(int depth) {
  const std::string_view token = tokens_.Next();
  if (token == "(") {
    if (depth >= kMaxNesting) {
      SetError(kErrorExpectValue, token);
      return;
    }
    ParseExpression(depth + 1);
    if (tokens_.Next() != ")") SetError(kErrorExpectClose, {});
    return;
  }
  if (token == "-" || token == "+") {
    // The sign takes the next token alone, whatever it is, as a literal.
    const std::string_view operand = tokens_.Next();
    if (Value* slot = PushSlot()) {
      slot->ParseText(operand);
      if (token == "-") slot->Negate();
    }
    return;
  }
  if (IsColumnReference(token)) {
    PushColumn(token, tokens_.Cut());
    return;
  }
  if (token.empty()) return;  // the end of the text: nothing to push
  if (IsDigit(token[0]) || token[0] == '\'') {
    if (Value* slot = PushSlot()) slot->ParseText(token);
    return;
  }
  SetError(kErrorExpectValue, token);
}

Value* Expression::PushSlot() {
  if (used_ >= kStackSlots - 1) return nullptr;
  return &stack_[static_cast<size_t>(used_++)];
}

void Expression::ApplyTop(ValueOp op) {
  if (used_ >= 2) {
    stack_[static_cast<size_t>(used_ - 2)].Apply(op, stack_[static_cast<size_t>(used_ - 1)]);
    --used_;
    return;
  }
  // Fewer than two operands (a factor pushed nothing): the missing ones are
  // the default value a pop from the empty stack gives.
  Value right;
  if (used_ == 1) right = stack_[0];
  Value left;
  left.Apply(op, right);
  stack_[0] = left;
  used_ = 1;
}

void Expression::PushColumn(std::string_view token, bool cut) {
  Value* slot = PushSlot();
  if (!slot) return;
  // The name is the token without "@'" (or "@@") and its last character. A
  // cut reference is not the whole name, so it names no column.
  const std::string_view name = token.size() >= 3 ? token.substr(2, token.size() - 3) : "";
  if (row_ && !cut) {
    const size_t count = row_->ColumnCount();
    for (size_t i = 0; i < count; ++i) {
      if (row_->ColumnName(i) != name) continue;
      const std::string_view text = row_->IsNull(i) ? std::string_view() : row_->ValueText(i);
      const int32_t type = row_->ColumnType(i);
      const bool dated = type == kSqlTypeDate || type == kSqlTypeTimestamp;
      slot->ParseWithMask(text, dated ? std::string_view(date_format_) : std::string_view());
      return;
    }
  }
  slot->ParseText({});
}

void Expression::SetError(int32_t code, std::string_view token) {
  error_code_ = code;
  if (code == kErrorExpectClose) {
    error_text_.assign("Expression: factor error: expect ')'");
  } else {
    error_text_.assign("Expression: Factor error: expect value instead of '");
    error_text_.append(token);
    error_text_.append("'");
  }
}
