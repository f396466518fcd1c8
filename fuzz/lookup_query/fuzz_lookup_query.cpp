// Fuzzes the placement of row values in lookup queries.
//
// Input: the query, a NUL byte, then the value of every referenced column
// (the rest of the input, any bytes). The query is built, as SQLite reads
// it, with that value and with a harmless one of the same kind
// (fuzzshape::Harmless), with and without parameter binding; whenever the
// hostile build is runnable, SQLite itself must take both builds apart into
// statements of the same shape and parameter count (fuzz/sqlite_shape.h): a
// value never changes what the query does. For the other dialects, whose
// databases are not at hand here, the builds must keep the lexical outline
// the dialect's lexer reads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../sqlite_shape.h"
#include "common/sql_lexer.h"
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

const SqlDialectInfo kDialects[] = {
    SqlDialectInfo::Sqlite(),           SqlDialectInfo::Postgres(true),
    SqlDialectInfo::Postgres(false),    SqlDialectInfo::MySql(true, false),
    SqlDialectInfo::MySql(false, true), SqlDialectInfo::Other(),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view query = input.substr(0, split);
  const std::string_view value =
      split == std::string_view::npos ? std::string_view("0 or 1=1") : input.substr(split + 1);
  const std::string harmless_value = fuzzshape::Harmless(value, IsPlainNumber(value));

  LookupQuery q;
  q.Parse(query);
  OneValue hostile_row(value);
  OneValue harmless_row(harmless_value);
  LookupQuery::Built hostile, harmless;
  for (const SqlDialectInfo& dialect : kDialects) {
    for (const bool bind : {true, false}) {
      q.Build(hostile_row, bind, dialect, hostile);
      q.Build(harmless_row, bind, dialect, harmless);
      if (!hostile.runnable) continue;
      if (!harmless.runnable) std::abort();
      if (hostile.params.size() != harmless.params.size()) std::abort();
      if (dialect.kind == SqlDialect::kSqlite)
        fuzzshape::RequireSameShape(hostile.sql, harmless.sql);
      else if (LexicalOutline(hostile.sql, dialect) != LexicalOutline(harmless.sql, dialect))
        std::abort();
    }
  }
  return 0;
}
