#pragma once
// Comparison of a column value with an operand by the SQL type class of the
// column: the arithmetic of the "Compare with value" and "Is in range" checks.
//
// A column's SQL type code (ODBC numbering) falls into one of five classes:
//   text     1 CHAR, 12 VARCHAR, -1 LONGVARCHAR, -8 WCHAR, -9 WVARCHAR,
//            -10 WLONGVARCHAR
//   integer  -6 TINYINT, 5 SMALLINT, 4 INTEGER, -5 BIGINT, -7 BIT
//   real     2 NUMERIC, 3 DECIMAL, 6 FLOAT, 7 REAL, 8 DOUBLE
//   date     9 DATE, 11 TIMESTAMP, 91 and 93 (their ODBC 3 codes)
//   other    everything else (binary types, unknown codes): no comparison holds
// The long and wide text types, BIGINT, BIT and the ODBC 3 date codes are
// classed with their kin because that is how PostgreSQL and other ODBC
// drivers report ordinary text, bigint, boolean and date columns; left in
// "other", every comparison on them would be false.
//
// Integer texts are read like the C library's atoi (leading white space, a
// sign, digits up to the first other byte, 0 when there are none) but into
// 64 bits, saturating at the limits instead of overflowing. Real texts are
// read like strtod in the "C" locale, whatever the process locale is.
//
// All functions are pure and thread-safe.

#include <cstdint>
#include <string_view>

enum class TypeClass { kText, kInteger, kReal, kDate, kOther };

// The class of an SQL type code.
TypeClass TypeClassOf(int32_t sql_type);

// atoi-style reading into 64 bits, saturating.
int64_t ReadInteger(std::string_view text);

// strtod-style reading in the "C" locale; 0 when no number starts the text.
// The text may hold NUL bytes: reading stops at the first one.
double ReadReal(std::string_view text);

// Byte-wise order of two texts (as unsigned bytes): <0, 0 or >0. With
// `ignore_case` the ASCII letters compare as their lower-case forms; other
// bytes compare as they are.
int CompareText(std::string_view a, std::string_view b, bool ignore_case);

// True when `needle` occurs in `hay` (with `ignore_case`: ASCII letters
// without regard to case). An empty needle always occurs.
bool ContainsText(std::string_view hay, std::string_view needle, bool ignore_case);

// True when the two texts are equal (with `ignore_case` as above).
bool EqualText(std::string_view a, std::string_view b, bool ignore_case);

// Decides comparison `op` (0 =, 1 >, 2 <, 3 !=, 4 >=, 5 <=) of value `v`
// against operand `o` in the text, integer or real class. Reals are equal
// when they differ by less than 0.00001 (and unequal when by more). Any other
// operation, and the date and other classes, give false: the caller handles
// dates and `like` itself.
bool CompareInClass(TypeClass cls, std::string_view v, int32_t op, std::string_view o,
                    bool ignore_case);

// Decides operation `op` (0 to 5) on an already computed order (<0, 0, >0).
bool OrderHolds(int order, int32_t op);

// Comparison `op` (0 to 5) of two read integers, and of two read reals (as
// CompareInClass decides them: equal within 0.00001).
bool CompareIntegers(int64_t a, int32_t op, int64_t b);
bool CompareReals(double a, int32_t op, double b);
