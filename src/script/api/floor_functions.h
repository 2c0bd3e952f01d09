// The script rows with which a dungeon script builds a floor: the floor
// table, the battle's lifetime and layout, the player on the grid, units,
// initial placements, rewards, pop-ups and the camera.
#pragma once

#include <span>

#include "script/api/binding_frame.h"

namespace plovik::script_api {
std::span<const script_function_row_t> FloorFunctions();  // BTL_IsSacrifice ... BTL_PreLoad
void register_floor_functions();
}  // namespace plovik::script_api
