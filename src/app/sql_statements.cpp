#include "app/sql_statements.h"

#include <string>

#include "app/sql_highlight.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// `word` in upper case (the keywords are ASCII).
std::string Upper(std::string_view word) {
  std::string s(word);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Adds [begin, end) of `sql` to `out`, without the blanks around it, when
// it holds anything but blanks and comments.
void AddStatement(std::string_view sql, const std::vector<SqlTokenKind>& kinds, size_t begin, size_t end,
                  std::vector<SqlStatementRange>& out) {
  while (begin < end && IsBlank(sql[begin])) ++begin;
  while (end > begin && IsBlank(sql[end - 1])) --end;
  for (size_t i = begin; i < end; ++i) {
    if (kinds[i] != SqlTokenKind::kComment && !IsBlank(sql[i])) {
      out.push_back(SqlStatementRange{begin, end});
      return;
    }
  }
}

}  // namespace

std::vector<SqlStatementRange> SplitSqlStatements(std::string_view sql, const SqlDialectInfo& dialect) {
  const std::vector<SqlTokenKind> kinds = ClassifySql(sql, dialect);
  std::vector<SqlStatementRange> out;
  size_t begin = 0;
  // What the current statement has shown so far.
  bool first_word = true;    // no word seen yet
  bool creates = false;      // it starts with CREATE
  bool trigger = false;      // ... and names a TRIGGER
  bool after_begin = false;  // the last keyword was BEGIN (outside a body)
  int body = 0;              // depth of BEGIN ... END bodies
  int cases = 0;             // CASE ... END inside a body
  size_t i = 0;
  while (i < sql.size()) {
    if (kinds[i] == SqlTokenKind::kKeyword || (kinds[i] == SqlTokenKind::kPlain && !IsBlank(sql[i]) &&
                                               sql[i] != ';' && first_word)) {
      size_t j = i;
      while (j < sql.size() && kinds[j] == kinds[i] && !IsBlank(sql[j]) && sql[j] != ';') ++j;
      const std::string word = kinds[i] == SqlTokenKind::kKeyword ? Upper(sql.substr(i, j - i)) : "";
      if (first_word) creates = word == "CREATE";
      first_word = false;
      if (creates && word == "TRIGGER") trigger = true;
      if (word == "BEGIN" && (trigger || body > 0)) {
        ++body;
      } else if (word == "ATOMIC" && after_begin) {
        ++body;
      } else if (word == "CASE" && body > 0) {
        ++cases;
      } else if (word == "END" && body > 0) {
        if (cases > 0) {
          --cases;
        } else {
          --body;
        }
      }
      after_begin = word == "BEGIN" && body == 0;
      i = j;
      continue;
    }
    if (sql[i] == ';' && kinds[i] == SqlTokenKind::kPlain && body == 0) {
      AddStatement(sql, kinds, begin, i, out);
      begin = i + 1;
      first_word = true;
      creates = trigger = after_begin = false;
      cases = 0;
    }
    ++i;
  }
  AddStatement(sql, kinds, begin, sql.size(), out);
  return out;
}
