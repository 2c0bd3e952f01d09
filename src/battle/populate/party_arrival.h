// The party's units the rules bring onto a running floor: a valet's new unit
// near a point, the tail of the party chain, and the placement request of a
// unit record.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/mode/battle_mode.h"
#include "battle/populate/entry.h"
#include "battle/rules_link.h"
#include "data/records.h"

namespace plovik::driver {
class node_t;
}

namespace plovik::battle {

// The placement request of a unit record (a unit or a floor item): its size
// and kind, no room rule.
placement_t unit_placement(data::unit_record_t record);

// The valet's new unit near `near` (the player's cell when null), turned as
// the player faces, registered in the valet chain; its figure stays hidden
// while `token` lives (none given: shown at once). Empty when the valet is
// already on the floor, has no record, the battle has no player, or no cell
// around the point is free. `behind` turns the search ring behind the player.
entry_t add_valet_unit(system_t::implement_t& battle, int32_t valet_id, bool behind,
                       const std::shared_ptr<driver::node_t>& token, const grid_point_t* near);

// The end of the party chain: the last living valet of the registry, else the
// living player, else none.
std::shared_ptr<unit::unit_t> tail_unit(system_t::implement_t& battle);

}  // namespace plovik::battle
