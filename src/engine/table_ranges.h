#pragma once
// Ranges of a table's scan, for several workers to read one large table: a
// predicate per range, which the scan adds to its select, such that reading
// the ranges one after the other gives the rows in the very order the whole
// scan gives them. So the rows of range k are the rows after those of the
// ranges before it, and their row numbers are theirs offset by the rows the
// ranges before it read.
//
//   SQLite      rowid ranges ("rowid >= A and rowid < B"), for a rowid table
//               whose scan is the table's own (its plan is "SCAN" of the
//               table, no index) and which has no column named rowid, oid
//               or _rowid_; sized on min(rowid) and max(rowid).
//   PostgreSQL  page ranges of ctid ("ctid >= '(P,0)'::tid and ctid <
//               '(Q,0)'::tid"), for a plain table whose plan is a
//               sequential scan of it alone; sized on its pages and its
//               estimate (pg_class).
//   others      key ranges ("K >= A and K < B") where the scan reads key
//               pages in key order (Runner: a driver that buffers whole
//               results) and the key is one integer column; sized on
//               min(K) and max(K).
// Only a scan without a row filter is split. The first range has no lower
// bound and the last no upper one, so rows added between the sizing and the
// scan are read as the whole scan would have read them.
//
// Asks the database on statement 0 of `db` (which must have no open
// result); the names go into the queries quoted as the session quotes them,
// no value of the user's.

#include <cstdint>
#include <string>
#include <vector>

class CDB;

struct TableRange {
  std::string predicate;  // SQL, ANDed to the scan's select
  int64_t rows = 0;       // an estimate of its rows, for progress
};

// The ranges of the scan of `table` (as the rules name it) in at most
// `parts` ranges of about equal size, when it holds an estimated
// `minRows` rows or more; empty when it is not split (too small, no way to
// keep the order, the database could not be asked). `pagedKey` is the
// quoted key column when the scan reads key pages, else "".
std::vector<TableRange> SplitTable(CDB& db, const std::string& table, const std::string& pagedKey,
                                   int32_t parts, int64_t minRows);
