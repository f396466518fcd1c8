/*
 * Checks how a Value reads text, prints itself, compares and calculates, kind by kind. Small
 * helpers build operands by parsing a literal or a masked text, and another applies an operation
 * to a copy, so the tables can hold plain operands beside the expected kind and result. Date and
 * time moves are checked a second way: random moves go both to a Value and to slow step-by-step
 * loops, and the fields must agree. Those tests and the extreme cases write fields directly
 * instead of parsing them.
 */
#include "values/value.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "values/date_mask.h"

namespace {

Value Literal(std::string_view text) {
  Value v;
  v.ParseText(text);
  return v;
}

// The mask decides the kind: day, month and year letters give a Date, hour, minute and second
// letters a Time. It stays in the value, and ToText prints through it.
Value Masked(std::string_view text, std::string_view mask) {
  Value v;
  v.ParseWithMask(text, mask);
  return v;
}

// Used in failure messages only, so that a wrong kind shows as a word. The switch has no default,
// which lets a compiler warn when a new kind lacks a case; the return after it covers a value
// outside the enumeration.
const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Integer: return "Integer";
    case ValueKind::Real: return "Real";
    case ValueKind::Date: return "Date";
    case ValueKind::Time: return "Time";
    case ValueKind::Text: return "Text";
  }
  return "?";
}

TEST(ValueTest, DefaultAndFromInteger) {
  const Value zero;
  EXPECT_EQ(zero.kind, ValueKind::Integer);
  // An Integer prints from its integer field, not from the text it was read from, which is why an
  // empty text still gives "0".
  EXPECT_EQ(zero.ToText(), "0");
  EXPECT_TRUE(zero.text.empty());
  const Value n(-42);
  EXPECT_EQ(n.kind, ValueKind::Integer);
  EXPECT_EQ(n.integer, -42);
  // Building from an integer fills real as well, whereas parsing "12" leaves real at 0. Real is
  // therefore no dependable reading of an Integer operand.
  EXPECT_EQ(n.real, -42.0);
  EXPECT_EQ(n.text, "-42");
}

// A leading quote makes Text: the first and last characters go, and integer and real are both read
// from what remains. Without a quote, a '.' or a small 'e' makes a Real, so "Jones" is a Real of
// 0, and only real is filled. Otherwise blanks and signs are passed over; a digit next makes an
// Integer and another character makes Text, so "12abc" is the Integer 12 but " -x" is Text.
// Integers beyond the int32_t range stop at its limits.
TEST(ValueTest, ParseText) {
  const struct {
    std::string text;
    ValueKind kind;
    int32_t integer;
    double real;
    std::string field;  // the text field afterwards
  } cases[] = {
      {"'abc'", ValueKind::Text, 0, 0.0, "abc"},
      {"''", ValueKind::Text, 0, 0.0, ""},
      {"'", ValueKind::Text, 0, 0.0, "'"},
      {"'12.5x", ValueKind::Text, 12, 12.5, "12.5"},  // the last character goes, whatever it is
      {"'5'", ValueKind::Text, 5, 5.0, "5"},
      {"12", ValueKind::Integer, 12, 0.0, "12"},
      {"12abc", ValueKind::Integer, 12, 0.0, "12abc"},
      {"0", ValueKind::Integer, 0, 0.0, "0"},
      {"-0", ValueKind::Integer, 0, 0.0, "-0"},
      {"-", ValueKind::Integer, 0, 0.0, "-"},
      {"", ValueKind::Integer, 0, 0.0, ""},
      {" -+", ValueKind::Integer, 0, 0.0, " -+"},
      {"abc", ValueKind::Text, 0, 0.0, "abc"},
      {" -x", ValueKind::Text, 0, 0.0, " -x"},
      {"(", ValueKind::Text, 0, 0.0, "("},
      {"1.5", ValueKind::Real, 0, 1.5, "1.5"},
      {"1e3", ValueKind::Real, 0, 1000.0, "1e3"},
      {"1E3", ValueKind::Integer, 1, 0.0, "1E3"},
      {"Jones", ValueKind::Real, 0, 0.0, "Jones"},
      {"ABC", ValueKind::Text, 0, 0.0, "ABC"},
      {"99999999999", ValueKind::Integer, INT32_MAX, 0.0, "99999999999"},
      {"-99999999999", ValueKind::Integer, INT32_MIN, 0.0, "-99999999999"},
  };
  for (const auto& c : cases) {
    const Value v = Literal(c.text);
    EXPECT_EQ(v.kind, c.kind) << "'" << c.text << "' gave " << KindName(v.kind);
    EXPECT_EQ(v.integer, c.integer) << c.text;
    EXPECT_EQ(v.real, c.real) << c.text;
    EXPECT_EQ(v.text, c.field) << c.text;
    EXPECT_TRUE(v.mask.empty()) << c.text;
  }
}

