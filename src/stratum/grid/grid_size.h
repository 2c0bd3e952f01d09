// The size of the floor in play. Only one floor exists at a time, so its
// width, height and cell count are process-wide values that every grid query
// reads; building a floor or reading a saved map back sets them.
#pragma once

#include <cstdint>

namespace plovik::stratum {

struct grid_size_t {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t cells = 0;  // width * height
};

// The size of the last floor built or restored.
const grid_size_t& grid_size();
// Sets width and height, and the cell count from them.
void set_grid_size(uint32_t width, uint32_t height);

}  // namespace plovik::stratum
