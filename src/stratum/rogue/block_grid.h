// Walking the block grid: neighbours across a side and the area labelling
// shared by the generator's searches and the debug dump.
#pragma once

#include <cstdint>
#include <vector>

#include "stratum/rogue/rogue_types.h"

namespace ROGUE::grid {

inline constexpr int kDx[4] = {-1, 0, 1, 0};  // west, north, east, south
inline constexpr int kDy[4] = {0, -1, 0, 1};

inline int opposite(int side) { return (side + 2) % 4; }

// The index of the block across `side` of block `index`, or -1 off the grid.
inline int neighbour(int cols, int rows, int index, int side) {
  const int x = index % cols + kDx[side], y = index / cols + kDy[side];
  if (x < 0 || y < 0 || x >= cols || y >= rows) return -1;
  return x + y * cols;
}

// Labels the areas of the non-solid blocks (1..) into `labels` (0 for solid
// blocks): a fill crosses a block's own side unless it is a wall. Returns the
// number of areas, and 1 when no block is open.
int count_areas(const std::vector<Block>& blocks, int cols, int rows, std::vector<int32_t>& labels);

}  // namespace ROGUE::grid
