// The flags word of the floor grid's field row (its bytes 28 to 31).
#pragma once

#include <cstdint>

#include "stratum/grid/stratum.h"

namespace plovik::battle {

// 0 while no floor is built.
inline uint32_t field_flags(const stratum::stratum_t& floor) {
  const stratum::implement_t* built = floor.implementation();
  if (!built) return 0;
  uint32_t flags = 0;
  for (int i = 3; i >= 0; --i) flags = flags << 8 | built->field[28 + static_cast<size_t>(i)];
  return flags;
}

}  // namespace plovik::battle