TEST(ValueTest, ParseResetsEveryField) {
  // Starts from a Date so that the date fields, the mask and the four-digit flag all hold
  // something that the next parse has to clear.
  Value v = Masked("05.03.2007", "DD.MM.YYYY");
  v.ParseText("7");
  EXPECT_EQ(v.kind, ValueKind::Integer);
  EXPECT_EQ(v.day + v.month + v.year, 0);
  EXPECT_FALSE(v.fourDigitYear);
  EXPECT_TRUE(v.mask.empty());
  // A value parsed from its own text.
  v.text = "'xyz'";
  // The argument is a view into the very string the parse writes, so the parser must take what it
  // needs before it clears or assigns text.
  v.ParseText(v.text);
  EXPECT_EQ(v.text, "xyz");
  // This view starts inside the string, at "yz" of "xyz", so source and destination overlap at
  // different offsets.
  v.ParseText(std::string_view(v.text).substr(1));
  EXPECT_EQ(v.kind, ValueKind::Text);
  EXPECT_EQ(v.text, "yz");
}

TEST(ValueTest, ParseWithMask) {
  const Value date = Masked("05.03.2007", "DD.MM.YYYY");
  EXPECT_EQ(date.kind, ValueKind::Date);
  EXPECT_EQ(date.day, 5);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.year, 2007);
  EXPECT_TRUE(date.fourDigitYear);
  EXPECT_EQ(date.mask, "DD.MM.YYYY");
  EXPECT_EQ(date.text, "05.03.2007");
  EXPECT_EQ(date.ToText(), "05.03.2007");

  const Value time = Masked("07:05:09", "HH:MM:SS");
  EXPECT_EQ(time.kind, ValueKind::Time);
  // Packs the three fields into one number to check them together: 7 * 10000 + 5 * 100 + 9 =
  // 70509.
  EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 70509);
  EXPECT_EQ(time.ToText(), "07:05:09");

  const Value plain = Masked("'abc'", "");
  EXPECT_EQ(plain.kind, ValueKind::Text);
  EXPECT_EQ(plain.text, "abc");
}

// Reals print with six significant digits and no trailing zeros, in the manner of printf's %g:
// 1234567 rounds to 1.23457e+06, and the exponent form also starts below 0.0001.
TEST(ValueTest, ToTextOfReals) {
  const struct {
    double real;
    const char* expected;
  } cases[] = {
      {7.0, "7"},         {2.5, "2.5"},        {-1.5, "-1.5"},        {0.0, "0"},
      {1e20, "1e+20"},    {0.0001, "0.0001"},  {0.00001, "1e-05"},    {1234567.0, "1.23457e+06"},
      {HUGE_VAL, "inf"},  {-HUGE_VAL, "-inf"},
  };
  for (const auto& c : cases) {
    // Only kind and real are set, so the printed text can come from nowhere but the real field.
    Value v;
    v.kind = ValueKind::Real;
    v.real = c.real;
    EXPECT_EQ(v.ToText(), c.expected) << c.real;
  }
}

