// The streak guard of chance draws that repeat (the special floor items):
// it evens a chance out and says when a streak of equal outcomes has run
// long enough that the next outcome is forced.
#pragma once

#include <cstdint>

namespace plovik::core {

// Rewrites `chance` piecewise linearly (each band of 0.15 maps onto a band of
// 0.176 about it; 0.45 to 0.55 stays as it is) and answers whether a streak of
// `streak` equal outcomes is long enough to force the next one: 1 for
// chances up to 0.15 or from 0.85, 2 up to 0.3 or from 0.7, never for 0.3 to
// 0.45 and 0.55 to 0.7, 3 in the middle band.
bool streak_guard(double& chance, uint32_t streak);

}  // namespace plovik::core
