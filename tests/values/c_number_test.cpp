/*
 * Checks ReadCInteger and ReadCReal in two ways: against tables of fixed texts, and against strtol
 * and strtod on 20000 random short texts each. The tables hold what the random rounds skip or
 * cannot produce, such as values out of range, hex forms and very long digit runs. Each run draws
 * a new seed, which a failure prints with its text so that the round can be repeated.
 */
#include "values/c_number.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace {

TEST(CNumberTest, IntegerReadings) {
  const struct {
    std::string text;
    int32_t expected;
  } cases[] = {
      {"12", 12},
      {"12abc", 12},
      {"  \t\n-7x", -7},
      {"+3", 3},
      {"007", 7},
      {"", 0},
      {"-", 0},
      {"- 5", 0},
      {"abc", 0},
      {"1E3", 1},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      // Out of range: saturated, never undefined.
      {"2147483648", INT32_MAX},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999999999", INT32_MIN},
      {std::string("5\0" "6", 3), 5},
      {std::string(100000, '9'), INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadCInteger(c.text), c.expected) << "text '" << c.text << "'";
}

TEST(CNumberTest, IntegerAgreesWithStrtolInRange) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const std::string alphabet = " \t+-0123456789x";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Gives 0 to 13 characters, so the empty text comes up too, and ten digits or more can leave
    // the int32_t range.
    const int length = static_cast<int>(random() % 14);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    // strtol sets errno but never clears it; without this, one ERANGE would make every later round
    // skip its check.
    errno = 0;
    const long expected = std::strtol(text.c_str(), nullptr, 10);
    // A 64-bit long still holds 2147483648, where ReadCInteger saturates to INT32_MAX, so such
    // rounds cannot be compared.
    if (errno == ERANGE || expected > INT32_MAX || expected < INT32_MIN) continue;
    ASSERT_EQ(ReadCInteger(text), expected) << "text '" << text << "' seed " << seed;
  }
}

TEST(CNumberTest, RealReadings) {
  const struct {
    std::string text;
    double expected;
  } cases[] = {
      {"1.5", 1.5},
      {".5", 0.5},
      {"2.", 2.0},
      {"1e3", 1000.0},
      {"1E-3", 0.001},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"-.5e1", -5.0},
      {"  +7.25abc", 7.25},
      {"1,5", 1.0},
      {"", 0.0},
      {".", 0.0},
      {"-", 0.0},
      {"Jones", 0.0},
      // Forms a C library may read but the system's readers never did.
      {"inf", 0.0},
      {"-infinity", 0.0},
      {"nan", 0.0},
      {"0x1A", 0.0},
      // Out of range: like strtod, infinity or zero.
      {"1e400", HUGE_VAL},
      {"-1e400", -HUGE_VAL},
      {"1e-400", 0.0},
      {"0.0000001e310", 1e303},
      {std::string(400, '9'), HUGE_VAL},
      {"0." + std::string(400, '0') + "1", 0.0},
  };
  for (const auto& c : cases) {
    const double got = ReadCReal(c.text);
    EXPECT_FALSE(std::isnan(got));
    // The comparison is exact, without a tolerance. The cut keeps the 400-digit texts out of the
    // message.
    EXPECT_EQ(got, c.expected) << "text '" << c.text.substr(0, 40) << "'";
  }
}

TEST(CNumberTest, RealAgreesWithStrtodOnDecimalForms) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // There is no x, n or i here: strtod would read hex, nan and inf, which ReadCReal does not.
  const std::string alphabet = " +-.eE0123456789";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    errno = 0;
    const double expected = std::strtod(text.c_str(), nullptr);  // the C locale: tests never set one
    if (errno == ERANGE) continue;
    ASSERT_EQ(ReadCReal(text), expected) << "text '" << text << "' seed " << seed;
  }
}

}  // namespace
