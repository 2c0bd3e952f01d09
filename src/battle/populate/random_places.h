// Places on the floor for a unit moved without walking: the floor's exit
// object, the room cells away from an area, and the pick among them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/mode/battle_mode.h"
#include "battle/populate/entry.h"

namespace plovik::battle {

// The floor's exit object (the warp anchor's trap), or null.
std::shared_ptr<unit::lower_t> find_exit(system_t::implement_t& battle);

// The room cells outside `area` (linear cell numbers, shuffled on the
// battle's placement engine); empty when fewer than 10 remain.
std::vector<int32_t> place_initial(system_t::implement_t& battle, const h_rect_t<int>& area);

// A cell of `cells` where a unit of the kind (its record and size) can
// stand, in any room: the list is walked from its end, as the floor's own
// placement does; none when no cell takes it.
std::optional<grid_point_t> place_random(system_t::implement_t& battle, data::unit_record_t kind,
                                         int32_t size, const std::vector<int32_t>& cells);

}  // namespace plovik::battle
