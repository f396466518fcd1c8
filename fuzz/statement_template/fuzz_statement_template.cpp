// Fuzzes the placement of row values in custom statements and date
// conversions.
//
// Input: the template, a NUL byte, then the value (the rest of the input,
// any bytes). The template is filled, as SQLite reads it, with that value
// and with a harmless one of the same kind (fuzzshape::Harmless); whenever
// the hostile fill succeeds, so must the harmless one, and SQLite itself
// must take both apart into statements of the same shape (fuzz/sqlite_shape.h):
// a value never changes what the statement does. For the other dialects,
// whose databases are not at hand here, the fills must keep the lexical
// outline the dialect's lexer reads. Also: a literal of the value written
// on its own reads as exactly one constant.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../sqlite_shape.h"
#include "common/sql_lexer.h"
#include "engine/statement_gen.h"

namespace {

bool Fill(std::string_view templ, std::string_view value, bool is_null,
          const SqlDialectInfo& dialect, std::string& out) {
  TemplateSlot slots[3];
  slots[0].marker = "%VALUE%";
  slots[0].text = value;
  slots[0].isNull = is_null;
  slots[1].marker = "%WHERE%";
  slots[1].text = " where \"ID\"='a''b' and \"N\"=-5";
  slots[1].isSql = true;
  slots[2].marker = "%s";
  slots[2].text = value;
  slots[2].bareNumber = false;
  slots[2].firstOnly = true;
  return FillSqlTemplate(templ, slots, 3, dialect, out);
}

const SqlDialectInfo kOtherDialects[] = {
    SqlDialectInfo::Postgres(true),   SqlDialectInfo::Postgres(false),
    SqlDialectInfo::MySql(true, false), SqlDialectInfo::MySql(false, true),
    SqlDialectInfo::Other(),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string_view templ = input.substr(0, cut);
  const std::string_view value =
      cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  const std::string harmless = fuzzshape::Harmless(value, IsPlainNumber(value));

  for (const bool is_null : {false, true}) {
    std::string hostile, safe;
    const SqlDialectInfo sqlite = SqlDialectInfo::Sqlite();
    if (Fill(templ, value, is_null, sqlite, hostile)) {
      if (!Fill(templ, harmless, is_null, sqlite, safe)) std::abort();
      fuzzshape::RequireSameShape(hostile, safe);
    }
    for (const SqlDialectInfo& dialect : kOtherDialects) {
      if (!Fill(templ, value, is_null, dialect, hostile)) continue;
      if (!Fill(templ, harmless, is_null, dialect, safe)) std::abort();
      if (LexicalOutline(hostile, dialect) != LexicalOutline(safe, dialect)) std::abort();
    }
  }

  // A literal of its own: one constant, whatever the value.
  if (value.find('\0') == std::string_view::npos) {
    std::string literal = "select ";
    AppendValueLiteral(literal, value, true);
    bool complete = false, one_complete = false;
    const auto shapes = fuzzshape::Shapes(literal, complete);
    const auto one = fuzzshape::Shapes("select 1", one_complete);
    if (!complete || shapes.size() != 1 || !(shapes[0] == one[0])) std::abort();
  }
  return 0;
}
