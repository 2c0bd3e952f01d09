// The two sources of a floor grid, as fill functions the floor object runs on
// its map: a generated rogue-like layout, or one rectangular room within a
// wall margin. A fill that cannot make its map throws
// std::domain_error("rouge map error.") (the floor object is then not built).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "stratum/rogue/rogue_map.h"
#include "stratum/source/room_table.h"

namespace plovik::stratum {

using map_fill_t = std::function<void(ROGUE::CRogueMap&)>;

// Generates the map from `param` with `seed` (four engine words) as the
// program-wide engine's state.
map_fill_t rogue_fill(const ROGUE::RogueParam& param, const std::array<uint32_t, 4>& seed);

// The generated floor of a room id: the parameters drawn from `engine` now
// (generator_parameters), then the engine's state after them as the seed.
map_fill_t rogue_fill(int32_t room_id, engine128_t& engine);

// A room floor of width x height cells: two wall rows above, two wall columns
// on each side and three wall rows below, (width + 4) x (height + 5) in all.
map_fill_t rectangle_fill(int32_t width, int32_t height);

}  // namespace plovik::stratum
