// The reading side of a table's scan (engine/table_scan.h).

#include "engine/table_scan.h"

#include <utility>

void TableScan::Begin(CDB* db) {
  db_ = db;
  paging_ = false;
  pageRows_ = 0;
  pageRead_ = 0;
  pageKeyColumn_ = -1;
  pageNextSql_.clear();
  broken_ = false;
  error_.clear();
}

void TableScan::SetPaging(bool on, int32_t pageRows, std::string nextSql) {
  paging_ = on;
  if (!on) return;
  pageRows_ = pageRows;
  pageRead_ = 0;
  pageNextSql_ = std::move(nextSql);
}

void TableScan::SetPageKeyColumn(int32_t c) {
  pageKeyColumn_ = c;
  if (c < 0) paging_ = false;
}

bool TableScan::Fail() {
  broken_ = true;
  error_ = db_->LastError;
  return false;
}

bool TableScan::AfterPage(DbStatus status) {
  CDB& db = *db_;
  // A fetch that failed ends the scan before its end: the owner records it.
  if (status != DbStatus::kNoData) return Fail();
  // A short page is the last one.
  if (!paging_ || pageRead_ < pageRows_ || static_cast<size_t>(pageKeyColumn_) >= row_.values->size())
    return false;
  pageKey_.assign(1, pageLastKey_);
  pageRead_ = 0;
  db.CloseCursor(0);
  if (!CDB::isOK(db.ExecuteParams(pageNextSql_, pageKey_, 0))) return Fail();
  status = db.Fetch(0);
  if (status == DbStatus::kNoData) return false;  // the last page was full
  if (status != DbStatus::kOk) return Fail();
  ++pageRead_;
  return true;
}

void TableScan::ReadRow(size_t n, bool copyNew, bool integersAsText) {
  if (!db_) return;
  std::vector<std::string_view>& values = *row_.values;
  std::vector<int32_t>& nulls = *row_.nulls;
  std::vector<DbValueClass>& classes = *row_.classes;
  std::vector<double>& reals = *row_.reals;
  std::vector<int64_t>& integers = *row_.integers;
  // The session reads straight into the row's own vectors: they are lent to
  // it for the call (a swap moves no cell).
  DbRow& row = sessionRow_;
  row.cells.swap(values);
  row.nulls.swap(nulls);
  row.classes.swap(classes);
  row.reals.swap(reals);
  row.integers.swap(integers);
  row.integersAsText = integersAsText;
  db_->GetRow(row, 0);
  row.cells.swap(values);
  row.nulls.swap(nulls);
  row.classes.swap(classes);
  row.reals.swap(reals);
  row.integers.swap(integers);
  *row_.hasIntegers = row.hasIntegers;
  // The scan's columns were counted when it opened; a cell the session does
  // not give reads as NULL.
  if (values.size() != n) {
    const size_t read = values.size() < n ? values.size() : n;
    values.resize(n);
    nulls.resize(n);
    classes.resize(n);
    reals.resize(n);
    integers.resize(n);
    for (size_t i = read; i < n; ++i) {
      values[i] = std::string_view();
      nulls[i] = 1;
      classes[i] = DbValueClass::kNull;
      reals[i] = 0;
      integers[i] = 0;
    }
  }
  if (paging_ && static_cast<size_t>(pageKeyColumn_) < n)
    pageLastKey_.assign(values[static_cast<size_t>(pageKeyColumn_)]);
  if (copyNew) {
    std::vector<std::string>& newValues = *row_.newValues;
    if (newValues.size() != n) newValues.resize(n);
    for (size_t i = 0; i < n; ++i) newValues[i].assign(values[i]);
    *row_.newNulls = nulls;
  }
}
