#pragma once
// The built-in patterns of the "Is well known data" check, by KnownData code.

#include <cstdint>

// The pattern text of `kind` (0 URL, 1 e-mail, 2 IP address, 3 phone 3+7,
// 4 international phone, 5 US ZIP code, 6 Canadian postal code), or null for
// any other code. The texts are static.
const char* KnownDataPattern(int32_t kind);
