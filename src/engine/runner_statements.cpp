// The statements of a cleaning run: UPDATE and DELETE of the current row and
// its where terms, each made twice: as review text with the values written
// in as literals (engine/statement_gen.h), and as the SQL that runs, with a
// marker for each value and the value bound in the storage class it was read
// with (engine/bound_statement.h).

#include <charconv>
#include <string_view>

#include "common/log.h"
#include "common/sql_types.h"
#include "engine/runner.h"
#include "engine/statement_gen.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of a blob read as hex digits (as CDB::GetData gives it).
void HexToBytes(std::string_view hex, std::string& out) {
  out.clear();
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out += static_cast<char>(hi * 16 + lo);
  }
}

}  // namespace

bool Runner::UntypedSqliteColumn(int32_t c) const {
  // SQLite reports a column without a declared type as binary (-4). Its
  // values keep the storage class they were stored with.
  return main_ && main_->DsType() == DS_SQLITE && columns[c].sqlType == sqltype::kLongVarBinary &&
         columns[c].typeName.empty();
}

SqlDialectInfo Runner::Dialect() const {
  return main_ ? main_->Dialect() : SqlDialectInfo::Sqlite();
}

DbValueClass Runner::ReadClass(int32_t c) const {
  if (static_cast<size_t>(c) < rowNull.size() && rowNull[c]) return DbValueClass::kNull;
  const DbValueClass cls =
      static_cast<size_t>(c) < rowClasses.size() ? rowClasses[c] : DbValueClass::kText;
  // An ODBC driver hands binary data out as hex digits, which the server
  // would read back as the text of those digits (PostgreSQL's bytea takes
  // '00ff' as four bytes): such a value goes back as its bytes. SQLite says
  // itself which values are blobs.
  if (cls == DbValueClass::kText && main_ && main_->DsType() != DS_SQLITE &&
      sqltype::IsBinary(columns[c].sqlType))
    return DbValueClass::kBlob;
  return cls;
}

void Runner::AppendClassLiteral(std::string& out, int32_t c, std::string_view text,
                                DbValueClass cls) {
  switch (cls) {
    case DbValueClass::kNull:
      out += "NULL";
      return;
    case DbValueClass::kInteger:
    case DbValueClass::kReal:
      // SQLite's own text of a number: digits, a point, an exponent.
      if (UntypedSqliteColumn(c)) {
        out.append(text);
        return;
      }
      break;
    case DbValueClass::kBlob:
      // SQLite's blob literal; through ODBC the hex digits as the driver
      // gave them (the statement that runs binds the bytes).
      if (main_ && main_->DsType() == DS_SQLITE) {
        out += "X'";
        out.append(text);
        out += '\'';
        return;
      }
      break;
    case DbValueClass::kText:
      if (UntypedSqliteColumn(c)) {
        AppendQuotedLiteral(out, text);
        return;
      }
      break;
  }
  AppendValueLiteral(out, text, columns[c].TypeWithQuotas() == 0, Dialect());
}

bool Runner::AppendDateConversion(std::string& out, int32_t c, std::string_view text) {
  const FLD_DESC& col = columns[c];
  if (dateConversion.empty() ||
      (col.sqlType != sqltype::kDate && col.sqlType != sqltype::kTimestamp))
    return false;
  // The setting's first %s takes the value; its other percent signs are
  // plain text. Where the %s stands outside a literal, the value goes in as
  // a literal of its own.
  TemplateSlot slot;
  slot.marker = "%s";
  slot.text = text;
  slot.bareNumber = false;
  slot.firstOnly = true;
  if (dateConversion.find("%s") == std::string::npos ||
      !FillSqlTemplate(dateConversion, &slot, 1, Dialect(), literal_))
    return false;
  out.append(literal_);
  return true;
}

void Runner::AppendLiteral(std::string& out, int32_t c, std::string_view text) {
  if (AppendDateConversion(out, c, text)) return;
  AppendClassLiteral(out, c, text, ReadClass(c));
}

