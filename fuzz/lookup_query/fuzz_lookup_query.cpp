// Fuzzes the placement of row values in lookup queries.
//
// Input: the query, a NUL byte, then the value of every referenced column
// (the rest of the input, any bytes). The query is built with that value and
// with a harmless one of the same kind ("5" for a number, "v" otherwise),
// with and without parameter binding; whenever the hostile build is
// runnable, the lexical outline of its SQL (string literals, quoted names,
// comments) must be the one of the harmless build: a value never changes the
// shape of the query.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/lookup_query.h"

namespace {

class OneValue : public LookupQuery::Columns {
 public:
  explicit OneValue(std::string_view value) : value_(value) {}
  bool Find(std::string_view name, std::string_view& text, bool& is_null) override {
    if (name == "NOPE") return false;  // an unknown column stays as written
    is_null = name == "NUL";
    text = is_null ? std::string_view("NULL") : value_;
    return true;
  }

 private:
  std::string_view value_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view query = input.substr(0, split);
  const std::string_view value =
      split == std::string_view::npos ? std::string_view("0 or 1=1") : input.substr(split + 1);

  LookupQuery q;
  q.Parse(query);
  OneValue hostile_row(value);
  OneValue harmless_row(IsPlainNumber(value) ? "5" : "v");
  LookupQuery::Built hostile, harmless;
  for (const bool bind : {true, false}) {
    q.Build(hostile_row, bind, SqlDialectInfo::Sqlite(), hostile);
    q.Build(harmless_row, bind, SqlDialectInfo::Sqlite(), harmless);
    if (!hostile.runnable) continue;
    if (LexicalOutline(hostile.sql) != LexicalOutline(harmless.sql)) std::abort();
    if (hostile.params.size() != harmless.params.size()) std::abort();
  }
  return 0;
}
