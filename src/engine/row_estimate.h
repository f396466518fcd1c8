#pragma once
// The number of rows a scan is about to read, for a progress display only.
//
// Counting a table's rows before its scan reads the whole table twice. Where
// the database keeps an estimate of a table's size, the progress line can use
// that instead:
//
//   PostgreSQL  pg_class.reltuples, as the last VACUUM or ANALYZE left it,
//               for tables and materialized views. A table never analyzed
//               (reltuples -1) has no estimate.
//   others      no estimate.
//
// A scan with a row filter has no estimate either (the table's size says
// nothing about the rows the filter keeps).

#include <cstdint>
#include <string>

class CDB;

// Sets `rows` (clamped to 32 bits) and returns true when `db` gives an
// estimate for the table `quoted_name` (its name as the scan writes it:
// qualified and quoted as the database reads it). The name is bound as a
// value, never written into the query. Returns false without touching `rows`
// when there is none, and when asking fails (the session's LastError then
// says why; the caller counts instead).
bool EstimateTableRows(CDB& db, const std::string& quoted_name, int32_t& rows);
