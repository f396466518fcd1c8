#pragma once
// The C library's readings of a number out of a text, as `atoi` and `strtod`
// give them, but defined for every input and independent of the process
// locale.
//
// Both skip leading white space (blank, tab, LF, VT, FF, CR), take an
// optional sign and then the longest number they can; whatever follows is
// ignored, and a text with no number reads as 0. Neither reads past the end
// of the view, and a NUL byte ends the number like any other character.
// Both are pure and may be called from any thread.

#include <cstdint>
#include <string_view>

// `atoi`: decimal digits. A number beyond the 32-bit range gives INT32_MAX or
// INT32_MIN (what the C library's strtol gives on a 32-bit platform) instead
// of undefined behaviour.
int32_t ReadCInteger(std::string_view text);

// `strtod`: digits with an optional full stop and an optional exponent
// ("1.5", ".5", "2.", "1e3", "1E-3"), always with the full stop as the
// decimal mark. Hexadecimal numbers, "inf" and "nan" are not read (they
// give 0), so the result is never NaN. A number too large for a double gives
// plus or minus HUGE_VAL (infinity), one too small gives plus or minus 0.
double ReadCReal(std::string_view text);
