#include "effect/tween/emit_rate.h"

#include <cmath>
#include <limits>

#include "plib/xorshift.h"

double RandomRange(std::pair<double, double> range) {
  const double w = plovik::Xorshift::next_global();
  return range.first + (w / 4294967296.0) * (range.second - range.first);
}

unsigned CountTicks(double interval, double elapsed, double step) {
  // A zero, negative or non-finite interval, or a time that is no number,
  // would give a negative or wrapped count: emit nothing.
  if (!(interval > 0) || !std::isfinite(interval) || !std::isfinite(elapsed) || !std::isfinite(step))
    return 0;
  const double ticks = std::trunc(elapsed / interval) - std::trunc((elapsed - step) / interval);
  if (!(ticks > 0)) return 0;
  constexpr double kMost = std::numeric_limits<unsigned>::max();
  return ticks >= kMost ? std::numeric_limits<unsigned>::max() : static_cast<unsigned>(ticks);
}