void Runner::AppendReadParam(BoundStatement& st, int32_t c) {
  DbParam& p = st.params.emplace_back();
  p.cls = ReadClass(c);
  const std::string_view text = rowValues[c];
  switch (p.cls) {
    case DbValueClass::kNull:
      break;
    case DbValueClass::kInteger: {
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), p.integer);
      if (ec != std::errc() || end != text.data() + text.size()) p.cls = DbValueClass::kText;
      p.text = text;
      break;
    }
    case DbValueClass::kReal:
      p.real = static_cast<size_t>(c) < rowReals.size() ? rowReals[c] : 0.0;
      p.text = text;
      break;
    case DbValueClass::kBlob:
      HexToBytes(text, p.text);
      break;
    case DbValueClass::kText:
      p.text = text;
      break;
  }
  st.sql += '?';
}

std::string Runner::MakeLiteral(int32_t c) {
  std::string out;
  if (c < 0 || static_cast<size_t>(c) >= columns.size() ||
      static_cast<size_t>(c) >= rowValues.size())
    return out;
  AppendLiteral(out, c, rowValues[c]);
  return out;
}

void Runner::AppendTerm(std::string& text, BoundStatement* st, int32_t c) {
  const size_t from = text.size();
  if (AppendDateConversion(text, c, rowValues[c])) {
    // The setting's text with the value placed in it: the same in both forms.
    if (st) st->sql.append(text, from, std::string::npos);
    return;
  }
  AppendClassLiteral(text, c, rowValues[c], ReadClass(c));
  if (st) AppendReadParam(*st, c);
}

void Runner::AppendWhereTerms(std::string& text, BoundStatement* st) {
  // The values as read, never the new ones. Each piece of SQL goes into
  // both forms; each value into the text as a literal and into the SQL as a
  // marker with its parameter.
  auto sql = [&](std::string_view piece) {
    text.append(piece);
    if (st) st->sql.append(piece);
  };
  bool first = true;
  if (hasPrimaryKey) {
    for (uint16_t p : pkColumns) {
      if (p >= columns.size() || p >= rowValues.size()) continue;
      if (!first) sql(" and ");
      first = false;
      sql(columns[p].NameQ(0));
      sql("=");
      AppendTerm(text, st, p);
    }
    return;
  }
  for (size_t i = 0; i < allColumnNames.size() && i < columns.size() && i < rowValues.size();
       ++i) {
    // Binary values cannot be compared as text; a SQLite column without a
    // type is compared by its value (leaving it out would let the statement
    // reach rows that differ only there).
    if (columns[i].isBinaryBLOB() && !UntypedSqliteColumn(static_cast<int32_t>(i))) continue;
    if (!first) sql(" and ");
    first = false;
    sql(main_ ? main_->QuotedStr(allColumnNames[i], 0) : columns[i].NameQ(0));
    if (rowNull[i]) {
      sql(" is NULL");
    } else {
      sql("=");
      AppendTerm(text, st, static_cast<int32_t>(i));
    }
  }
}

void Runner::AppendWhere(std::string& out) { AppendWhereTerms(out, nullptr); }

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
  BoundStatement& st = statements.emplace_back();
  st.text = "update ";
  st.text += table;
  st.text += " set ";
  st.text += columns[c].NameQ(0);
  st.text += '=';
  st.sql = st.text;
  // A column is NULL in the update when a "set NULL" made it so, or when it
  // was read as NULL and no rule gave it a value of its own.
  if (newNull[c] != 0) {
    st.text += "NULL";
    st.sql += "NULL";
  } else if (!rowNull[c] && newValues[c] == rowValues[c]) {
    // The value as read (no rule changed it): it goes back in its own class,
    // so an update that changes nothing leaves the value as it was.
    AppendClassLiteral(st.text, c, newValues[c], ReadClass(c));
    AppendReadParam(st, c);
  } else {
    // The text the action made.
    AppendClassLiteral(st.text, c, newValues[c], DbValueClass::kText);
    DbParam& p = st.params.emplace_back();
    p.text = newValues[c];
    st.sql += '?';
  }
  st.text += " where ";
  st.sql += " where ";
  AppendWhereTerms(st.text, &st);
}

void Runner::MakeDelete(const std::string& table) {
  BoundStatement& st = statements.emplace_back();
  st.text = "delete from ";
  st.text += table;
  st.text += " where ";
  st.sql = st.text;
  AppendWhereTerms(st.text, &st);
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
