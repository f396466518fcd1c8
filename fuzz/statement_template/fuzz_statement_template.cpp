// Fuzzes the placement of row values in custom statements and date
// conversions.
//
// Input: the template, a NUL byte, then the value (the rest of the input,
// any bytes). The template is filled with that value and with a harmless one
// of the same kind ("5" for a number, "v" otherwise); whenever the hostile
// fill succeeds, the lexical outline of its SQL (string literals, quoted
// names, comments) must be the one of the harmless fill: a value never
// changes the shape of the statement. Also: a plain literal of the value
// reads as exactly one literal or one number.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/lookup_query.h"
#include "engine/statement_gen.h"

namespace {

bool Fill(std::string_view templ, std::string_view value, bool is_null, std::string& out) {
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
  return FillSqlTemplate(templ, slots, 3, SqlDialectInfo::Sqlite(), out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string_view templ = input.substr(0, cut);
  const std::string_view value =
      cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  const std::string_view harmless = IsPlainNumber(value) ? "5" : "v";
  for (const bool is_null : {false, true}) {
    std::string hostile, safe;
    const bool ok = Fill(templ, value, is_null, hostile);
    const bool safe_ok = Fill(templ, harmless, is_null, safe);
    if (ok && (!safe_ok || LexicalOutline(hostile) != LexicalOutline(safe))) std::abort();
  }

  std::string literal;
  AppendValueLiteral(literal, value, true);
  const std::string outline = LexicalOutline(literal);
  if (IsPlainNumber(value) ? !outline.empty() : (outline != "lc" && outline != "l"))
    std::abort();
  return 0;
}
