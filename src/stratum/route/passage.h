// A passage: one way through passage cells from a room door to a room (the
// same or another) or to a dead end, as the passage walk records it.
#pragma once

#include <cstdint>
#include <vector>

#include "stratum/grid/grid_types.h"

namespace plovik::stratum {

struct passage_t {
  int32_t from_room = -1;             // room index at the first end
  int32_t to_room = -1;               // room index at the other end; -1 for a dead end
  grid_no from_cell = no_cell;        // the walk's end cell on the from_room side
  grid_no to_cell = no_cell;          // the walk's end cell on the to_room side
  std::vector<grid_no> cells;         // from from_cell to to_cell
  std::vector<grid_no> sorted_cells;  // the same, ascending

  bool contains(grid_no cell) const;
};

// The order of passages: to_room, from_room, to_cell, from_cell (each
// unsigned, so -1 comes last), then sorted_cells element by element. Two
// passages equal under it are one passage.
bool passage_less(const passage_t& a, const passage_t& b);

}  // namespace plovik::stratum
