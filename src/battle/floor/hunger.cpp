/*
 * Stores the hunger flag that is_accel_hungry reads for serial 0, so the answer there is as recent
 * as the last update.
 */
#include "battle/floor/hunger.h"

#include "battle/floor/floor_table.h"
#include "battle/mode/battle_mode.h"

namespace plovik::battle {

void update_hunger_flag(system_t::implement_t& system) {
  const floor_state_t& state = *system.floor;
  const uint8_t* row = state.record ? floor::floor_field_row(state.record) : nullptr;
  system.accel_hungry =
      row && state.mode == 0 && (data::field_record_t(row).flags() & 2u) != 0;
}

}  // namespace plovik::battle
