// The implementation of the floor object: the floor map with its cells and
// radar, the sizes, the rooms with their doors, the passages and route graph,
// the exploration state and what the grid overlays are drawn with.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/containers.h"
#include "plib/noncopyable.h"
#include "stratum/grid/cell_rules.h"
#include "stratum/grid/coordinates.h"
#include "stratum/rogue/rogue_map.h"
#include "stratum/route/routes.h"

namespace plovik::stratum {

// Fills a new, empty floor map; a failure is thrown.
using fill_function_t = std::function<void(ROGUE::CRogueMap&)>;

struct overlay_cache_t;  // stratum/overlay/overlay_cache.h

// Pixels a cell takes on the radar.
inline constexpr int kRadarCellPixels = 4;

// Members are destroyed in reverse order: the overlay state first, the
// floor map (and with it the radar textures) last.
struct implement_t : private noncopyable {
  // The grid overlays (stratum/overlay/): line overlays of two-point and
  // five-point strips, box overlays, and the sets and frames made of them.
  template <int N>
  class base_line_t;
  class grid_line_t;
  class raw_grid_pts_t;
  class raw_grid_dir_t;
  class base_box_n;
  class base_box_t;
  class raw_grid_box_t;
  class grid_dir_t;
  class grid_oblique_t;
  class grid_enclosed_t;

  // Builds the floor: the map filled by `fill`, the process-wide size, rooms
  // and doors, passages and routes, then the radar. Throws what `fill` throws,
  // passage_walk_error, or std::runtime_error for a map whose cells do not
  // match its size.
  implement_t(draw::container_t& draw, advancer::container_t& advancers, const fill_function_t& fill);
  ~implement_t();

  // The overlays, each shown while a caller holds it; the floor keeps only
  // weak references and hands the same overlay out again for an equal
  // request while it lives (stratum/overlay/overlay_cache.cpp).
  std::shared_ptr<grid_line_t> grid_lines();
  std::shared_ptr<raw_grid_pts_t> cell_marks(std::span<const grid_point_t> points, D3DCOLOR color);
  std::shared_ptr<raw_grid_box_t> cell_boxes(std::span<const grid_point_t> points);
  std::shared_ptr<raw_grid_dir_t> sight_line(grid_point_t start, int32_t dir, D3DCOLOR color);
  std::shared_ptr<grid_dir_t> facing_marks(const grid_rect_t& area, int32_t dir);
  std::shared_ptr<grid_oblique_t> diagonal_marks(const grid_rect_t& area);
  std::shared_ptr<grid_enclosed_t> area_frame(const grid_rect_t& area);

  cell_grid_t grid() const {
    return cell_grid_t{map->cells, static_cast<int>(width), static_cast<int>(height)};
  }

  std::unique_ptr<ROGUE::CRogueMap> map;
  std::array<uint8_t, 32> field{};  // the floor's row of the field table, carried for the scene loader
  uint32_t width = 0, height = 0, cell_count = 0, room_count = 0;
  std::vector<grid_rect_t> room_rects;           // element i is room number i + 1
  std::vector<std::vector<grid_no>> room_doors;  // each ascending, without -1
  routes_t routes;
  int32_t current_room = -1;  // the room the player was last told to be in
  bool exploration_changed = true;
  // The containers the grid overlays will be put in.
  draw::container_t* draw_nodes = nullptr;
  advancer::container_t* advancers = nullptr;
  std::vector<int32_t> seen_scratch;  // a room's `seen` words before entering it
  // The overlays' weak caches and the grid-line geometry; last, so they go
  // first.
  std::unique_ptr<overlay_cache_t> overlays;
};

}  // namespace plovik::stratum
