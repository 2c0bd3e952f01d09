// Sets of sight lines: the facing marks along a direction from an area's
// edge and the diagonal marks from its four corners. A set holds its sight
// lines, which the floor hands out and reuses like any other.
#pragma once

#include <memory>
#include <vector>

#include "stratum/overlay/line_overlays.h"

namespace plovik::stratum {

class implement_t::grid_dir_t {
 public:
  // One sight line in orange from each start of the area's edge facing
  // `dir`; none for a direction outside 0..7.
  grid_dir_t(const std::shared_ptr<grid_dir_t>& self, implement_t& floor, const grid_rect_t& area,
             int32_t dir);

  std::vector<std::shared_ptr<raw_grid_dir_t>> lines;
};

class implement_t::grid_oblique_t {
 public:
  // Yellow sight lines north-east, south-east, south-west and north-west
  // from the area's corners, in that order.
  grid_oblique_t(const std::shared_ptr<grid_oblique_t>& self, implement_t& floor, const grid_rect_t& area);

  std::vector<std::shared_ptr<raw_grid_dir_t>> lines;
};

}  // namespace plovik::stratum
