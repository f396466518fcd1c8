/*
 * Walks the lexer's runs, which cover the text in order, and rewrites only those in code.
 */
#include "common/sql_markers.h"

#include <vector>

#include "common/sql_lexer.h"

size_t NumberParameterMarkers(std::string_view sql, const SqlDialectInfo& dialect, std::string& out) {
  // `sql` must not view `out`, which is emptied before `sql` is read.
  out.clear();
  out.reserve(sql.size());
  size_t n = 0;
  for (const SqlSpan& span : LexicalSpans(sql, dialect)) {
    if (span.context != SqlContext::kCode) {
      out.append(sql.substr(span.begin, span.end - span.begin));
      continue;
    }
    for (size_t i = span.begin; i < span.end; ++i) {
      if (sql[i] == '?') {
        out += '$';
        out += std::to_string(++n);
      } else {
        out += sql[i];
      }
    }
  }
  return n;
}
