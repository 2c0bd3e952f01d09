// What the advance of a unit's conditions reports: whether the conditions
// changed and the condition ids before the first removal; the player's
// advance adds the end of the floor sensing and the traps whose time ran out
// or went down.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/unit_fwd.h"

namespace plovik::battle::unit {

class ltrap_t;

struct advance_conditions_result_t {
  virtual ~advance_conditions_result_t() = default;

  bool changed = false;
  std::vector<int32_t> before;  // the condition ids before the first removal
};

struct advance_conditions_result_ex : advance_conditions_result_t {
  bool sensing_ended = false;
  uint32_t sensing_mask = 0;  // the floor-sensing mask before the change
  bool flag_213 = false;
  bool traps_ended = false;
  std::vector<std::shared_ptr<ltrap_t>> ended_traps;   // their lifetime ran out
  std::vector<std::shared_ptr<ltrap_t>> ticked_traps;  // their lifetime went down
};

}  // namespace plovik::battle::unit
