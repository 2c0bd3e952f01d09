// The level cost table: refine values of equipment levels and the money a
// valet's build-up level costs. Built from the configuration on first use.
#pragma once

#include <cstdint>
#include <vector>

namespace plovik::data {

// T[0] = 0 up to T[n], n = config 9 (99).
const std::vector<int32_t>& level_cost_table();
int32_t refine_value(int32_t level);
// Drops the table so that the next use builds it from the configuration again.
void reset_level_cost_table();

}  // namespace plovik::data
