#pragma once
// ScanQuery: the plan side of a table's scan, the statements that read it.
// Built from what the scan is about (ScanSubject: the table, its primary
// key, the rules of the scan, its row filter and a worker's range) over the
// session that reads it, it gives
//
//   Filter()    the scan's " where ...\n" text: the row filter, a worker's
//               range predicate, or both ("" for neither);
//   Columns()   the narrow select list: the quoted columns, in the table's
//               order, that a rule of the scan can read — its column, the
//               key (the primary key, the rules' Key lists) and every
//               column whose name appears anywhere in a rule's texts
//               (references, formulas, bounds, lookup queries, action
//               texts) — or "*" for every column: when they are all needed,
//               for a cleaning scan of a table without a primary key (its
//               statements name every column), when the table's columns
//               cannot be described or have empty or repeated names, when
//               the session cannot quote a name, and when the subject asks
//               for every column. A name found in a text that is no
//               reference only costs a column more; a reference is never
//               missed;
//   Select()    the plain scan: over Columns() where the database's plan
//               shows it reads the rows in the order "select *" does (on
//               SQLite, with the table's own order asked for where that is
//               what "select *" uses), else "select *"; where the database
//               gives no plan (engine/scan_plan.h), "select *";
//   KeyPages()  for a session that holds whole results in memory
//               (CDB::BuffersWholeResults) and a one-column primary key of
//               text, integer, exact number or date type: the first key
//               page's statement ("... order by K limit N") and the next
//               pages' ("... where K > ? order by K limit N").
//
// Columns, Select, CountRows and KeyPages ask the database (the table described with
// no rows, the plans) on statement 0 of the session, which must have no
// open result; each leaves it closed (but for a failed count). The row filter is put in as the rules
// give it: refusing one that holds a statement separator is the caller's
// (Runner::PrepareTable). Nothing throws; no value read from the database
// goes into a statement. Borrows the session and the rules; one thread at a
// time (each worker its own).

#include <cstdint>
#include <string>
#include <vector>

class CDB;
struct Rule;

// What a scan's statements are built from.
struct ScanSubject {
  // The table's SQL name (owner-qualified, quoted as the session writes it).
  std::string table;
  // Whether the table has a primary key, and its columns in key order as
  // the session gave them (they may be there when hasKey is false: a key
  // that could not be read whole).
  bool hasKey = false;
  std::vector<std::string> key;
  // The rules of the scan (borrowed) and the run's kind (0 verification,
  // 1 cleaning).
  std::vector<const Rule*> rules;
  int32_t kind = 0;
  // The row filter as the rules give it ("" for none), and a worker's range
  // predicate (engine/table_ranges.h; "" for the whole table).
  std::string where;
  std::string range;
  // Select every column, as "select *" does.
  bool readEveryColumn = false;
};

class ScanQuery {
 public:
  // Over `db` (borrowed, outlives this object).
  ScanQuery(CDB& db, ScanSubject subject);

  const ScanSubject& Subject() const { return subject_; }

  // See the top of this file.
  std::string Filter() const;
  std::string Columns() const;
  std::string Select() const;

  // The rows the scan is about to read, for the progress display only: the
  // database's estimate of a table without filter or range where it keeps
  // one (engine/row_estimate.h), else "select count(*)" with the filter.
  // False when the count fails, the session's LastError then saying why
  // (`rows` untouched; the caller closes statement 0).
  bool CountRows(int32_t& rows) const;

  // The statements of a scan in key pages of `pageRows` rows.
  struct Pages {
    std::string first;  // the first page
    std::string next;   // the page after the key bound to its one marker
  };
  // True with `out` set when the scan reads key pages; false (and `out`
  // untouched) for a plain scan: `pageRows` < 1, a session that streams
  // its results, no one-column key, a key of another type or one that
  // cannot be described.
  bool KeyPages(int32_t pageRows, Pages& out) const;

 private:
  CDB& db_;
  ScanSubject subject_;
};
