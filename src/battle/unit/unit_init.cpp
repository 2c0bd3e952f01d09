// Filling the construction record of a new unit.
#include "battle/unit/unit_init.h"

#include "battle/unit/unit.h"

namespace plovik::battle::unit {

unit_init_t unit_init_t::from_args(battle_t* battle, int32_t* counter, data::unit_record_t race, int32_t x,
                                   int32_t z, int32_t dir, uint32_t type,
                                   const std::array<uint32_t, 4>& words, const unit_t* previous) {
  unit_init_t init;
  init.owner = battle;
  // Without a counter the id is 0, and the seeds are derived from that 0.
  init.id = counter ? next_object_id(*counter) : 0;
  init.race = race;
  init.x = x;
  init.z = z;
  init.dir = dir;
  init.type = type;
  // Mixes in init.id, so it has to follow the id's assignment.
  init.seeds = derive_seeds(init.id, words);
  // These are handed over as shared pointers, so both units refer to the same logs, attachment and
  // hug.
  if (previous) {
    init.attachment = previous->attachment;
    init.plain_log = previous->plain_log;
    init.ai_log = previous->ai_log;
    init.pc_log = previous->pc_log;
    init.general = previous->general;
    init.hug = previous->hug;
  }
  return init;
}

}  // namespace plovik::battle::unit
