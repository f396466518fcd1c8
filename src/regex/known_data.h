#pragma once
// The built-in patterns of the "Is well known data" check, by KnownData code.

#include <cstdint>

inline constexpr int32_t kKnownDataKinds = 7;

// The pattern for `kind`: 0 URL, 1 e-mail, 2 IP address, 3 Phone 3+7,
// 4 International Phone, 5 ZIP code (USA), 6 ZIP code (Canada); null for any
// other kind. The text is static.
const char* KnownDataPattern(int32_t kind);
