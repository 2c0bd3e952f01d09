// The position records of the dungeon-run record: the player's single record
// (cell index, facing, set flag, counter) and the valets' map by race id with
// its own counter, written by a use that leaves a warp anchor and read back as
// placements.
#pragma once

#include <cstdint>

#include "data/dungeon.h"
#include "stratum/grid/grid_types.h"

namespace plovik::battle::logic {

// A grid cell and a facing; x and y 0x80000000 and facing -1 when unset.
struct placement_point_t {
  int32_t x = INT32_MIN;
  int32_t y = INT32_MIN;
  int32_t facing = -1;

  bool is_set() const { return x != INT32_MIN && y != INT32_MIN; }
  bool operator==(const placement_point_t&) const = default;
};

// A new player command: both counters move on, the set flag is cleared and
// the map emptied.
void open_position_records(data::dung2_t& run);
// The player's cell and facing into the single record (counter up, flag set).
void store_player_position(data::dung2_t& run, int32_t cell_index, int32_t facing);
// A valet's cell and facing into the map under its race id.
void store_valet_position(data::dung2_t& run, int32_t race_id, int32_t cell_index, int32_t facing);

// The single record as a placement: unset unless its index lies on the floor
// of `cell_count` cells `width` wide.
placement_point_t single_placement(const data::dung2_t& run, int32_t width, int32_t cell_count);
// The race's map entry as a placement; `own` when the map has none.
placement_point_t map_placement(const data::dung2_t& run, int32_t race_id, int32_t width,
                                placement_point_t own);

}  // namespace plovik::battle::logic
