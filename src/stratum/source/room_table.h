// The room table "btRoom": which generator parameters or which rectangle a
// floor is made from, chosen by room id with draws from the floor's engine.
#pragma once

#include <cstdint>
#include <utility>

#include "data/records.h"
#include "plib/xorshift.h"
#include "stratum/rogue/rogue_types.h"

namespace plovik::stratum {

using engine128_t = Xorshift::xorshift_t<128>;

// Parameters of a floor whose id has no row.
inline constexpr ROGUE::RogueParam kDefaultRogueParam{5, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6};

// Rows are in id order; ids below 1000 and from 1000 on are looked up apart.
// Below 1000: one of the rows of that id (drawn from `engine` when there are
// several), else the first row of a larger id, else the last row below 1000.
// From 1000 on: the row of exactly that id. A null view when none.
data::room_record_t find_room_row(int32_t room_id, engine128_t& engine);

// The row's parameters, or the defaults; unequal room counts become one count
// drawn between them.
ROGUE::RogueParam generator_parameters(int32_t room_id, engine128_t& engine);

// The size in cells of a rectangular floor: the row's size for kind 1, a
// size drawn from the battle configuration for kind 2, else 21 x 15.
std::pair<int32_t, int32_t> rectangle_size(int32_t rectangle_kind, int32_t room_id, engine128_t& engine);

}  // namespace plovik::stratum
