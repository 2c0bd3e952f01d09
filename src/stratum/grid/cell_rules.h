// The tests every battle Part makes on a cell (room index, passage, passable)
// and a bounds-checked view of a cell vector in which everything outside the
// floor is the shared outside cell.
#pragma once

#include <cstdint>
#include <span>

#include "stratum/grid/grid_types.h"

namespace plovik::stratum {

// The cell given for a number outside the floor: a wall of no room.
const cell_t& outside_cell();

// The room index of a cell: `room` - 1 when that, taken unsigned, is below
// `cell_count`; -1 for passages, walls and the outside cell.
inline int32_t room_of(const cell_t& cell, uint32_t cell_count) {
  const auto index = static_cast<uint32_t>(cell.room - 1);
  return index < cell_count ? static_cast<int32_t>(index) : -1;
}
inline bool is_passage(const cell_t& cell) { return cell.kind != kWallCell && cell.room <= 0; }
inline bool is_passable(const cell_t& cell) { return cell.open != 0; }

// Cells stored row by row, width * height of them.
struct cell_grid_t {
  std::span<const cell_t> cells;
  int width = 0;
  int height = 0;

  uint32_t cell_count() const { return static_cast<uint32_t>(cells.size()); }
  bool inside(int x, int y) const {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height);
  }
  const cell_t& at(int x, int y) const {
    return inside(x, y) ? cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)]
                        : outside_cell();
  }
  const cell_t& at(grid_no n) const {
    return static_cast<uint32_t>(n) < cell_count() ? cells[static_cast<size_t>(n)] : outside_cell();
  }
  int32_t room_of(grid_no n) const { return stratum::room_of(at(n), cell_count()); }
};

}  // namespace plovik::stratum
