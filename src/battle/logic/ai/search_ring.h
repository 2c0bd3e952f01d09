// The search ring: the fixed order in which the cells around a point are
// examined when something has to be placed near it.
#pragma once

#include <cstdint>

#include "stratum/grid/grid_types.h"

namespace plovik::battle {

// The n-th offset of the ring for facing f: offset 0 is the origin, 1 to 8 its
// neighbours (1 the cell ahead), then ring after ring outward, ring e (at
// Chebyshev distance e) holding offsets (2e - 1)^2 to (2e + 1)^2 - 1. Facing 8
// behaves as 0; a facing above 8 (compared unsigned) or a negative index gives
// the unset point.
horizontal_t<int32_t> search_ring_offset(int32_t n, int32_t facing);

}  // namespace plovik::battle