// Applies `op` to two literals (or masked values) and returns the result.
Value Apply(const Value& left, ValueOp op, const Value& right) {
  // Value::Apply overwrites its left operand, so it works on a copy and the operands in the tables
  // stay as they were for the failure messages.
  Value result = left;
  result.Apply(op, right);
  return result;
}

// The left kind chooses which fields meet. An Integer uses the integer fields of both sides; a
// Real uses the right's integer when that is an Integer and its real otherwise; Text compares
// bytes. Dates and times go by the larger unit first: 5 March is less than 4 April although 5 > 4,
// and 10:00:59 is less than 10:01:00.
TEST(ValueTest, Comparisons) {
  const Value date1 = Masked("05.03.2007", "DD.MM.YYYY");
  const Value date2 = Masked("04.04.2007", "DD.MM.YYYY");
  const Value time1 = Masked("10:00:59", "HH:MM:SS");
  const Value time2 = Masked("10:01:00", "HH:MM:SS");
  const struct {
    Value left;
    ValueOp op;
    Value right;
    int32_t expected;
  } cases[] = {
      {Literal("5"), ValueOp::Equal, Literal("'5'"), 1},  // the atoi reading of '5'
      {Literal("5"), ValueOp::Less, Literal("7"), 1},
      {Literal("5"), ValueOp::GreaterEqual, Literal("5"), 1},
      {Literal("5"), ValueOp::LessEqual, Literal("4"), 0},
      {Literal("5"), ValueOp::NotEqual, Literal("5"), 0},
      // An Integer meets the integer field of a Real, which is 0.
      {Literal("0"), ValueOp::Equal, Literal("0.5"), 1},
      {Literal("2.0"), ValueOp::Equal, Literal("2"), 1},     // Real against the right's integer
      {Literal("2.5"), ValueOp::Greater, Literal("'2'"), 1},  // ... else its real
      {Literal("1.000001"), ValueOp::Equal, Literal("1.0"), 0},  // exact
      {Literal("'abc'"), ValueOp::Less, Literal("'abd'"), 1},
      {Literal("'abc'"), ValueOp::Equal, Literal("'abc'"), 1},
      {Literal("'ABC'"), ValueOp::Less, Literal("'abc'"), 1},    // bytes, case-sensitive
      {Literal("'\xC3\xA9'"), ValueOp::Greater, Literal("'z'"), 1},  // unsigned bytes
      {Literal("'ab'"), ValueOp::Less, Literal("'abc'"), 1},
      {date1, ValueOp::Less, date2, 1},  // month before day
      {date1, ValueOp::Equal, Masked("05.03.2007", "DD.MM.YYYY"), 1},
      {date2, ValueOp::GreaterEqual, date1, 1},
      {time1, ValueOp::Less, time2, 1},
      {time2, ValueOp::Greater, time1, 1},
      {time1, ValueOp::NotEqual, time1, 0},
  };
  for (const auto& c : cases) {
    const Value result = Apply(c.left, c.op, c.right);
    // Whatever kinds were compared, the answer is an Integer of 1 or 0.
    EXPECT_EQ(result.kind, ValueKind::Integer) << c.left.text << " op " << static_cast<int>(c.op);
    EXPECT_EQ(result.integer, c.expected)
        << c.left.text << " op " << static_cast<int>(c.op) << " " << c.right.text;
  }
}

TEST(ValueTest, ComparisonKeepsTheLeftFields) {
  // A comparison changes kind and integer but leaves text alone. The result therefore still
  // carries "abc" in text while ToText, now printing an Integer, gives "1".
  const Value result = Literal("'abc'") == Literal("'abc'");
  EXPECT_EQ(result.kind, ValueKind::Integer);
  EXPECT_EQ(result.integer, 1);
  EXPECT_EQ(result.text, "abc");
  EXPECT_EQ(result.ToText(), "1");
  EXPECT_EQ(Literal("1").IsGreater(Literal("0")), 1);
  EXPECT_EQ(Literal("1").IsLess(Literal("0")), 0);
  EXPECT_EQ(Literal("1").IsEqual(Literal("1")), 1);
}

