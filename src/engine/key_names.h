#pragma once
// Helpers for the key columns that identify a row in a report record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A rule's key entry as a plain column name: double quotes, opening square
// brackets and apostrophes are stripped from its start, and double quotes,
// closing square brackets and apostrophes from its end, any number of them in
// any order ("[Customer Id]", "\"Customer Id\"" both give Customer Id).
std::string_view StripKeyName(std::string_view entry);

// Writes into `out` the texts of `values` at `positions`, in the order of
// `positions`, joined with "," and no blank. Positions outside `values`
// contribute an empty place.
void JoinKeyValues(const std::vector<std::string_view>& values, const std::vector<uint16_t>& positions,
                   std::string& out);
