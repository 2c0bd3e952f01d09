// One valet panel's record of the cockpit: the valet, its levels, whether the
// panel shows at once, and its hit points.
#pragma once

#include <cstdint>

namespace plovik::Interface {

struct valet_cockpit_t {
  int32_t valet_id = 0;
  // The valet's level (its level record in the valet map).
  int32_t level = 0;
  // The follow-up valet's two packed levels (signed 10 bits each); 0 and the
  // unit record's default level (0x7FFF without a record) for the others.
  int32_t level_a = 0;
  int32_t level_b = 0;
  bool now = false;
  int32_t hp = 0;
  int32_t max_hp = 0;
};

}  // namespace plovik::Interface