// Integer results wrap modulo 2^32: 65537 * 65537 is 4295098369, less 4294967296 leaves 131073. An
// Integer with a Real gives a Real, except that dividing by zero leaves the left value and its
// kind alone, so 1 / 0.0 stays the Integer 1. A Real reads an Integer on the right from its
// integer field, since that operand's real is 0 after parsing. Pairs with no rule also return the
// left value.
TEST(ValueTest, ArithmeticByKind) {
  const struct {
    const char* left;
    ValueOp op;
    const char* right;
    ValueKind kind;
    const char* expected;
  } cases[] = {
      {"2", ValueOp::Add, "3", ValueKind::Integer, "5"},
      {"2147483647", ValueOp::Add, "1", ValueKind::Integer, "-2147483648"},  // wraps
      {"-2147483648", ValueOp::Subtract, "1", ValueKind::Integer, "2147483647"},
      {"65536", ValueOp::Multiply, "65536", ValueKind::Integer, "0"},
      {"65537", ValueOp::Multiply, "65537", ValueKind::Integer, "131073"},
      {"-2147483648", ValueOp::Divide, "-1", ValueKind::Integer, "-2147483648"},  // no trap
      {"7", ValueOp::Divide, "2", ValueKind::Integer, "3"},
      {"-7", ValueOp::Divide, "2", ValueKind::Integer, "-3"},
      {"7", ValueOp::Divide, "0", ValueKind::Integer, "7"},
      {"7.0", ValueOp::Divide, "0", ValueKind::Real, "7"},
      {"7.0", ValueOp::Divide, "0.0", ValueKind::Real, "7"},
      {"1", ValueOp::Divide, "0.0", ValueKind::Integer, "1"},
      {"1", ValueOp::Divide, "4.0", ValueKind::Real, "0.25"},
      {"10.0", ValueOp::Divide, "4", ValueKind::Real, "2.5"},
      {"2.5", ValueOp::Subtract, "1", ValueKind::Real, "1.5"},
      {"1", ValueOp::Subtract, "2.5", ValueKind::Real, "-1.5"},
      {"1", ValueOp::Add, "2.5", ValueKind::Real, "3.5"},
      {"1.5", ValueOp::Add, "'2.5'", ValueKind::Real, "4"},  // Real + the right's real
      {"2", ValueOp::Multiply, "1.5", ValueKind::Real, "3"},
      {"1.5", ValueOp::Multiply, "2", ValueKind::Real, "3"},
      {"1.5", ValueOp::Multiply, "1e400", ValueKind::Real, "inf"},
      {"1", ValueOp::Add, "'abc'", ValueKind::Integer, "1"},      // not listed: left unchanged
      {"'abc'", ValueOp::Add, "1", ValueKind::Text, "abc"},
      {"'abc'", ValueOp::Multiply, "2", ValueKind::Text, "abc"},
      {"3", ValueOp::And, "0", ValueKind::Integer, "0"},
      {"3", ValueOp::And, "4", ValueKind::Integer, "1"},
      {"3", ValueOp::Or, "0", ValueKind::Integer, "1"},
      {"0", ValueOp::Or, "0", ValueKind::Integer, "0"},
      {"1.5", ValueOp::And, "1", ValueKind::Real, "1.5"},  // kind stays; integer field 0
      {"'x'", ValueOp::Or, "1", ValueKind::Text, "x"},
  };
  for (const auto& c : cases) {
    const Value result = Apply(Literal(c.left), c.op, Literal(c.right));
    EXPECT_EQ(result.kind, c.kind) << c.left << " op " << static_cast<int>(c.op) << " " << c.right
                                   << " gave " << KindName(result.kind);
    EXPECT_EQ(result.ToText(), c.expected)
        << c.left << " op " << static_cast<int>(c.op) << " " << c.right;
  }
  // A Real prints its real field, so the table can't show what And leaves in integer. Here the
  // fields are 0 and 1, which give 0.
  EXPECT_EQ((Literal("1.5") & Literal("1")).integer, 0);
  // After arithmetic the text field no longer matches the value: the sum is 5 but text is still
  // "2". ToText is the way to read a result.
  EXPECT_EQ((Literal("2") + Literal("3")).text, "2");  // untouched fields travel
}

