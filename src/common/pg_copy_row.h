#pragma once
// PgCopyRow: one row of PostgreSQL's COPY ... TO STDOUT text format, split
// into its fields and unescaped. This is the native session's scan path
// (common/db_pgsql.cpp): every row of a streamed "select" passes through
// Decode, so it allocates nothing once its buffer has grown to the longest
// row seen.
//
// The format, as the server writes it:
//   - one line per row, ending in a line feed (libpq's PQgetCopyData hands
//     out exactly one whole line per call, never part of one, so a row is
//     never split across calls);
//   - fields separated by a tab; a field that is exactly \N is NULL (the text
//     "\N" itself arrives as \\N);
//   - inside a field a backslash escapes: \b \f \n \r \t \v the control
//     characters, \\ a backslash, \xH or \xHH a byte in hex, \O, \OO or \OOO
//     a byte in octal; a backslash before any other character stands for
//     that character (an \x without a hex digit is an x).
//
// Errors: Decode says why a line is not a row of the expected width; the
// fields are then unspecified until the next successful Decode.
//
// Not thread-safe: one object per statement.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PgCopyRow {
 public:
  enum class Status {
    kOk,
    kTooManyFields,      // more tab-separated fields than columns
    kTooFewFields,       // fewer fields than columns
    kDanglingBackslash,  // the line ends inside an escape
  };

  // The number of fields every row must have; forgets the current row (each
  // field reads as NULL until the next Decode).
  void SetColumns(size_t columns);
  size_t Columns() const { return length_.size(); }

  // Splits and unescapes `size` bytes at `data` (a trailing line feed is
  // dropped). `data` is only read during the call.
  Status Decode(const char* data, size_t size);

  // Field `i` (from 0, REQUIRES: i < Columns()): null with length -1 for a
  // NULL, else the unescaped bytes. Valid until the next Decode or
  // SetColumns.
  const char* Data(size_t i) const { return length_[i] < 0 ? nullptr : text_.data() + begin_[i]; }
  int64_t Length(size_t i) const { return length_[i]; }

 private:
  std::string text_;  // the row's fields, unescaped, one after the other
  std::vector<int64_t> begin_, length_;
};
