/*
 * Turns cell lists, or ready-made geometry, into the point strips that the line base draws. Grid
 * lines pass on shared two-point segments without copying them; marks and sight lines build
 * five-point squares of their own.
 */
#include "stratum/overlay/line_overlays.h"

#include "stratum/overlay/overlay_geometry.h"

namespace plovik::stratum {

namespace {

// Moves the points into shared, read-only storage, the form in which the base keeps them.
implement_t::base_line_t<0>::points_t shared_points(std::vector<D3DXVECTOR3> points) {
  return std::make_shared<const std::vector<D3DXVECTOR3>>(std::move(points));
}

}  // namespace

implement_t::grid_line_t::grid_line_t(const std::shared_ptr<grid_line_t>& self, draw::container_t& draws,
                                      points_t geometry)
    : base_line_t<2>(self, draws, std::move(geometry), overlay::kGridLineColor, 1.0f, 0) {}

implement_t::raw_grid_pts_t::raw_grid_pts_t(const std::shared_ptr<raw_grid_pts_t>& self,
                                            draw::container_t& draws, std::span<const grid_point_t> cells,
                                            D3DCOLOR color)
    : base_line_t<5>(self, draws, shared_points(overlay::cell_squares(cells)), color, kMarkWidthFactor, 0) {}

// Finds the cells before delegating, because the base needs their squares while the `cells` member
// does not exist yet.
implement_t::raw_grid_dir_t::raw_grid_dir_t(const std::shared_ptr<raw_grid_dir_t>& self,
                                            draw::container_t& draws, const cell_grid_t& grid,
                                            grid_point_t start, int32_t dir, D3DCOLOR color)
    : raw_grid_dir_t(self, draws, overlay::sight_cells(grid, start, dir), color) {}

// The base is initialised before the member, so the squares are built from `line_cells` before the
// list is moved into `cells`. Moving it earlier would leave nothing to square.
implement_t::raw_grid_dir_t::raw_grid_dir_t(const std::shared_ptr<raw_grid_dir_t>& self,
                                            draw::container_t& draws, std::vector<grid_point_t> line_cells,
                                            D3DCOLOR color)
    : base_line_t<5>(self, draws, shared_points(overlay::cell_squares(line_cells)), color, kMarkWidthFactor,
                     1),
      cells(std::move(line_cells)) {}

}  // namespace plovik::stratum