// Only Integer and Real change sign; Text and Date come back as they were. The smallest int32_t
// has no positive counterpart, so it maps to itself.
TEST(ValueTest, UnaryMinus) {
  EXPECT_EQ((-Literal("5")).ToText(), "-5");
  EXPECT_EQ((-Literal("-2147483648")).ToText(), "-2147483648");  // wraps, no overflow
  EXPECT_EQ((-Literal("2.5")).ToText(), "-2.5");
  EXPECT_EQ((-Literal("'abc'")).ToText(), "abc");
  EXPECT_EQ((-Masked("05.03.2007", "DD.MM.YYYY")).ToText(), "05.03.2007");
}

// With a fixed February every year has 365 days, so whole years can be split off a move. For
// INT32_MAX days, 5883516 years take 2147483340 and leave 307; 1 January plus 307 days is 4
// November, in year 2000 + 5883516 = 5885516. In the out-of-range row, day 40 + 1 exceeds 31 by
// 10, and the month after 45 is January of the next year.
TEST(ValueTest, DateArithmetic) {
  const struct {
    const char* date;
    ValueOp op;
    int32_t n;
    const char* expected;
  } cases[] = {
      {"28.02.2007", ValueOp::Add, 1, "01.03.2007"},
      {"28.02.2008", ValueOp::Add, 1, "01.03.2008"},  // February has 28 days in every year
      {"31.01.2007", ValueOp::Subtract, 31, "31.12.2006"},
      {"31.12.2007", ValueOp::Add, 1, "01.01.2008"},
      {"01.03.2007", ValueOp::Subtract, 1, "28.02.2007"},
      {"15.06.2007", ValueOp::Add, 365, "15.06.2008"},
      {"15.06.2007", ValueOp::Subtract, 3650, "15.06.1997"},
      {"15.06.2007", ValueOp::Add, 0, "15.06.2007"},
      // A negative count moves the other way.
      {"01.03.2007", ValueOp::Add, -1, "28.02.2007"},
      {"28.02.2007", ValueOp::Subtract, -1, "01.03.2007"},
      // Far moves take a few steps, not billions.
      {"01.01.2000", ValueOp::Add, INT32_MAX, "04.11.5885516"},
      {"01.01.2000", ValueOp::Subtract, INT32_MAX, "28.02.-5881517"},
      {"01.01.2000", ValueOp::Add, INT32_MIN, "27.02.-5881517"},
      // Fields outside their range, as read: month 45 has 31 days.
      {"40.45.2007", ValueOp::Add, 1, "10.01.2008"},
      {"00.00.2007", ValueOp::Subtract, 1, "30.12.2006"},
  };
  for (const auto& c : cases) {
    const Value result = Apply(Masked(c.date, "DD.MM.YYYY"), c.op, Value(c.n));
    EXPECT_EQ(result.kind, ValueKind::Date) << c.date;
    EXPECT_EQ(result.ToText(), c.expected) << c.date << " op " << static_cast<int>(c.op) << " " << c.n;
  }
  // Integer + Date is the date moved; the mask is the date's.
  const Value moved = Value(1) + Masked("28-FEB-07", "DD-MON-YY");
  EXPECT_EQ(moved.kind, ValueKind::Date);
  EXPECT_EQ(moved.ToText(), "01-MAR-07");
  // Date + anything else is unchanged.
  EXPECT_EQ((Masked("28.02.2007", "DD.MM.YYYY") + Literal("1.5")).ToText(), "28.02.2007");
}

