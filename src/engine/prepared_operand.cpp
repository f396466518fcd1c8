/*
 * Reads an operand's text at most once per form, each behind its own flag, so a result of zero
 * still counts as read.
 */
#include "engine/prepared_operand.h"

#include "engine/value_compare.h"
#include "values/date_mask.h"

int64_t PreparedOperand::Integer(std::string_view text) {
  if (!hasInteger_) {
    integer_ = ReadInteger(text);
    hasInteger_ = true;
  }
  return integer_;
}

double PreparedOperand::Real(std::string_view text) {
  if (!hasReal_) {
    real_ = ReadReal(text);
    hasReal_ = true;
  }
  return real_;
}

void PreparedOperand::Date(std::string_view text, const std::string& format, int32_t& day, int32_t& month,
                           int32_t& year) {
  // The flag records neither text nor mask: after the first call both are ignored, so another mask
  // needs another object.
  if (!hasDate_) {
    DateScanLowLevel(text, day_, month_, year_, 0, format, 1934, 2033);
    hasDate_ = true;
  }
  day = day_;
  month = month_;
  year = year_;
}
