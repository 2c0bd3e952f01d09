#include "core/layer3d/scene_services.h"

namespace plovik::core::layer3d {

services_t& services() {
  static services_t table;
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