// The difference is 365 * years + trunc(30.5 * months) + days, taken field by field, and not the
// inverse of a move: 31.12.2007 plus 1 is 01.01.2008, yet their difference is 0. Likewise 15
// February to 15 March counts 30 days, although a move of 28 days covers it.
TEST(ValueTest, DateDifference) {
  const struct {
    const char* left;
    const char* right;
    int32_t days;
  } cases[] = {
      {"28.02.2007", "28.02.2007", 0},
      {"15.03.2007", "15.02.2007", 30},    // trunc(30.5 * 1)
      {"15.04.2007", "15.02.2007", 61},
      {"15.02.2007", "15.03.2007", -30},   // truncated toward zero
      {"16.06.2008", "15.06.2007", 366},
      {"01.01.2008", "31.12.2007", 0},     // 365 - trunc(335.5) - 30
  };
  for (const auto& c : cases) {
    const Value result = Masked(c.left, "DD.MM.YYYY") - Masked(c.right, "DD.MM.YYYY");
    EXPECT_EQ(result.kind, ValueKind::Integer) << c.left << " - " << c.right;
    EXPECT_EQ(result.integer, c.days) << c.left << " - " << c.right;
  }
  Value far = Masked("01.01.9999", "DD.MM.YYYY");
  // A four-digit mask can't read such a year, so it is set directly. The gap between the two years
  // doesn't fit in an int32_t, and only the kind of the result is checked.
  far.year = INT32_MAX;
  Value near = Masked("01.01.0000", "DD.MM.YYYY");
  near.year = INT32_MIN;
  EXPECT_EQ((far - near).kind, ValueKind::Integer);  // wraps without overflow
}

// Times move on a 24-hour circle, so only the count modulo 86400 matters. INT32_MAX leaves 11647
// seconds, or 3:14:07, which takes 12:00:00 to 15:14:07 forwards and to 08:45:53 backwards.
// INT32_MIN goes one second further back, and its size can't be held as a positive int32_t.
TEST(ValueTest, TimeArithmetic) {
  const struct {
    const char* time;
    ValueOp op;
    int32_t n;
    const char* expected;
  } cases[] = {
      {"10:59:59", ValueOp::Add, 1, "11:00:00"},
      {"23:59:59", ValueOp::Add, 1, "00:00:00"},
      {"00:00:00", ValueOp::Subtract, 1, "23:59:59"},
      {"10:00:00", ValueOp::Subtract, 3601, "08:59:59"},
      {"10:00:00", ValueOp::Add, 86400 * 3 + 61, "10:01:01"},
      {"00:00:05", ValueOp::Add, -10, "23:59:55"},  // a negative count moves back
      {"23:59:55", ValueOp::Subtract, -10, "00:00:05"},
      {"12:00:00", ValueOp::Add, INT32_MAX, "15:14:07"},
      {"12:00:00", ValueOp::Subtract, INT32_MAX, "08:45:53"},
      {"12:00:00", ValueOp::Add, INT32_MIN, "08:45:52"},
  };
  for (const auto& c : cases) {
    const Value result = Apply(Masked(c.time, "HH:MM:SS"), c.op, Value(c.n));
    EXPECT_EQ(result.kind, ValueKind::Time) << c.time;
    EXPECT_EQ(result.ToText(), c.expected) << c.time << " op " << static_cast<int>(c.op) << " " << c.n;
  }
  EXPECT_EQ((Value(1) + Masked("23:59:59", "HH:MM:SS")).ToText(), "00:00:00");
}

