// A unit's points (HP and the like, held as doubles) as the cockpit shows
// them: truncated, NaN as 0, saturated at the int32 range.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plovik::battle {

inline int32_t point_figure(double value) {
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<int32_t>::min();
  constexpr double high = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(value, low, high));
}

}  // namespace plovik::battle
