/*
 * Tests the bands from both ends inwards, so each comparison relies on the earlier ones having
 * failed.
 */
#include "core/general/streak_guard.h"

namespace plovik::core {

bool streak_guard(double& chance, uint32_t streak) {
  constexpr double kBand = 0.15;
  constexpr double kSpread = 0.176;
  const double p = chance;
  if (p <= 0.15) {
    // A chance of 0 becomes -0.001 and 0.15 becomes 0.175, so callers must accept results just
    // outside 0 to 1.
    chance = -0.001 + p / kBand * kSpread;
    return streak >= 1;
  }
  if (p >= 0.85) {
    chance = 0.825 + (p - 0.85) / kBand * kSpread;
    return streak >= 1;
  }
  if (p <= 0.3) {
    chance = 0.149 + (p - 0.15) / kBand * kSpread;
    return streak >= 2;
  }
  if (p >= 0.7) {
    chance = 0.675 + (p - 0.7) / kBand * kSpread;
    return streak >= 2;
  }
  if (p <= 0.45) {
    chance = 0.299 + (p - 0.3) / kBand * kSpread;
    return false;
  }
  if (p >= 0.55) {
    chance = 0.525 + (p - 0.55) / kBand * kSpread;
    return false;
  }
  return streak >= 3;
}

}  // namespace plovik::core
