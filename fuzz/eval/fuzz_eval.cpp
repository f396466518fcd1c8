// Fuzzes the formula evaluator over a row, and the mask readers and writers
// under it.
//
// Input: lines separated by LF. With no LF the whole input is the formula,
// over the date format DD.MM.YYYY. Otherwise the first line is the date
// format, the second the formula, and the following lines are the texts of
// the row's columns N (integer), D (date), T (timestamp) and S (text), in
// that order; a fifth one or more is joined into S.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "values/date_mask.h"
#include "values/expression.h"
#include "values/value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string date_format = "DD.MM.YYYY";
  std::string_view formula = input;
  std::vector<std::string> values(4);
  const size_t first = input.find('\n');
  if (first != std::string_view::npos) {
    date_format.assign(input.substr(0, first));
    std::string_view rest = input.substr(first + 1);
    const size_t second = rest.find('\n');
    formula = rest.substr(0, second);
    rest = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
    for (size_t i = 0; i < values.size() && !rest.empty(); ++i) {
      const size_t end = i + 1 < values.size() ? rest.find('\n') : std::string_view::npos;
      values[i].assign(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }

  const std::vector<std::string> names = {"N", "D", "T", "S"};
  const std::vector<int32_t> types = {4, kSqlTypeDate, kSqlTypeTimestamp, 12};
  const std::vector<int32_t> nulls = {0, 0, 0, size % 7 == 0};
  const RowView row(&names, &types, &values, &nulls);

  static Expression evaluator;  // reused like the engine's, across inputs
  evaluator.Attach(date_format, &row);
  const std::string result = evaluator.Evaluate(formula);
  const int32_t code = evaluator.ErrorCode();
  if (code != 0 && code != Expression::kErrorExpectClose && code != Expression::kErrorExpectValue) {
    std::abort();
  }
  // Nothing of one evaluation may leak into the next.
  if (evaluator.Evaluate(formula) != result || evaluator.ErrorCode() != code) std::abort();

  // The values and masks beneath, on the same texts.
  for (const std::string& text : values) {
    Value v;
    v.ParseWithMask(text, date_format);
    std::string out;
    v.WriteText(out);
    Value w;
    w.ParseText(text);
    v.Apply(static_cast<ValueOp>(size % 12), w);
    v.Negate();
    v.WriteText(out);
    int32_t day, month, year;
    DateScanLowLevel(text, day, month, year, 0, date_format, 1934, 2033);
  }
  return 0;
}
