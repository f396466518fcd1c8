#pragma once
// Value: the typed operand and result of the formula evaluator (expression.h).
//
// A Value is an integer, a real number, a date, a time or a text. Its kind is
// decided from its text alone (ParseText), or for a column of a date or
// timestamp type through the database's date mask (ParseWithMask). It prints
// itself (ToText) and implements the evaluator's operators.
//
// Every field is kept for every kind, and operators work on the left operand
// and change only what their table says: the fields an operator does not
// touch (the text of an integer that took part in an addition, the mask of a
// date) travel with the result. So, for example, a comparison gives an
// Integer 0 or 1 that still carries the left operand's text and date fields.
//
// Operators (the left operand decides; a combination not listed gives the
// left operand unchanged):
//   comparisons  Integer: integer fields. Real: real against the right's
//                integer if the right is an Integer, else its real; exact.
//                Date: (year, month, day). Time: (hour, minute, second).
//                Text: the text fields as unsigned bytes. The result is an
//                Integer 0 or 1; >= is 1 - IsLess, <= is 1 - IsGreater, != is
//                1 - IsEqual.
//   + - * /      Integer with Integer: 32-bit two's-complement arithmetic
//                that wraps (INT32_MIN / -1 gives INT32_MIN); / truncates
//                toward zero and a zero divisor leaves the left unchanged.
//                Integer with Real: a Real. Real with anything: the right's
//                integer if it is an Integer, else its real; a zero divisor
//                leaves the left unchanged. Integer + Date/Time: the right
//                moved by the integer. Date +/- Integer: days later/earlier
//                on a calendar of fixed month lengths (DaysInMonth). Time +/-
//                Integer: seconds later/earlier, hours wrapping at 24.
//                Date - Date: an Integer, 365 * years + trunc(30.5 * months)
//                + days, each difference left minus right.
//   & |          logical and / or of the integer fields, as 0 or 1; the kind
//                and the other fields stay those of the left operand.
//   unary -      negates an Integer (wrapping) or a Real; others unchanged.
//
// Nothing fails: text that is not a number reads as 0, and no input leads to
// undefined behaviour, a trap or a loop that runs longer than a few steps.
// Values are plain data; not shared between threads without a lock.

#include <cstdint>
#include <string>
#include <string_view>

enum class ValueKind : int32_t { Integer = 0, Real = 1, Date = 2, Time = 3, Text = 4 };

// The two-operand operators of a Value.
enum class ValueOp : int32_t {
  Equal,         // = ==
  NotEqual,      // != !
  Less,          // <
  LessEqual,     // <=
  Greater,       // >
  GreaterEqual,  // >=
  Add,           // +
  Subtract,      // -
  Multiply,      // *
  Divide,        // /
  And,           // & &&
  Or,            // | ||
};

class Value {
 public:
  // Integer 0, every other field zero or empty.
  Value() = default;
  // Integer n; real n; text n in decimal.
  explicit Value(int32_t n);

  // Classifies and reads a literal or a column's text; every field is set
  // anew (the mask becomes empty).
  //   'abc'  (at least 2 characters, first an apostrophe): Text, the text
  //          without its first and last character (the last whatever it is);
  //          integer and real are its ReadCInteger / ReadCReal readings.
  //   a text holding a full stop or a lower-case e: Real, read by
  //          ReadCReal (so "Jones" is Real 0).
  //   otherwise: Integer by ReadCInteger; a text that reads 0 and whose
  //          first character other than " -+" is no digit is Text ("abc";
  //          "-" and "" stay Integer 0).
  void ParseText(std::string_view text);

  // With an empty mask, ParseText. Otherwise the mask is kept and the value
  // becomes a Date read by ReadDateByMask when the mask is a date mask (this
  // sets fourDigitYear), else a Time read by ReadTimeByMask. The text field
  // is the text; every other field is set anew.
  void ParseWithMask(std::string_view text, std::string_view mask);

  // The value as text: Integer "%d", Real "%g" (always with a full stop as
  // the decimal mark), Date and Time written through their mask, Text its
  // text. WriteText replaces the contents of `out` (its capacity is reused).
  std::string ToText() const;
  void WriteText(std::string& out) const;

  // 1 or 0, as described above.
  int32_t IsGreater(const Value& right) const;
  int32_t IsLess(const Value& right) const;
  int32_t IsEqual(const Value& right) const;

  // Applies `op` with `right` to this value in place: afterwards this is the
  // result that `*this op right` gives. `right` may be this value.
  void Apply(ValueOp op, const Value& right);
  // Unary minus, in place.
  void Negate();

  ValueKind kind = ValueKind::Integer;
  int32_t integer = 0;  // also the 0/1 of comparisons; for quoted text its atoi reading
  int32_t day = 0;      // date parts: month 1..12, year as a full year (2005)
  int32_t month = 0;
  int32_t year = 0;
  int32_t hour = 0;  // time parts
  int32_t minute = 0;
  int32_t second = 0;
  double real = 0.0;           // for quoted text its strtod reading
  bool fourDigitYear = false;  // the date mask held YYYY: how the year is written
  std::string mask;            // the date or time mask the value was read through
  std::string text;            // the text the value was made from

 private:
  // Every field back to its default, keeping the strings' buffers.
  void ClearFields();
};

// The operators as expressions on copies. Comparisons and & | give a Value
// (Integer 0 or 1 for comparisons), not a bool.
Value operator==(const Value& left, const Value& right);
Value operator!=(const Value& left, const Value& right);
Value operator<(const Value& left, const Value& right);
Value operator<=(const Value& left, const Value& right);
Value operator>(const Value& left, const Value& right);
Value operator>=(const Value& left, const Value& right);
Value operator+(const Value& left, const Value& right);
Value operator-(const Value& left, const Value& right);
Value operator*(const Value& left, const Value& right);
Value operator/(const Value& left, const Value& right);
Value operator&(const Value& left, const Value& right);
Value operator|(const Value& left, const Value& right);
Value operator-(const Value& operand);
