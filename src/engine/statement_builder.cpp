// The statements of a cleaning run that change or delete the current row
// (engine/statement_builder.h).

#include <charconv>
#include <string_view>

#include "engine/statement_builder.h"

#include "common/sql_identifier.h"
#include "common/sql_types.h"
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

StatementTarget StatementTarget::Of(const CDB* db) {
  StatementTarget t;
  if (!db) return t;
  t.dialect = db->Dialect();
  t.sqlite = db->DsType() == DS_SQLITE;
  t.quote = db->QuoteChar();
  return t;
}

bool StatementBuilder::UntypedSqliteColumn(const FLD_DESC& column, bool sqlite) {
  // SQLite reports a column without a declared type as binary (-4). Its
  // values keep the storage class they were stored with.
  return sqlite && column.sqlType == sqltype::kLongVarBinary && column.typeName.empty();
}

bool StatementBuilder::UntypedSqliteColumn(int32_t c) const {
  return UntypedSqliteColumn(Columns()[c], target_.sqlite);
}

DbValueClass StatementBuilder::ReadClass(int32_t c) const {
  const std::vector<int32_t>& nulls = *row_.nulls;
  const std::vector<DbValueClass>& classes = *row_.classes;
  if (static_cast<size_t>(c) < nulls.size() && nulls[c]) return DbValueClass::kNull;
  const DbValueClass cls =
      static_cast<size_t>(c) < classes.size() ? classes[c] : DbValueClass::kText;
  // An ODBC driver hands binary data out as hex digits, which the server
  // would read back as the text of those digits (PostgreSQL's bytea takes
  // '00ff' as four bytes): such a value goes back as its bytes. SQLite says
  // itself which values are blobs.
  if (cls == DbValueClass::kText && !target_.sqlite && sqltype::IsBinary(Columns()[c].sqlType))
    return DbValueClass::kBlob;
  return cls;
}

void StatementBuilder::AppendClassLiteral(std::string& out, int32_t c, std::string_view text,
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
      if (target_.sqlite) {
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
  AppendValueLiteral(out, text, Columns()[c].TypeWithQuotas() == 0, target_.dialect);
}

bool StatementBuilder::AppendDateConversion(std::string& out, int32_t c, std::string_view text) {
  const FLD_DESC& col = Columns()[c];
  if (dateConversion_.empty() ||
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
  if (dateConversion_.find("%s") == std::string::npos ||
      !FillSqlTemplate(dateConversion_, &slot, 1, target_.dialect, literal_))
    return false;
  out.append(literal_);
  return true;
}

void StatementBuilder::AppendLiteral(std::string& out, int32_t c, std::string_view text) {
  if (AppendDateConversion(out, c, text)) return;
  AppendClassLiteral(out, c, text, ReadClass(c));
}

void StatementBuilder::AppendReadParam(BoundStatement& st, int32_t c) {
  DbParam& p = st.params.emplace_back();
  p.cls = ReadClass(c);
  const std::string_view text = (*row_.values)[c];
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
      p.real = static_cast<size_t>(c) < row_.reals->size() ? (*row_.reals)[c] : 0.0;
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

std::string StatementBuilder::MakeLiteral(int32_t c) {
  std::string out;
  if (c < 0 || static_cast<size_t>(c) >= Columns().size() ||
      static_cast<size_t>(c) >= row_.values->size())
    return out;
  AppendLiteral(out, c, (*row_.values)[c]);
  return out;
}

void StatementBuilder::AppendTerm(std::string& text, BoundStatement* st, int32_t c) {
  const std::string_view value = (*row_.values)[c];
  const size_t from = text.size();
  if (AppendDateConversion(text, c, value)) {
    // The setting's text with the value placed in it: the same in both forms.
    if (st) st->sql.append(text, from, std::string::npos);
    return;
  }
  AppendClassLiteral(text, c, value, ReadClass(c));
  if (st) AppendReadParam(*st, c);
}

void StatementBuilder::AppendWhereTerms(std::string& text, BoundStatement* st) {
  // The values as read, never the new ones. Each piece of SQL goes into
  // both forms; each value into the text as a literal and into the SQL as a
  // marker with its parameter.
  auto sql = [&](std::string_view piece) {
    text.append(piece);
    if (st) st->sql.append(piece);
  };
  const std::vector<FLD_DESC>& columns = Columns();
  const size_t values = row_.values->size();
  bool first = true;
  if (*row_.hasPrimaryKey) {
    for (uint16_t p : *row_.keyColumns) {
      if (p >= columns.size() || p >= values) continue;
      if (!first) sql(" and ");
      first = false;
      sql(columns[p].NameQ(0));
      sql("=");
      AppendTerm(text, st, p);
    }
    return;
  }
  const std::vector<int32_t>& nulls = *row_.nulls;
  for (size_t i = 0; i < columns.size() && i < values; ++i) {
    // Binary values cannot be compared as text; a SQLite column without a
    // type is compared by its value (leaving it out would let the statement
    // reach rows that differ only there).
    if (columns[i].isBinaryBLOB() && !UntypedSqliteColumn(static_cast<int32_t>(i))) continue;
    if (!first) sql(" and ");
    first = false;
    sql(QuoteIdentifier(columns[i].Name(), target_.quote));
    if (nulls[i]) {
      sql(" is NULL");
    } else {
      sql("=");
      AppendTerm(text, st, static_cast<int32_t>(i));
    }
  }
}

void StatementBuilder::AppendWhere(std::string& out) { AppendWhereTerms(out, nullptr); }

std::string StatementBuilder::MakeWhere() {
  std::string out;
  AppendWhere(out);
  return out;
}

bool StatementBuilder::AppendUpdate(std::vector<BoundStatement>& out, std::string_view table,
                                    int32_t c) {
  const std::vector<FLD_DESC>& columns = Columns();
  const std::vector<std::string_view>& values = *row_.values;
  const std::vector<int32_t>& nulls = *row_.nulls;
  const std::vector<std::string>& newValues = *row_.newValues;
  const std::vector<int32_t>& newNulls = *row_.newNulls;
  if (columns.size() != values.size() || columns.size() != nulls.size() ||
      columns.size() != newValues.size() || columns.size() != newNulls.size() || c < 0 ||
      static_cast<size_t>(c) >= columns.size())
    return false;
  BoundStatement& st = out.emplace_back();
  st.text = "update ";
  st.text += table;
  st.text += " set ";
  st.text += columns[c].NameQ(0);
  st.text += '=';
  st.sql = st.text;
  // A column is NULL in the update when a "set NULL" made it so, or when it
  // was read as NULL and no rule gave it a value of its own.
  if (newNulls[c] != 0) {
    st.text += "NULL";
    st.sql += "NULL";
  } else if (!nulls[c] && newValues[c] == values[c]) {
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
  return true;
}

void StatementBuilder::AppendDelete(std::vector<BoundStatement>& out, std::string_view table) {
  BoundStatement& st = out.emplace_back();
  st.text = "delete from ";
  st.text += table;
  st.text += " where ";
  st.sql = st.text;
  AppendWhereTerms(st.text, &st);
}

int32_t StatementBuilder::ReplaceSubstring(std::string& out, std::string_view text,
                                           std::string_view search, std::string_view replacement,
                                           int32_t all) {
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
