#pragma once
// Values of PostgreSQL columns as text the way psqlODBC hands them to an
// ANSI application, so that the native session (common/db_pgsql.cpp) and the
// ODBC session read the same bytes and rules decide the same:
//   bool          t / f as 1 / 0 (any other text as it is)
//   bytea         hex digits without the "\x" prefix; the older escape
//                 output (octal \ooo and \\) is turned into hex too
//   uuid          in capitals
//   timestamptz   without its zone offset ("+02", "-05:30"): the time as the
//                 server's zone shows it
//   anything else as the server writes it.
// The session asks the server for DateStyle ISO, so times have the form the
// offset rule expects.
//
// Pure functions; safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string>

enum class PgTextForm : uint8_t { kAsIs, kBool, kBytea, kUpper, kNoZone };

// The form of a column of type `oid` (pg_type.oid).
PgTextForm TextFormOf(uint32_t oid);

// The `size` bytes at `data`, as the server wrote them, in form `form` into
// `out` (replacing what it held; its buffer is reused).
void PgValueText(PgTextForm form, const char* data, size_t size, std::string& out);

// `text` read as a whole number, as the driver's SQL_C_SLONG would read the
// server's text: an integer, or a number with a fraction or exponent, which
// is cut toward zero; beyond the 32-bit range the nearest bound. False (and
// `out` untouched) when `text` is not a number as a whole (blanks in front
// are allowed) or is NaN.
bool PgTextToInt32(const std::string& text, int32_t& out);
