// Building a floor's grid from one of its two sources.
#pragma once

#include <cstdint>
#include <utility>

#include "stratum/grid/stratum.h"
#include "stratum/source/room_table.h"

namespace plovik::stratum {

// Builds `floor` from a generated map when `rectangle_kind` is 0, else from a
// rectangle whose size rectangle_size chooses; draws from `engine`. `size`
// (when given) receives the rectangle's size, or (0, 0) for a generated map.
// False when the map could not be made (the floor is then not built).
bool make_rogue_map(stratum_t& floor, engine128_t& engine, draw::container_t& draw,
                    advancer::container_t& advancers, int32_t rectangle_kind, int32_t room_id,
                    std::pair<int32_t, int32_t>* size = nullptr);

// Builds `floor` from one rectangular room of width x height cells.
bool make_rectangle_map(stratum_t& floor, draw::container_t& draw, advancer::container_t& advancers,
                        int32_t width, int32_t height);

}  // namespace plovik::stratum
