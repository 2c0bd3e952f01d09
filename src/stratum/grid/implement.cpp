#include "stratum/grid/implement.h"

#include <algorithm>
#include <stdexcept>

#include "plib/log.h"
#include "stratum/grid/grid_size.h"
#include "stratum/overlay/overlay_cache.h"

namespace plovik::stratum {

implement_t::implement_t(draw::container_t& draw, advancer::container_t& advancer_nodes,
                         const fill_function_t& fill)
    : map(std::make_unique<ROGUE::CRogueMap>()),
      draw_nodes(&draw),
      advancers(&advancer_nodes),
      overlays(std::make_unique<overlay_cache_t>()) {
  fill(*map);

  if (map->width < 0 || map->height < 0 ||
      static_cast<int64_t>(map->width) * map->height != static_cast<int64_t>(map->cells.size()))
    throw std::runtime_error("the floor map's cells do not match its size");
  set_grid_size(static_cast<uint32_t>(map->width), static_cast<uint32_t>(map->height));
  width = static_cast<uint32_t>(map->width);
  height = static_cast<uint32_t>(map->height);
  cell_count = width * height;
  room_count = static_cast<uint32_t>(map->rooms.size());

  room_rects.resize(room_count);
  room_doors.resize(room_count);
  std::vector<grid_point_t> points;
  for (uint32_t i = 0; i < room_count; ++i) {
    const int room = static_cast<int>(i) + 1;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    room_rects[i] = map->GetRoomBounds(room, &x0, &y0, &x1, &y1) ? grid_rect_t{x0, y0, x1 + 1, y1 + 1}
                                                                 : grid_rect_t{0, 0, 0, 0};
    points.clear();
    map->GetRoomDoors(room, points);
    std::vector<grid_no>& doors = room_doors[i];
    for (grid_point_t p : points) doors.push_back(cell_index(p));
    std::sort(doors.begin(), doors.end());
    doors.erase(std::remove(doors.begin(), doors.end(), no_cell), doors.end());
  }

  routes = routes_t(grid(), room_doors);

  // Without a device the textures are not made; the map keeps the cell size
  // and makes them at the next device reset, and the floor plays without a
  // radar until then.
  if (!map->CreateRadar(kRadarCellPixels, true)) LogPrintf("stratum: the radar textures were not made");
}

implement_t::~implement_t() = default;

}  // namespace plovik::stratum
