// Growth of units: the four stats at a level from the btGrow curves, a
// valet's first stat, the experience a defeated unit is worth, and the
// build-up of valet levels bought with money.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/records.h"

namespace plovik::data {

using unit_stats_t = std::array<double, 4>;

// The battle passes three flags of its unit as a, b, c; other callers none.
unit_stats_t unit_stats_at_level(int32_t level, bool a, bool b, bool c, unit_record_t unit);
// The first stat at the valet's level (the record's minimum level when it is
// no valet), at least 1.0; 1.0 without a record.
double valet_first_stat(int32_t id);
double valet_first_stat(int32_t id, int32_t level);
double exp_value(int32_t level, int32_t halvings, double base);

// Element k: the cost of k more levels from the valet's level (element 0 is 0);
// `limited` stops before the first sum above the money. Empty when no level
// can be bought or the valet is missing.
std::vector<int32_t> buildup_costs(int32_t id, bool limited);

struct buildup_result_t {
  int32_t code = 0;  // 2 new best, 1 rose, -1 fell, 0 unchanged
  int32_t old_best = 0;
  int32_t new_best = 0;
  bool done = false;
};
buildup_result_t build_up_valet(int32_t id, int32_t steps);

}  // namespace plovik::data
