// The floor's overlay operations: each answers a live overlay of an equal
// request, or makes one through the pre-shared factory and keeps a weak
// reference to it.
#include "stratum/overlay/overlay_cache.h"

#include <algorithm>

#include "plib/pre_shared.h"
#include "stratum/overlay/area_frame.h"
#include "stratum/overlay/base_box.h"
#include "stratum/overlay/overlay_geometry.h"
#include "stratum/overlay/sight_sets.h"

namespace plovik::stratum {

namespace {

// Cells are compared in order and by count, so the same cells listed in another order make a
// different key and a second overlay.
bool same_cells(std::span<const grid_point_t> a, std::span<const grid_point_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

// The overlay is held weakly but its geometry strongly, so the points remain after the last
// overlay has gone and the next one shares them.
std::shared_ptr<implement_t::grid_line_t> implement_t::grid_lines() {
  if (std::shared_ptr<grid_line_t> live = overlays->grid_lines.lock()) return live;
  if (!overlays->grid_geometry)
    overlays->grid_geometry =
        std::make_shared<const std::vector<D3DXVECTOR3>>(overlay::grid_line_segments(grid()));
  auto made = pre_shared::make_pre_shared<grid_line_t>(*draw_nodes, overlays->grid_geometry);
  // The returned pointer carries the ownership; this assignment only lets later calls find the
  // overlay while a strong reference remains.
  overlays->grid_lines = made;
  return made;
}

std::shared_ptr<implement_t::raw_grid_pts_t> implement_t::cell_marks(std::span<const grid_point_t> points,
                                                                     D3DCOLOR color) {
  auto& cache = overlays->cell_marks;
  // The whole ARGB value is part of the key, so equal cells with a different alpha get their own
  // overlay. Testing it first spares the cell-by-cell comparison.
  if (auto live = cache.find([&](const overlay_cache_t::marks_key_t& key) {
        return key.color == color && same_cells(key.cells, points);
      }))
    return live;
  auto made = pre_shared::make_pre_shared<raw_grid_pts_t>(*draw_nodes, points, color);
  // The key takes its own copy of the cells because the span only borrows the caller's storage,
  // which may be gone by the next lookup.
  cache.add({std::vector<grid_point_t>(points.begin(), points.end()), color}, made);
  return made;
}

std::shared_ptr<implement_t::raw_grid_box_t> implement_t::cell_boxes(std::span<const grid_point_t> points) {
  auto& cache = overlays->cell_boxes;
  if (auto live = cache.find([&](const std::vector<grid_point_t>& key) { return same_cells(key, points); }))
    return live;
  auto made = pre_shared::make_pre_shared<raw_grid_box_t>(*draw_nodes, *advancers, points);
  cache.add(std::vector<grid_point_t>(points.begin(), points.end()), made);
  return made;
}

// The key is the request, not the cells it yields, so a hit does not walk the grid again.
std::shared_ptr<implement_t::raw_grid_dir_t> implement_t::sight_line(grid_point_t start, int32_t dir,
                                                                     D3DCOLOR color) {
  auto& cache = overlays->sight_lines;
  if (auto live = cache.find([&](const overlay_cache_t::sight_key_t& key) {
        return key.color == color && key.dir == dir && key.start == start;
      }))
    return live;
  auto made = pre_shared::make_pre_shared<raw_grid_dir_t>(*draw_nodes, grid(), start, dir, color);
  cache.add({color, dir, start}, made);
  return made;
}

// Making the set calls back into `sight_line`, which adds to a different cache, so the reference
// taken here stays valid.
std::shared_ptr<implement_t::grid_dir_t> implement_t::facing_marks(const grid_rect_t& area, int32_t dir) {
  auto& cache = overlays->facing_marks;
  if (auto live = cache.find(
          [&](const overlay_cache_t::facing_key_t& key) { return key.dir == dir && key.area == area; }))
    return live;
  auto made = pre_shared::make_pre_shared<grid_dir_t>(*this, area, dir);
  cache.add({dir, area}, made);
  return made;
}

// The area alone is the key, since the four directions and the colour are fixed.
std::shared_ptr<implement_t::grid_oblique_t> implement_t::diagonal_marks(const grid_rect_t& area) {
  auto& cache = overlays->diagonal_marks;
  if (auto live = cache.find([&](const grid_rect_t& key) { return key == area; })) return live;
  auto made = pre_shared::make_pre_shared<grid_oblique_t>(*this, area);
  cache.add(area, made);
  return made;
}

std::shared_ptr<implement_t::grid_enclosed_t> implement_t::area_frame(const grid_rect_t& area) {
  auto& frames = overlays->area_frames;
  // An entry whose overlay has expired counts as a miss, and its slot is filled again below.
  if (auto found = frames.find(area); found != frames.end())
    if (auto live = found->second.lock()) return live;
  auto made = pre_shared::make_pre_shared<grid_enclosed_t>(*draw_nodes, area);
  frames[area] = made;
  // The sweep runs only when a frame is made. The new entry survives it because `made` still holds
  // the overlay.
  std::erase_if(frames, [](const auto& entry) { return entry.second.expired(); });
  return made;
}

}  // namespace plovik::stratum
