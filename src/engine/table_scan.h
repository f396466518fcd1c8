#pragma once
// TableScan: the reading side of a table's scan. Over statement 0 of the
// scan's session, whose result the owner has opened, it fetches the rows
// and reads each into a row it is given (ScanRow): the cells as views into
// the session's buffers (valid until the next fetch), their NULL flags,
// storage classes, exact reals and integers, and, for a cleaning run, the
// new values as copies of the values read.
//
// Key pages: where the owner opened the first page of a scan that reads in
// pages ("... order by K limit N"), the scan reads the next page when one
// ends full, with the statement the owner gave ("... where K > ? order by K
// limit N") and the key of the last row read bound to its marker, until a
// page comes back short. The last key is copied when its row is read (its
// view ends with the page).
//
// A fetch that fails ends the scan early: Broken() says so, with the
// session's message, until the owner clears it. Nothing throws. The row's
// vectors are borrowed and reused from row to row; reading a row allocates
// nothing once they have grown. Not thread-safe: each worker its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/db.h"

// The row a scan reads into. Borrowed; every pointer set.
struct ScanRow {
  std::vector<std::string_view>* values = nullptr;
  std::vector<int32_t>* nulls = nullptr;
  std::vector<DbValueClass>* classes = nullptr;
  std::vector<double>* reals = nullptr;
  std::vector<int64_t>* integers = nullptr;  // DbRow::integers
  bool* hasIntegers = nullptr;               // DbRow::hasIntegers
  // A cleaning run's new values and their NULL flags.
  std::vector<std::string>* newValues = nullptr;
  std::vector<int32_t>* newNulls = nullptr;
};

class TableScan {
 public:
  explicit TableScan(const ScanRow& row) : row_(row) {}
  TableScan(const TableScan&) = delete;
  TableScan& operator=(const TableScan&) = delete;

  // A new scan on statement 0 of `db` (null: no row is read): one plain
  // result, not broken.
  void Begin(CDB* db);
  // Whether the scan reads key pages of `pageRows` rows; `nextSql` reads
  // the page after the key bound to its one marker. Off: one result.
  void SetPaging(bool on, int32_t pageRows = 0, std::string nextSql = std::string());
  // The result column of a paged scan's key; a negative one turns paging
  // off (no page can follow without its key).
  void SetPageKeyColumn(int32_t c);
  bool Paged() const { return paging_; }

  // The next row (the next key page is read when one ends); false at the
  // end or on an error (then Broken()). The previous row must have been
  // read with ReadRow: its key starts the next page. Inline: it runs for
  // every row.
  bool FetchRow() {
    if (!db_) return false;
    const DbStatus status = db_->Fetch(0);
    if (status != DbStatus::kOk) return AfterPage(status);
    ++pageRead_;
    return true;
  }
  // Reads the fetched row into the row's vectors, `columns` cells (a cell
  // the session does not give reads as NULL); with `copyNew` the values
  // also into the new values. `integersAsText`: SQLite integers are read as
  // text only (DbRow::integersAsText).
  void ReadRow(size_t columns, bool copyNew, bool integersAsText);

  // The scan ended on a failed fetch, with the session's message then.
  bool Broken() const { return broken_; }
  const std::string& Error() const { return error_; }
  void ClearBroken() { broken_ = false; }

 private:
  bool Fail();
  // FetchRow after a fetch that gave no row (`status`): the next key page's
  // first row, or false.
  bool AfterPage(DbStatus status);

  ScanRow row_;
  CDB* db_ = nullptr;
  bool paging_ = false;
  int32_t pageRows_ = 0;       // rows a full page holds
  int32_t pageRead_ = 0;       // rows of the current page fetched
  int32_t pageKeyColumn_ = -1;
  std::string pageNextSql_;
  std::vector<std::optional<std::string>> pageKey_;
  // The page key of the row read last, kept past the fetch that ends its
  // page.
  std::string pageLastKey_;
  bool broken_ = false;
  std::string error_;
  // The session's view of the row, reused from row to row.
  DbRow sessionRow_;
};
