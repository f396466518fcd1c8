#pragma once
// PreparedOperand: a compared value or range bound written in a rule (no
// column reference, no formula), read once per rule and scan instead of
// once per row. Each form a comparison takes (integer, real, date) is read
// at its first use: the type class of an untyped SQLite column can change
// from row to row, and a rule compares by the class of the row's value.
//
// The readings are those of engine/value_compare.h and DateScanLowLevel
// (values/date_mask.h), so a comparison with a prepared operand decides
// exactly as one that reads the operand's text again.

#include <cstdint>
#include <string>
#include <string_view>

class PreparedOperand {
 public:
  // Each call must pass the same text (and format); the first call of each
  // form reads it.
  int64_t Integer(std::string_view text);
  double Real(std::string_view text);
  // The day, month and year of `text` read through the date mask `format`
  // (with the run's century window, 1934 to 2033).
  void Date(std::string_view text, const std::string& format, int32_t& day, int32_t& month, int32_t& year);

 private:
  bool hasInteger_ = false;
  bool hasReal_ = false;
  bool hasDate_ = false;
  int64_t integer_ = 0;
  double real_ = 0.0;
  int32_t day_ = 0, month_ = 0, year_ = 0;
};
