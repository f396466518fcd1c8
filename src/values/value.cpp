/*
 * Turns text into typed values, combines them and prints them again. ParseText and ParseWithMask
 * reset every field and then fill those of the kind they settle on. Apply sends an operator to the
 * comparison methods or to the arithmetic helpers, which branch on the left operand's kind and
 * overwrite the left operand; the free operators do the same on a copy. WriteText prints from the
 * fields of the current kind, so an integer or real result is right even though its text field
 * still holds the old literal.
 */
#include "values/value.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <tuple>

#include "values/c_number.h"
#include "values/date_mask.h"

namespace {

// Two's-complement wrapping to 32 bits (well defined since C++20).
int32_t Wrap(int64_t n) { return static_cast<int32_t>(n); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when `view` points into the buffer of `s` (std::less orders any two
// pointers).
bool Inside(std::string_view view, const std::string& s) {
  const std::less<const char*> before;
  const char* begin = s.data();
  const char* end = s.data() + s.capacity();
  return !before(view.data(), begin) && before(view.data(), end);
}

// The number a Real operand combines with: the right's integer when it is an
// Integer, else its real.
double RightNumber(const Value& right) {
  // A quoted text on the right counts with its numeric reading, so 1.5 + '2' gives 3.5, while a
  // date or time read through a mask counts as 0 because parsing cleared its real field.
  return right.kind == ValueKind::Integer ? static_cast<double>(right.integer) : right.real;
}

// Date arithmetic on the fixed calendar of DaysInMonth. The loops are the
// definition (step one month at a time); whole years of 365 days and runs of
// months outside 1..12 are skipped in one step where the loop would take
// them anyway, so a shift by two billion days costs a few steps.

void DaysLater(Value& v, int64_t n) {
  // The sums are kept in 64 bits, so a 32-bit day plus a 32-bit count cannot overflow; the fields
  // are narrowed only at the end.
  int64_t day = v.day + n;
  int64_t month = v.month;
  int64_t year = v.year;
  // The month is clamped before the cast so that any 64-bit month reaches DaysInMonth as a small
  // number; all months below 1, and all above 12, are treated alike.
  while (day > DaysInMonth(static_cast<int32_t>(std::clamp<int64_t>(month, -1, 13)))) {
    if (month >= 1 && month <= 12 && day > 365) {
      // Twelve steps from any month come back to it 365 days and a year on.
      const int64_t years = (day - 1) / 365;
      // Dividing day - 1 leaves the day in 1..365. Day 1020 in March gives 1019 / 365 = 2 years
      // and day 290, and single month steps do the rest; day 366 gives one year and day 1.
      day -= 365 * years;
      year += years;
      continue;
    }
    if (month < 1 && day > 31) {
      // Months below 1 have 31 days and step up towards January.
      const int64_t steps = std::min<int64_t>(1 - month, (day - 1) / 31);
      // The day stays at least 1 and the month does not pass 1. Month -5 with day 100 takes min(6,
      // 3) = 3 steps, to month -2 and day 7.
      day -= 31 * steps;
      month += steps;
      continue;
    }
    day -= DaysInMonth(static_cast<int32_t>(std::clamp<int64_t>(month, -1, 13)));
    // The month that was just left supplies the days, so the subtraction comes before the
    // increment. A month already above 12 goes to January of the next year after a single step.
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  v.day = Wrap(day);
  v.month = Wrap(month);
  v.year = Wrap(year);
}

void DaysEarlier(Value& v, int64_t n) {
  int64_t day = v.day - n;
  int64_t month = v.month;
  int64_t year = v.year;
  // Day 0 still needs a borrow, since it means the last day of the month before.
  while (day <= 0) {
    if (month >= 1 && month <= 12 && day <= -365) {
      const int64_t years = -day / 365;
      // The day ends in -364..0, so the loop runs on and the month steps below finish the move:
      // day -800 becomes day -70 two years earlier.
      day += 365 * years;
      year -= years;
      continue;
    }
    if (month > 13) {
      // Stepping down through months above 13 adds 31 days each.
      const int64_t steps = std::min<int64_t>(month - 13, -day / 31 + 1);
      // Month 20 with day -40 takes min(7, 2) = 2 steps, to month 18 and day 22. The bound month -
      // 13 stops the jump at 13, from where the single step enters December.
      day += 31 * steps;
      month -= steps;
      continue;
    }
    // The borrowed days belong to the month being entered, so the month moves first and its length
    // is added afterwards. A month of 1 or less goes to December of the year before.
    if (--month < 1) {
      month = 12;
      --year;
    }
    day += DaysInMonth(static_cast<int32_t>(month));
  }
  v.day = Wrap(day);
  v.month = Wrap(month);
  v.year = Wrap(year);
}

// Carries must run from seconds to minutes to hours, as each one can push the next field over its
// limit. 23:59:50 plus 15 has second 65, then minute 60, then hour 24, and ends as 00:00:05. No
// date is moved when the hours wrap.
void SecondsLater(Value& v, int64_t n) {
  int64_t second = v.second + n;
  int64_t minute = v.minute;
  int64_t hour = v.hour;
  if (second >= 60) {
    minute += second / 60;
    second %= 60;
  }
  if (minute >= 60) {
    hour += minute / 60;
    minute %= 60;
  }
  if (hour >= 24) hour %= 24;
  v.second = Wrap(second);
  v.minute = Wrap(minute);
  v.hour = Wrap(hour);
}

void SecondsEarlier(Value& v, int64_t n) {
  int64_t second = v.second - n;
  int64_t minute = v.minute;
  int64_t hour = v.hour;
  if (second < 0) {
    // Adding 59 rounds the borrow up to whole minutes. 00:00:10 minus 75 has second -65, borrows
    // (65 + 59) / 60 = 2 and leaves second 55, minute -2; the same rule gives minute 58, hour -1,
    // and the last step makes it 23:58:55.
    const int64_t borrow = (-second + 59) / 60;
    second += 60 * borrow;
    minute -= borrow;
  }
  if (minute < 0) {
    const int64_t borrow = (-minute + 59) / 60;
    minute += 60 * borrow;
    hour -= borrow;
  }
  if (hour < 0) hour += 24 * ((-hour + 23) / 24);
  v.second = Wrap(second);
  v.minute = Wrap(minute);
  v.hour = Wrap(hour);
}

// A negative count moves the other way: "n days later" with n = -1 is one
// day earlier, where a plain "day += n" would leave day 0 or below. A count
// of 0 keeps its operator's own loop (+ 0 carries a day beyond its month's
// length, - 0 does not).
void AddDays(Value& v, int64_t n) { n >= 0 ? DaysLater(v, n) : DaysEarlier(v, -n); }
// The counts come from 32-bit integer fields, so -n fits in 64 bits even for INT32_MIN.
void SubtractDays(Value& v, int64_t n) { n >= 0 ? DaysEarlier(v, n) : DaysLater(v, -n); }
void AddSeconds(Value& v, int64_t n) { n >= 0 ? SecondsLater(v, n) : SecondsEarlier(v, -n); }
void SubtractSeconds(Value& v, int64_t n) {
  n >= 0 ? SecondsEarlier(v, n) : SecondsLater(v, -n);
}

void Add(Value& left, const Value& right) {
  switch (left.kind) {
    case ValueKind::Integer:
      switch (right.kind) {
        case ValueKind::Integer:
          left.integer = Wrap(int64_t{left.integer} + right.integer);
          break;
        case ValueKind::Real:
          left.kind = ValueKind::Real;
          left.real = static_cast<double>(left.integer) + right.real;
          break;
        case ValueKind::Date:
        case ValueKind::Time: {
          // The result is the right operand moved by the left integer.
          const int64_t n = left.integer;
          // The count has to be saved before this assignment, which overwrites left.integer. The
          // copy also brings the right operand's mask, through which the result is later printed.
          left = right;
          left.kind == ValueKind::Date ? AddDays(left, n) : AddSeconds(left, n);
          break;
        }
        case ValueKind::Text:
          break;
      }
      break;
    case ValueKind::Real:
      left.real += RightNumber(right);
      break;
    case ValueKind::Date:
      if (right.kind == ValueKind::Integer) AddDays(left, right.integer);
      break;
    case ValueKind::Time:
      if (right.kind == ValueKind::Integer) AddSeconds(left, right.integer);
      break;
    case ValueKind::Text:
      break;
  }
}

// The order of operands matters more here than in Add: an Integer minus a Date or Time leaves the
// Integer as it was.
void Subtract(Value& left, const Value& right) {
  switch (left.kind) {
    case ValueKind::Integer:
      if (right.kind == ValueKind::Integer) {
        left.integer = Wrap(int64_t{left.integer} - right.integer);
      } else if (right.kind == ValueKind::Real) {
        left.kind = ValueKind::Real;
        left.real = static_cast<double>(left.integer) - right.real;
      }
      break;
    case ValueKind::Real:
      left.real -= RightNumber(right);
      break;
    case ValueKind::Date:
      if (right.kind == ValueKind::Date) {
        // All three differences are signed and may disagree in sign. 10 March 2005 minus 25
        // December 2004 gives 1, -9 and -15, so 365 - 274 - 15 = 76 days, with 61 * -9 / 2
        // truncated from -274.5.
        const int64_t years = int64_t{left.year} - right.year;
        const int64_t months = int64_t{left.month} - right.month;
        const int64_t days = int64_t{left.day} - right.day;
        // trunc(30.5 * months), exactly: integer division truncates toward 0.
        left.kind = ValueKind::Integer;
        left.integer = Wrap(365 * years + (61 * months) / 2 + days);
      } else if (right.kind == ValueKind::Integer) {
        SubtractDays(left, right.integer);
      }
      break;
    case ValueKind::Time:
      if (right.kind == ValueKind::Integer) SubtractSeconds(left, right.integer);
      break;
    case ValueKind::Text:
      break;
  }
}

void Multiply(Value& left, const Value& right) {
  if (left.kind == ValueKind::Integer) {
    if (right.kind == ValueKind::Integer) {
      // The 64-bit product of two 32-bit numbers cannot overflow, so only the narrowing wraps:
      // 65536 * 65536 is 2^32 and becomes 0.
      left.integer = Wrap(int64_t{left.integer} * right.integer);
    } else if (right.kind == ValueKind::Real) {
      left.kind = ValueKind::Real;
      left.real = static_cast<double>(left.integer) * right.real;
    }
  } else if (left.kind == ValueKind::Real) {
    left.real *= RightNumber(right);
  }
}

void Divide(Value& left, const Value& right) {
  if (left.kind == ValueKind::Integer) {
    if (right.kind == ValueKind::Integer) {
      // In 64 bits INT32_MIN / -1 is 2^31, which wraps back to INT32_MIN
      // instead of trapping.
      if (right.integer != 0) left.integer = Wrap(int64_t{left.integer} / right.integer);
    } else if (right.kind == ValueKind::Real) {
      // The zero test comes before the kind changes, so 7 / 0.0 stays the Integer 7, while 7 / 2.0
      // becomes the Real 3.5.
      if (right.real != 0.0) {
        left.kind = ValueKind::Real;
        left.real = static_cast<double>(left.integer) / right.real;
      }
    }
  } else if (left.kind == ValueKind::Real) {
    const double divisor = RightNumber(right);
    if (divisor != 0.0) left.real /= divisor;
  }
}

// The comparison has already been evaluated into `truth` when this writes to the value, so
// comparing a value with itself in place works.
void SetTruth(Value& v, int32_t truth) {
  v.kind = ValueKind::Integer;
  v.integer = truth;
}

}  // namespace

Value::Value(int32_t n) : integer(n), real(n) {
  // The longest int32_t, "-2147483648", takes 11 characters. to_chars writes no terminating zero,
  // hence the end pointer.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  text.assign(buffer, result.ptr);
}

void Value::ClearFields() {
  kind = ValueKind::Integer;
  integer = day = month = year = hour = minute = second = 0;
  real = 0.0;
  fourDigitYear = false;
  mask.clear();
  text.clear();
}

void Value::ParseText(std::string_view source) {
  // Assigning the strings rather than building new Values keeps their
  // buffers, so the evaluator's stack slots do not allocate per row.
  if (Inside(source, text) || Inside(source, mask)) {
    // The source lives in this value's own fields.
    const std::string copy(source);
    // The copy has its own buffer, so the nested call goes past this test. Without it ClearFields
    // would destroy the source before it is read.
    ParseText(copy);
    return;
  }
  ClearFields();

  // The length test keeps size() - 2 from wrapping around. A lone apostrophe falls through and
  // ends as a Text holding that apostrophe; two apostrophes give an empty Text.
  if (source.size() >= 2 && source[0] == '\'') {
    kind = ValueKind::Text;
    text.assign(source.substr(1, source.size() - 2));
    integer = ReadCInteger(text);
    real = ReadCReal(text);
    return;
  }
  text.assign(source);
  if (text.find('.') != std::string::npos || text.find('e') != std::string::npos) {
    kind = ValueKind::Real;
    // The integer field stays 0 here, and that is what & and | read, as does a comparison with an
    // Integer on the left.
    real = ReadCReal(text);
    return;
  }
  integer = ReadCInteger(text);
  // A zero reading is ambiguous, so the first character after blanks and signs decides: "-0" stays
  // an Integer, "-abc" becomes Text. "12abc" reads as 12 and never gets here.
  if (integer == 0 && !text.empty()) {
    const size_t first = text.find_first_not_of(" -+");
    if (first != std::string::npos && !IsDigit(text[first])) kind = ValueKind::Text;
  }
}

void Value::ParseWithMask(std::string_view source, std::string_view date_mask) {
  if (date_mask.empty()) {
    ParseText(source);
    return;
  }
  if (Inside(source, text) || Inside(source, mask) || Inside(date_mask, text) ||
      Inside(date_mask, mask)) {
    // Both views are copied even if only one points inside, because mask and text are both
    // overwritten below.
    const std::string source_copy(source), mask_copy(date_mask);
    ParseWithMask(source_copy, mask_copy);
    return;
  }
  ClearFields();
  mask.assign(date_mask);
  text.assign(source);
  if (IsDateMask(mask)) {
    kind = ValueKind::Date;
    fourDigitYear = ReadDateByMask(text, mask, day, month, year) != 0;
  } else {
    kind = ValueKind::Time;
    ReadTimeByMask(text, mask, hour, minute, second);
  }
}

std::string Value::ToText() const {
  std::string out;
  WriteText(out);
  return out;
}

void Value::WriteText(std::string& out) const {
  switch (kind) {
    case ValueKind::Integer: {
      char buffer[16];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, integer);
      out.assign(buffer, result.ptr);
      break;
    }
    case ValueKind::Real: {
      // "%g" in the C locale, whatever locale the process runs in.
      char buffer[64];
      // Six significant digits are kept: 1234567.0 prints as "1.23457e+06". 3.0 prints as "3",
      // which ParseText would read back as an Integer.
      const auto result =
          std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::general, 6);
      out.assign(buffer, result.ptr);
      break;
    }
    case ValueKind::Date:
      WriteDateByMask(mask, day, month, year, fourDigitYear, out);
      break;
    case ValueKind::Time:
      WriteTimeByMask(mask, hour, minute, second, out);
      break;
    case ValueKind::Text:
      out.assign(text);
      break;
  }
}

// The right operand's kind is not checked, except for choosing its number against a Real; its
// field of the left's kind is read as it stands.
int32_t Value::IsGreater(const Value& right) const {
  switch (kind) {
    case ValueKind::Integer:
      return integer > right.integer;
    case ValueKind::Real:
      return real > RightNumber(right);
    case ValueKind::Date:
      return std::tie(year, month, day) > std::tie(right.year, right.month, right.day);
    case ValueKind::Time:
      return std::tie(hour, minute, second) > std::tie(right.hour, right.minute, right.second);
    case ValueKind::Text:
      // A text that is the beginning of a longer one sorts before it, and "Z" sorts before "a" by
      // byte value.
      return text.compare(right.text) > 0;
  }
  return 0;
}

int32_t Value::IsLess(const Value& right) const {
  switch (kind) {
    case ValueKind::Integer:
      return integer < right.integer;
    case ValueKind::Real:
      return real < RightNumber(right);
    case ValueKind::Date:
      return std::tie(year, month, day) < std::tie(right.year, right.month, right.day);
    case ValueKind::Time:
      return std::tie(hour, minute, second) < std::tie(right.hour, right.minute, right.second);
    case ValueKind::Text:
      return text.compare(right.text) < 0;
  }
  return 0;
}

int32_t Value::IsEqual(const Value& right) const {
  switch (kind) {
    case ValueKind::Integer:
      return integer == right.integer;
    case ValueKind::Real:
      // No tolerance is applied: 0.1 + 0.2 does not equal 0.3, although WriteText prints both as
      // "0.3".
      return real == RightNumber(right);
    case ValueKind::Date:
      return std::tie(year, month, day) == std::tie(right.year, right.month, right.day);
    case ValueKind::Time:
      return std::tie(hour, minute, second) == std::tie(right.hour, right.minute, right.second);
    case ValueKind::Text:
      return text == right.text;
  }
  return 0;
}

void Value::Apply(ValueOp op, const Value& right) {
  switch (op) {
    case ValueOp::Equal:
      SetTruth(*this, IsEqual(right));
      break;
    case ValueOp::NotEqual:
      SetTruth(*this, 1 - IsEqual(right));
      break;
    case ValueOp::Less:
      SetTruth(*this, IsLess(right));
      break;
    case ValueOp::LessEqual:
      // Deriving this from IsGreater also settles NaN: IsGreater gives 0 for it, so <= yields 1,
      // unlike the operator on doubles.
      SetTruth(*this, 1 - IsGreater(right));
      break;
    case ValueOp::Greater:
      SetTruth(*this, IsGreater(right));
      break;
    case ValueOp::GreaterEqual:
      SetTruth(*this, 1 - IsLess(right));
      break;
    case ValueOp::Add:
      ::Add(*this, right);
      break;
    case ValueOp::Subtract:
      ::Subtract(*this, right);
      break;
    case ValueOp::Multiply:
      ::Multiply(*this, right);
      break;
    case ValueOp::Divide:
      ::Divide(*this, right);
      break;
    case ValueOp::And:
      // The kind stays, so a Date on the left still prints as a date; the truth value has to be
      // read from the integer field.
      integer = (integer != 0 && right.integer != 0) ? 1 : 0;
      break;
    case ValueOp::Or:
      integer = (integer != 0 || right.integer != 0) ? 1 : 0;
      break;
  }
}

void Value::Negate() {
  if (kind == ValueKind::Integer) {
    // Widening first makes the negation of INT32_MIN well defined: 2^31 wraps back to INT32_MIN.
    integer = Wrap(-int64_t{integer});
  } else if (kind == ValueKind::Real) {
    real = -real;
  }
}

namespace {
// Copies the left operand with both its strings for each operator; calling Apply directly on a
// value avoids that copy.
Value Applied(const Value& left, ValueOp op, const Value& right) {
  Value result = left;
  result.Apply(op, right);
  return result;
}
}  // namespace

Value operator==(const Value& l, const Value& r) { return Applied(l, ValueOp::Equal, r); }
Value operator!=(const Value& l, const Value& r) { return Applied(l, ValueOp::NotEqual, r); }
Value operator<(const Value& l, const Value& r) { return Applied(l, ValueOp::Less, r); }
Value operator<=(const Value& l, const Value& r) { return Applied(l, ValueOp::LessEqual, r); }
Value operator>(const Value& l, const Value& r) { return Applied(l, ValueOp::Greater, r); }
Value operator>=(const Value& l, const Value& r) { return Applied(l, ValueOp::GreaterEqual, r); }
Value operator+(const Value& l, const Value& r) { return Applied(l, ValueOp::Add, r); }
Value operator-(const Value& l, const Value& r) { return Applied(l, ValueOp::Subtract, r); }
Value operator*(const Value& l, const Value& r) { return Applied(l, ValueOp::Multiply, r); }
Value operator/(const Value& l, const Value& r) { return Applied(l, ValueOp::Divide, r); }
Value operator&(const Value& l, const Value& r) { return Applied(l, ValueOp::And, r); }
Value operator|(const Value& l, const Value& r) { return Applied(l, ValueOp::Or, r); }
Value operator-(const Value& operand) {
  Value result = operand;
  result.Negate();
  return result;
}
