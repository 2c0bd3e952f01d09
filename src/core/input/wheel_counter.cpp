#include "core/input/wheel_counter.h"

#include <algorithm>

#include "framework/input/di_application.h"

namespace plovik::input {

void wheel_counter_t::update(int32_t delta, int32_t threshold, int32_t reset_value) {
  if (delta == 0) return;
  if (partial == kUnset) partial = delta < 0 ? reset_value : -reset_value;
  total += delta;
  // A delta summed over a long stall could overflow; the accumulator only
  // needs to know which side of the threshold it is on, and never becomes
  // the unset marker.
  int64_t sum = static_cast<int64_t>(partial) + delta;
  partial = static_cast<int32_t>(std::clamp<int64_t>(sum, INT_MIN, kUnset - 1));
  if (partial < -threshold) {
    notches -= 1;
    partial = reset_value;
  }
  if (partial > threshold) {
    notches += 1;
    partial = -reset_value;
  }
}

void wheel_counter_t::update(const DIApplication* input) {
  if (!input) return;
  update(input->mouse.wheel, input->wheel_threshold, input->wheel_reset);
}

}  // namespace plovik::input
