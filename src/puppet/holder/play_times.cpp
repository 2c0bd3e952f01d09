#include "puppet/holder/play_times.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plovik::puppet {

pass_start_t normalise_passes(double start, int32_t count, double length) {
  if (!(length > 0.0) || !std::isfinite(length)) return {0.0, std::max(count, 0)};
  if (start == std::numeric_limits<double>::max()) return {length, 0};
  if (count > 0 && start >= length) {
    // Jump over all but the last few whole passes at once; the loop below
    // takes the rest one by one as the plain subtraction would.
    const double whole = std::floor(start / length);
    const double jump = std::min(whole, static_cast<double>(count)) - 1.0;
    if (jump > 0.0) {
      start -= jump * length;
      count -= static_cast<int32_t>(jump);
    }
    while (start >= length && count > 0) {
      start -= length;
      --count;
    }
  }
  return {start, std::max(count, 0)};
}

}  // namespace plovik::puppet
