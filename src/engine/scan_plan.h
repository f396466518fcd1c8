#pragma once
// The plan a database chooses for a query, as text, to tell whether two
// queries over the same table read its rows in the same order.
//
// A scan that names fewer columns than "select *" may be read through a
// covering index, and so in another order, which would change the row
// numbers of a run's report. Comparing the plans tells when it is not:
//
//   SQLite      EXPLAIN QUERY PLAN, the detail of each step in order;
//               "COVERING INDEX" reads as "INDEX" (the same order).
//   PostgreSQL  EXPLAIN (COSTS OFF), its lines in order; "Index Only Scan"
//               reads as "Index Scan" (the same order).
//   others      no plan.
//
// The query runs only as EXPLAIN: nothing of it is executed.

#include <string>

class CDB;

// Sets `plan` and returns true when `db` gives the plan of `query` (one
// statement); false when its dialect has no known plan or asking failed
// (LastError then says why).
bool ScanPlanText(CDB& db, const std::string& query, std::string& plan);