// The date moves of the calendar as plain one-month-at-a-time loops, the
// way they are defined; the value's arithmetic skips whole years and must
// land on the same dates.
void ModelLater(int64_t& day, int64_t& month, int64_t& year, int64_t n) {
  // A day still below 1 after the addition stays so: -9 plus 4 gives -5 in the same month. The
  // value must do likewise.
  day += n;
  // Subtract the length of the current month before stepping on, as the days used up belong to it.
  while (day > DaysInMonth(static_cast<int32_t>(month))) {
    day -= DaysInMonth(static_cast<int32_t>(month));
    // A month already past 12 goes to January of the next year, however far past it is: 45 becomes
    // 1 with one year added.
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

void ModelEarlier(int64_t& day, int64_t& month, int64_t& year, int64_t n) {
  day -= n;
  // Days count from 1, so 0 borrows too: 1 March less 1 gives day 0, then February's 28 make it
  // 28. A day above the month's length is left as it is.
  while (day <= 0) {
    if (--month < 1) {
      month = 12;
      --year;
    }
    day += DaysInMonth(static_cast<int32_t>(month));
  }
}

TEST(ValueTest, DateMovesAgreeWithTheMonthLoop) {
  // Each run draws a new seed, and the failure messages print it; putting that number here repeats
  // the run.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  for (int round = 0; round < 20000; ++round) {
    Value date;
    date.kind = ValueKind::Date;
    date.mask = "DD.MM.YYYY";
    date.fourDigitYear = true;
    date.day = static_cast<int32_t>(random() % 109) - 9;  // what two characters can read
    date.month = static_cast<int32_t>(random() % 109) - 9;
    date.year = static_cast<int32_t>(random() % 3000);
    // Up to 4999 days is over 13 years, enough to reach the skipping of whole years while the
    // month loops stay short.
    const int32_t n = static_cast<int32_t>(random() % 5000);
    const bool later = random() % 2 == 0;
    int64_t day = date.day, month = date.month, year = date.year;
    // Built before the model runs, because the model changes day, month and year in place.
    const std::string start = std::to_string(day) + "." + std::to_string(month) + "." +
                              std::to_string(year) + (later ? " + " : " - ") + std::to_string(n);
    later ? ModelLater(day, month, year, n) : ModelEarlier(day, month, year, n);
    date.Apply(later ? ValueOp::Add : ValueOp::Subtract, Value(n));
    // ASSERT ends the test at the first difference, so one fault doesn't print thousands of
    // failures.
    ASSERT_EQ(date.day, day) << start << ", seed " << seed;
    ASSERT_EQ(date.month, month) << start << ", seed " << seed;
    ASSERT_EQ(date.year, year) << start << ", seed " << seed;
  }
}

TEST(ValueTest, TimeMovesAgreeWithTheCarryLoops) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  for (int round = 0; round < 20000; ++round) {
    Value time;
    time.kind = ValueKind::Time;
    time.mask = "HH:MM:SS";
    // Hours, minutes and seconds range from -9 to 99, so out-of-range starts are compared as well.
    // Forward moves only carry and backward moves only borrow, so a field out of range on the
    // other side stays there.
    time.hour = static_cast<int32_t>(random() % 109) - 9;
    time.minute = static_cast<int32_t>(random() % 109) - 9;
    time.second = static_cast<int32_t>(random() % 109) - 9;
    const int32_t n = static_cast<int32_t>(random() % 20000);
    const bool later = random() % 2 == 0;
    int64_t h = time.hour, m = time.minute, s = time.second;
    if (later) {
      // Carry whole minutes and hours once they reach 60; hours wrap at 24.
      s += n;
      while (s >= 60) s -= 60, ++m;
      while (m >= 60) m -= 60, ++h;
      while (h >= 24) h -= 24;
    } else {
      // Seconds must settle before minutes and minutes before hours, since each loop can push the
      // next field below 0: 00:00:00 less 1 becomes 59 seconds, then 59 minutes, then hour 23.
      s -= n;
      while (s < 0) s += 60, --m;
      while (m < 0) m += 60, --h;
      while (h < 0) h += 24;
    }
    // Reads the fields of time, not the copies the loops have changed, and so must come before
    // Apply.
    const std::string start = std::to_string(time.hour) + ":" + std::to_string(time.minute) + ":" +
                              std::to_string(time.second) + (later ? " + " : " - ") + std::to_string(n);
    time.Apply(later ? ValueOp::Add : ValueOp::Subtract, Value(n));
    ASSERT_EQ(time.hour, h) << start << ", seed " << seed;
    ASSERT_EQ(time.minute, m) << start << ", seed " << seed;
    ASSERT_EQ(time.second, s) << start << ", seed " << seed;
  }
}

}  // namespace
