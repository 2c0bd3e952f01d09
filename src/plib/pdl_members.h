// Reading a document's objects keyed by numbers: a member name as its
// decimal number, and an object's members in name order.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "plib/pdl.h"

// The standard decimal conversion: leading blanks, a sign, digits; anything
// else ends the number. Out of range clamps as a 32-bit long does.
int32_t pdl_decimal_key(const plovik::string_t& name);

// Members sorted by name, so that two names for one number resolve the same
// way on every run (the first in name order wins).
std::vector<std::pair<const plovik::string_t*, const pdlValue*>> pdl_sorted_members(const pdlValue& object);
