// Counts whole notches of the mouse wheel from the raw deltas of each poll.
// A notch counts once the deltas pass the device's threshold (half a notch);
// the accumulator then restarts just short of the threshold the other way,
// so turning back counts at once while jitter around the rest does not.
#pragma once

#include <climits>
#include <cstdint>

class DIApplication;

namespace plovik::input {

struct wheel_counter_t {
  static constexpr int32_t kUnset = INT_MAX;

  int64_t total = 0;         // every delta received
  int32_t partial = kUnset;  // the accumulator
  int32_t notches = 0;       // whole notches, forward (up) positive

  // One input step with this poll's delta and the mouse's threshold and
  // reset value.
  void update(int32_t delta, int32_t threshold, int32_t reset_value);
  // The same from the input object's mouse (nothing without one).
  void update(const DIApplication* input);
};

}  // namespace plovik::input
