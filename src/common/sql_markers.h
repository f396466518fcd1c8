#pragma once
// Parameter markers: the '?' of an ODBC-style statement text written as the
// numbered $1, $2, ... that PostgreSQL's extended protocol takes (the native
// session, common/db_pgsql.cpp).
//
// Only a '?' in code is a marker: one inside a string literal, an escape
// string, a quoted name, a comment or a dollar quote is text and stays as it
// is. Where each position stands is decided by the one dialect-aware lexer
// (common/sql_lexer.h), so the numbering reads the text exactly as the
// checks that place values into user SQL read it. (A '?' operator in code,
// such as jsonb's, counts as a marker, as it does for the ODBC driver.)

#include <cstddef>
#include <string>
#include <string_view>

#include "common/sql_dialect.h"

// Writes `sql` to `out` (replacing what it held) with each '?' marker as
// $n, counted from 1 in text order, and returns the number of markers.
size_t NumberParameterMarkers(std::string_view sql, const SqlDialectInfo& dialect, std::string& out);
