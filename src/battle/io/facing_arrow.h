// The length of the facing arrow a straight skill row shows in the
// player's facing.
#pragma once

#include <cstdint>

namespace plovik::battle {

// `reach`: the row's integer at +32; `width`: its float at +52 (a row below
// 1 in magnitude draws a thin arrow); `facing` 0 to 7 clockwise from north.
float facing_arrow_length(int32_t reach, float width, int32_t facing);

}  // namespace plovik::battle
