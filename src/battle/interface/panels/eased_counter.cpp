/*
 * Moves a fractional value toward an integer target and reports when its integer form changes. set
 * stores the target and step does the running; a NaN `current` marks a counter that was never set.
 */
#include "battle/interface/panels/eased_counter.h"

#include <algorithm>
#include <cmath>

#include "plib/saturate.h"

namespace plovik::Interface {

namespace {

constexpr double kRunExponent = 0.75;
constexpr double kRunRate = 15.0;

int32_t counter_integer(double value) {
  return std::isnan(value) ? std::numeric_limits<int32_t>::min() : saturate_int32(value);
}

}  // namespace

int32_t eased_counter_t::shown() const { return counter_integer(current); }

bool eased_counter_t::set(int32_t value, bool immediate) {
  target = value;
  if (std::isnan(current)) {
    const int32_t before = counter_integer(current);
    current = value;
    running = false;
    return before != value;
  }
  if (immediate) {
    // The next step snaps and reports the change to whoever shows it.
    running = true;
    current = value;
    return true;
  }
  running = value != current;
  return false;
}

bool eased_counter_t::step(double dt) {
  if (!running) return false;
  const double d = target - current;
  if (std::fabs(d) < 1.0) {
    current = target;
    running = false;
    return true;
  }
  const int32_t before = shown();
  // With d = 16 and dt = 0.01 the move is 8 x 0.01 x 15 = 1.2. A long dt is cut to |d| and lands
  // on the target; the step after that clears `running` and returns true.
  current += std::copysign(std::min(std::fabs(d), std::pow(std::fabs(d), kRunExponent) * dt * kRunRate), d);
  return shown() != before;
}

}  // namespace plovik::Interface
