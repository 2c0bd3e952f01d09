// Restoring units and floor objects from their saved objects (the "units"
// and "lowers" arrays of a saved battle). Each object comes back with a new
// id from the battle's counter; the saved id goes to `saved_id` for the
// caller's id map and relinking pass.
#pragma once

#include <memory>

#include "battle/unit/object.h"

class pdlValue;

namespace plovik::battle::unit {

class lower_t;

// The class follows "type": bit 0x01 a player, any other bit of the low byte
// a valet, none an enemy (its "npc" bytes kept undecoded). An object whose
// "race" is not in the unit table gives null and a saved id of 0.
std::shared_ptr<unit_t> restore_unit(battle_t* battle, int32_t* counter, const pdlValue& saved,
                                     unit_id_t& saved_id);

// The class follows the record's kind: items (6 to 11) an litem_t, traps and
// zones (3 to 5) an ltrap_t, anything else a plain lower_t.
std::shared_ptr<lower_t> restore_lower(battle_t* battle, int32_t* counter, const pdlValue& saved,
                                       unit_id_t& saved_id);

}  // namespace plovik::battle::unit
