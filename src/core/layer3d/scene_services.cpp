#include "core/layer3d/scene_services.h"

#include "plib/xorshift.h"

namespace plovik::core::layer3d {

services_t& services() {
  static services_t table = [] {
    services_t made;
    // The effects draw from the process-wide xorshift128: its next word as
    // an unsigned value, rounded to a float, over 2^32.
    made.effect_random = [] { return random_float({0.0f, 1.0f}); };
    return made;
  }();
  return table;
}

stage_hook_t& field_stage_hook() {
  static stage_hook_t hook;
  return hook;
}

double& field_clock() {
  static double clock = 0.0;
  return clock;
}

}  // namespace plovik::core::layer3d
