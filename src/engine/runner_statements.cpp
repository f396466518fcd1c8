// The statements of a cleaning run: UPDATE and DELETE of the current row,
// its where text and the literals of its values. Every value read from the
// database goes in as a safe literal (engine/statement_gen.h).

#include <string_view>

#include "common/log.h"
#include "common/sql_types.h"
#include "engine/runner.h"
#include "engine/statement_gen.h"

bool Runner::UntypedSqliteColumn(int32_t c) const {
  // SQLite reports a column without a declared type as binary (-4). Its
  // values keep the kind they were stored with, so an integer key 5 does not
  // equal the literal '5': a number is written as a number there.
  return main_ && main_->DsType() == DS_SQLITE && columns[c].sqlType == sqltype::kLongVarBinary &&
         columns[c].typeName.empty();
}

SqlDialectInfo Runner::Dialect() const {
  return main_ ? main_->Dialect() : SqlDialectInfo::Sqlite();
}

void Runner::AppendLiteral(std::string& out, int32_t c, std::string_view text) {
  const FLD_DESC& col = columns[c];
  if (!dateConversion.empty() &&
      (col.sqlType == sqltype::kDate || col.sqlType == sqltype::kTimestamp)) {
    // The setting's first %s takes the value; its other percent signs are
    // plain text. Where the %s stands outside a literal, the value goes in
    // as a literal of its own.
    TemplateSlot slot;
    slot.marker = "%s";
    slot.text = text;
    slot.bareNumber = false;
    slot.firstOnly = true;
    if (dateConversion.find("%s") != std::string::npos &&
        FillSqlTemplate(dateConversion, &slot, 1, Dialect(), literal_)) {
      out.append(literal_);
      return;
    }
  }
  AppendValueLiteral(out, text, col.TypeWithQuotas() == 0 || UntypedSqliteColumn(c), Dialect());
}

std::string Runner::MakeLiteral(int32_t c) {
  std::string out;
  if (c < 0 || static_cast<size_t>(c) >= columns.size() ||
      static_cast<size_t>(c) >= rowValues.size())
    return out;
  AppendLiteral(out, c, rowValues[c]);
  return out;
}

void Runner::AppendWhere(std::string& out) {
  // The values as read, never the new ones.
  bool first = true;
  if (hasPrimaryKey) {
    for (uint16_t p : pkColumns) {
      if (p >= columns.size() || p >= rowValues.size()) continue;
      if (!first) out += " and ";
      first = false;
      out += columns[p].NameQ(0);
      out += '=';
      AppendLiteral(out, p, rowValues[p]);
    }
    return;
  }
  for (size_t i = 0; i < allColumnNames.size() && i < columns.size() && i < rowValues.size();
       ++i) {
    // Binary values cannot be compared as text; a SQLite column without a
    // type is compared by its value (leaving it out would let the statement
    // reach rows that differ only there).
    if (columns[i].isBinaryBLOB() && !UntypedSqliteColumn(static_cast<int32_t>(i))) continue;
    if (!first) out += " and ";
    first = false;
    out += main_ ? main_->QuotedStr(allColumnNames[i], 0) : columns[i].NameQ(0);
    if (rowNull[i]) {
      out += " is NULL";
    } else {
      out += '=';
      AppendLiteral(out, static_cast<int32_t>(i), rowValues[i]);
    }
  }
}

std::string Runner::MakeWhere() {
  std::string out;
  AppendWhere(out);
  return out;
}

void Runner::MakeUpdate(const std::string& table, int32_t c) {
  if (columns.size() != rowValues.size() || columns.size() != rowNull.size() ||
      columns.size() != newValues.size() || columns.size() != newNull.size() || c < 0 ||
      static_cast<size_t>(c) >= columns.size()) {
    theLog.Bug("Wrong input structures", "Runner::MakeUpdate", nullptr, 0);
    return;
  }
  std::string& sql = statements.emplace_back();
  sql = "update ";
  sql += table;
  sql += " set ";
  sql += columns[c].NameQ(0);
  sql += '=';
  // A column is NULL in the update when a "set NULL" made it so, or when it
  // was read as NULL and no rule gave it a value of its own.
  if (newNull[c] != 0)
    sql += "NULL";
  else
    AppendValueLiteral(sql, newValues[c],
                       columns[c].TypeWithQuotas() == 0 || UntypedSqliteColumn(c), Dialect());
  sql += " where ";
  AppendWhere(sql);
}

void Runner::MakeDelete(const std::string& table) {
  std::string& sql = statements.emplace_back();
  sql = "delete from ";
  sql += table;
  sql += " where ";
  AppendWhere(sql);
}

int32_t Runner::ReplaceSubstring(std::string& out, std::string_view text, std::string_view search,
                                 std::string_view replacement, int32_t all) {
  out.clear();
  if (search.empty() && all == 1) {
    // Every position would match the empty text: nothing is replaced.
    out.assign(text);
    return 0;
  }
  size_t pos = 0;
  for (;;) {
    const size_t f = text.find(search, pos);
    if (f == std::string_view::npos) break;
    out.append(text.substr(pos, f - pos));
    out.append(replacement);
    pos = f + search.size();
    if (all != 1) break;
  }
  out.append(text.substr(pos));
  return pos > 0 ? 1 : 0;
}
