// The line overlays of the floor: the grid lines, cell marks (a square on
// each listed cell) and sight lines (a square on each open cell along a
// direction). Each is made through the pre-shared factory, so its drawers
// join the draw container while it is constructed.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "stratum/overlay/base_line.h"

namespace plovik::stratum {

// Cell marks and sight lines are three times as wide as the grid lines.
inline constexpr float kMarkWidthFactor = 3.0f;

class implement_t::grid_line_t : public implement_t::base_line_t<2> {
 public:
  // White borders of the open cells, from the floor's shared geometry.
  grid_line_t(const std::shared_ptr<grid_line_t>& self, draw::container_t& draws, points_t geometry);
};

class implement_t::raw_grid_pts_t : public implement_t::base_line_t<5> {
 public:
  raw_grid_pts_t(const std::shared_ptr<raw_grid_pts_t>& self, draw::container_t& draws,
                 std::span<const grid_point_t> cells, D3DCOLOR color);
};

class implement_t::raw_grid_dir_t : public implement_t::base_line_t<5> {
 public:
  raw_grid_dir_t(const std::shared_ptr<raw_grid_dir_t>& self, draw::container_t& draws,
                 const cell_grid_t& grid, grid_point_t start, int32_t dir, D3DCOLOR color);

  std::vector<grid_point_t> cells;  // the squared cells, in order from the start

 private:
  raw_grid_dir_t(const std::shared_ptr<raw_grid_dir_t>& self, draw::container_t& draws,
                 std::vector<grid_point_t> line_cells, D3DCOLOR color);
};

}  // namespace plovik::stratum
