#pragma once
// StatementBuilder: the statements of a cleaning run that change or delete
// the current row, each made twice: as the review text with every value
// written in as a safe literal (engine/statement_gen.h), and as the SQL that
// runs, with a '?' marker for each value and the value bound in the storage
// class it was read with (engine/bound_statement.h). A value as read goes
// back in its own class; the value an action made goes back as its text.
//
// The builder reads a row view it is given (StatementRow): the result
// columns with their types, the values as read with their NULL flags,
// storage classes and exact reals, the new values with their NULL flags and
// the table's key. It owns none of them; the vectors must outlive the
// builder (or the next SetRow) and are read at every call, so they may
// change size and contents between calls. The session the statements go to
// is described by a StatementTarget (its dialect, whether it is SQLite,
// its identifier quote); DateConversion, when set, writes the values of
// date and timestamp columns through the setting's SQL text.
//
// A row is found by its primary-key columns or, without a key, by every
// column that is not binary (a SQLite column without a declared type takes
// part, compared by its value), a NULL as "is NULL". The where terms are
// always built from the values as read, never the new ones.
//
// Nothing throws. A call whose column is outside the row makes nothing.
// The scratch buffers are reused: building a statement costs the
// statement's own storage only. Not thread-safe; each worker its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/db.h"
#include "common/sql_dialect.h"
#include "engine/bound_statement.h"

// The session the statements go to.
struct StatementTarget {
  SqlDialectInfo dialect = SqlDialectInfo::Sqlite();
  // SQLite: values keep the storage class they were read with (numbers bare
  // in a column without a declared type, blobs as X'..'). Elsewhere binary
  // values come as hex digits and go back as their bytes.
  bool sqlite = true;
  // The identifier quote of the no-key where's column names.
  std::string quote = "\"";

  // The target of `db`'s statements; null gives the defaults (SQLite).
  static StatementTarget Of(const CDB* db);
};

// The current row as the statements read it: every vector indexed by result
// column (index 0 is the first column). Borrowed.
struct StatementRow {
  const std::vector<FLD_DESC>* columns = nullptr;
  const std::vector<std::string_view>* values = nullptr;  // as read ("" for a NULL)
  const std::vector<int32_t>* nulls = nullptr;            // non-zero: read as NULL
  // Each value's storage class as read; where it is shorter than the row,
  // the value is text. A real's exact value, where the class is kReal.
  const std::vector<DbValueClass>* classes = nullptr;
  const std::vector<double>* reals = nullptr;
  // The row's new values and their NULL flags (non-zero: NULL), for updates.
  const std::vector<std::string>* newValues = nullptr;
  const std::vector<int32_t>* newNulls = nullptr;
  // Whether the table has a primary key, and the positions of its columns
  // in the result (in result order).
  const int32_t* hasPrimaryKey = nullptr;
  const std::vector<uint16_t>* keyColumns = nullptr;
};

class StatementBuilder {
 public:
  StatementBuilder() = default;
  // The row view; every pointer of `row` must be set.
  explicit StatementBuilder(const StatementRow& row) : row_(row) {}

  void SetRow(const StatementRow& row) { row_ = row; }
  void SetTarget(StatementTarget target) { target_ = std::move(target); }
  const StatementTarget& Target() const { return target_; }
  // The DateConversion setting: an SQL text whose first %s takes the value
  // of a date or timestamp column ("" or a text without %s: not used).
  void SetDateConversion(std::string conversion) { dateConversion_ = std::move(conversion); }

  // Appends "update TABLE set COLUMN=VALUE where ..." for column `c` to
  // `out`: its new value, or NULL when its new NULL flag is set; a value no
  // rule changed (not NULL, new text equal to the text read) goes back as
  // read. `table` is the table's SQL name as written into the statement.
  // False (nothing appended) when the row's vectors do not all have one
  // size per column or `c` is outside the row.
  bool AppendUpdate(std::vector<BoundStatement>& out, std::string_view table, int32_t c);
  // Appends "delete from TABLE where ..." for the current row to `out`.
  void AppendDelete(std::vector<BoundStatement>& out, std::string_view table);
  // Appends the terms that identify the current row, joined with " and ",
  // to `out` (the review form: values as literals).
  void AppendWhere(std::string& out);
  std::string MakeWhere();
  // Column `c`'s value as read, as an SQL literal (through DateConversion
  // for dates and timestamps when it is set); "" for a column outside the
  // row.
  std::string MakeLiteral(int32_t c);

  // True for a SQLite column without a declared type (reported as binary,
  // with no type name): it compares by the stored value's own kind.
  static bool UntypedSqliteColumn(const FLD_DESC& column, bool sqlite);
  bool UntypedSqliteColumn(int32_t c) const;
  // The storage class of column `c`'s value as read (kNull for a NULL;
  // through ODBC a binary column's hex digits are kBlob).
  DbValueClass ReadClass(int32_t c) const;

  // `text` with `search` replaced by `replacement` (the first match, or
  // every match when `all` is 1) into `out`; 1 when something after the
  // start of the text was replaced, else 0. An empty `search`: with `all` 0
  // the replacement goes in front (result 0); with `all` 1 the text stays
  // unchanged (result 0).
  static int32_t ReplaceSubstring(std::string& out, std::string_view text,
                                  std::string_view search, std::string_view replacement,
                                  int32_t all);

 private:
  const std::vector<FLD_DESC>& Columns() const { return *row_.columns; }
  // The where terms into `text` and, when `st` is not null, into its SQL
  // with markers and parameters.
  void AppendWhereTerms(std::string& text, BoundStatement* st);
  // One value term of column `c` (the value as read) into `text` and `st`.
  void AppendTerm(std::string& text, BoundStatement* st, int32_t c);
  // Appends column `c`'s literal (value `text`) to `out`.
  void AppendLiteral(std::string& out, int32_t c, std::string_view text);
  // Appends `text` as the review literal of a value of class `cls` in
  // column `c`.
  void AppendClassLiteral(std::string& out, int32_t c, std::string_view text, DbValueClass cls);
  // Column `c`'s value as read through DateConversion into `out`, when the
  // setting applies to the column; false (nothing appended) otherwise.
  bool AppendDateConversion(std::string& out, int32_t c, std::string_view text);
  // A marker for column `c`'s value as read, and its parameter, into `st`.
  void AppendReadParam(BoundStatement& st, int32_t c);

  StatementRow row_;
  StatementTarget target_;
  std::string dateConversion_;
  std::string literal_;  // reused
};
