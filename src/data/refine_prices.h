// The refinery's price table: what raising equipment to each level costs,
// built from the battle configuration on first use.
#pragma once

#include <cstdint>
#include <vector>

namespace plovik::data {

// Entry 0 the base price (config 10), entries 1 to cap - 1 each growing from
// the one before (config 11 and 12, rounded down to tens), then a last entry 0;
// cap = config 9.
const std::vector<int32_t>& refine_price_table();
// Drops the table so that the next use builds it from the configuration again.
void reset_refine_price_table();

}  // namespace plovik::data
