// The counter behind every number a heads-up panel shows: it runs toward a
// new value instead of jumping, fast while far off and slower as it closes
// in, and snaps once within 1.
#pragma once

#include <cstdint>
#include <limits>

namespace plovik::Interface {

struct eased_counter_t {
  // The first value jumps (result: the shown integer changed); an immediate
  // value jumps and the next step reports it (result true); any other value
  // starts a run (result false).
  bool set(int32_t value, bool immediate);
  // One live step of `dt` seconds toward the target, by |d|^0.75 x dt x 15
  // without passing it; true when the shown integer changed.
  bool step(double dt);
  // int(current): the smallest int32 while never set, as the conversion of
  // NaN gives it.
  int32_t shown() const;

  int32_t target = std::numeric_limits<int32_t>::min();
  double current = std::numeric_limits<double>::quiet_NaN();
  bool running = false;
};

}  // namespace plovik::Interface
