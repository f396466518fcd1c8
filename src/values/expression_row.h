#pragma once
// ExpressionRow: how the formula evaluator sees the current row of a table.
//
// The evaluator does not own the row. Its caller (the engine's row loop)
// implements this interface over its own column list and row buffers, or
// uses RowView below, and attaches it once; the evaluator then reads
// whatever the buffers hold when Evaluate is called, so moving to the next
// row costs nothing here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// SQL type codes of the columns that the evaluator reads through the date
// format (the ODBC 2 codes of a date and a timestamp).
inline constexpr int32_t kSqlTypeDate = 9;
inline constexpr int32_t kSqlTypeTimestamp = 11;

class ExpressionRow {
 public:
  virtual ~ExpressionRow() = default;

  // Number of columns.
  virtual size_t ColumnCount() const = 0;
  // REQUIRES for the rest: column < ColumnCount(). Returned views stay valid
  // until the row changes.
  virtual std::string_view ColumnName(size_t column) const = 0;
  // The column's SQL type code.
  virtual int32_t ColumnType(size_t column) const = 0;
  // The column's text in the current row.
  virtual std::string_view ValueText(size_t column) const = 0;
  // True when the column is NULL in the current row; a NULL column reads as
  // the empty text, whatever ValueText holds.
  virtual bool IsNull(size_t column) const = 0;
};

// A row kept in four parallel lists that the caller owns and refills: column
// names and SQL types (once per table), texts and NULL flags (once per row).
// The lists are borrowed by pointer, so refilling them, even resizing them,
// needs no new RowView. A list shorter than the names reads as empty texts,
// type 0 and not NULL; `types` and `nulls` may be null.
class RowView final : public ExpressionRow {
 public:
  // REQUIRES: the lists outlive the RowView; `names` and `values` not null.
  RowView(const std::vector<std::string>* names, const std::vector<int32_t>* types,
          const std::vector<std::string>* values, const std::vector<int32_t>* nulls)
      : names_(names), types_(types), values_(values), nulls_(nulls) {}

  size_t ColumnCount() const override { return names_->size(); }
  std::string_view ColumnName(size_t column) const override { return (*names_)[column]; }
  int32_t ColumnType(size_t column) const override {
    return types_ && column < types_->size() ? (*types_)[column] : 0;
  }
  std::string_view ValueText(size_t column) const override {
    return column < values_->size() ? std::string_view((*values_)[column]) : std::string_view();
  }
  bool IsNull(size_t column) const override {
    return nulls_ && column < nulls_->size() && (*nulls_)[column] != 0;
  }

 private:
  const std::vector<std::string>* names_;
  const std::vector<int32_t>* types_;
  const std::vector<std::string>* values_;
  const std::vector<int32_t>* nulls_;
};
