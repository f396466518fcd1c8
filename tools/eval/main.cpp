// veldra-eval: tries a formula the way a rule value "$$(formula)" is
// evaluated in a run, over one row given on the command line.
//
//   veldra-eval [--date-format MASK] FORMULA [NAME[:date|:timestamp]=VALUE ...]
//
// Each NAME=VALUE is a column of the row, in order. A ":date" or
// ":timestamp" suffix gives the column the SQL type 9 or 11, so that its
// value is read through the date format; every other column is text (12)
// and reads as a literal. Prints the result on one line, and when the
// evaluator recorded an error a second line "error CODE: TEXT". The exit
// status is 0; a command line of the wrong form prints the usage to
// standard error and exits with 2.
//
// Example: veldra-eval --date-format DD.MM.YYYY "@'Hired' + 1" Hired:date=28.02.2007
// prints 01.03.2007.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "values/expression.h"

namespace {

constexpr int32_t kSqlTypeVarchar = 12;

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "veldra-eval: %s\n", problem);
  std::fputs("usage: veldra-eval [--date-format MASK] FORMULA [NAME[:date|:timestamp]=VALUE ...]\n",
             stderr);
  return 2;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

void WriteLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  std::string date_format;
  if (next < argc && std::string_view(argv[next]) == "--date-format") {
    if (next + 1 >= argc) return Usage("--date-format needs a mask");
    date_format = argv[next + 1];
    next += 2;
  }
  if (next >= argc) return Usage(nullptr);
  const std::string_view formula = argv[next++];

  std::vector<std::string> names;
  std::vector<int32_t> types;
  std::vector<std::string> values;
  for (; next < argc; ++next) {
    const std::string_view column = argv[next];
    const size_t equals = column.find('=');
    if (equals == std::string_view::npos) {
      const std::string problem = "a column is NAME=VALUE, not '" + std::string(column) + "'";
      return Usage(problem.c_str());
    }
    std::string_view name = column.substr(0, equals);
    int32_t type = kSqlTypeVarchar;
    if (EndsWith(name, ":date")) {
      type = kSqlTypeDate;
      name.remove_suffix(5);
    } else if (EndsWith(name, ":timestamp")) {
      type = kSqlTypeTimestamp;
      name.remove_suffix(10);
    }
    names.emplace_back(name);
    types.push_back(type);
    values.emplace_back(column.substr(equals + 1));
  }

  const RowView row(&names, &types, &values, nullptr);
  Expression evaluator;
  evaluator.Attach(date_format, &row);
  WriteLine(evaluator.Evaluate(formula));
  if (evaluator.ErrorCode() != 0) {
    std::printf("error %d: %s\n", static_cast<int>(evaluator.ErrorCode()),
                evaluator.ErrorText().c_str());
  }
  return 0;
}
