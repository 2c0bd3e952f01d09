#include "battle/floor/hunger.h"

#include "battle/mode/battle_mode.h"
#include "battle/mode/field_flags.h"

namespace plovik::battle {

void update_hunger_flag(system_t::implement_t& system) {
  const floor_state_t& floor = *system.floor;
  system.accel_hungry = floor.record && floor.mode == 0 && (field_flags(*system.stratum) & 2u) != 0;
}

}  // namespace plovik::battle
