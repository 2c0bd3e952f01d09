#include "stratum/grid/grid_size.h"

namespace plovik::stratum {

namespace {
grid_size_t& current() {
  static grid_size_t size;
  return size;
}
}  // namespace

const grid_size_t& grid_size() { return current(); }

void set_grid_size(uint32_t width, uint32_t height) { current() = {width, height, width * height}; }

}  // namespace plovik::stratum
