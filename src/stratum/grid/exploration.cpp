// The exploration marks: cells the player stood on and cells in sight, which
// the radar's open map shows.
#include <algorithm>
#include <climits>

#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"

namespace plovik::stratum {

namespace {
// Coordinates of a marked square, kept inside the int range.
int clamp_int(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }
}  // namespace

void stratum_t::mark_visited(grid_point_t point, int radius) {
  if (!impl_) return;
  const grid_no n = cell_index(point);
  if (n == no_cell || static_cast<size_t>(n) >= impl_->map->cells.size()) return;
  ROGUE::CRogueMap& map = *impl_->map;
  cell_t& cell = map.cells[static_cast<size_t>(n)];
  const int32_t before = cell.seen;
  cell.seen |= kSeenStood;
  map.MarkSeen(clamp_int(int64_t{point.x} - radius), clamp_int(int64_t{point.y} - radius),
               clamp_int(int64_t{point.x} + radius), clamp_int(int64_t{point.y} + radius));
  if (cell.seen != before) impl_->exploration_changed = true;
}

void stratum_t::mark_visited_cells(std::span<const grid_no> cells) {
  if (!impl_ || cells.empty()) return;
  if (cells.size() == 1) {
    mark_visited(cell_point(cells[0]), 0);
    return;
  }
  ROGUE::CRogueMap& map = *impl_->map;
  for (grid_no n : cells) {
    const grid_point_t p = cell_point(n);  // unset for -1 and numbers outside the floor
    if (p.x == INT_MIN || static_cast<size_t>(n) >= map.cells.size()) continue;
    cell_t& cell = map.cells[static_cast<size_t>(n)];
    const int32_t before = cell.seen;
    cell.seen |= kSeenStood;
    map.MarkSeen(p.x, p.y, p.x, p.y);
    if (cell.seen != before) impl_->exploration_changed = true;
  }
  map.RedrawOpenMap();
}

void stratum_t::enter_room(int32_t room) {
  if (!impl_ || room == impl_->current_room) return;
  impl_->current_room = room;
  if (room == -1) return;
  ROGUE::CRogueMap& map = *impl_->map;
  const grid_rect_t rect = room_rect(room);
  const cell_grid_t grid = impl_->grid();
  // The room's cells before, to tell whether anything new came into sight.
  std::vector<int32_t>& before = impl_->seen_scratch;
  before.clear();
  const bool compare = !impl_->exploration_changed;
  if (compare)
    for (int y = rect.y0; y < rect.y1; ++y)
      for (int x = rect.x0; x < rect.x1; ++x) before.push_back(grid.at(x, y).seen);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (room < INT_MAX && map.GetRoomBounds(room + 1, &x0, &y0, &x1, &y1)) map.MarkSeen(x0, y0, x1, y1);
  if (!compare) return;
  size_t k = 0;
  for (int y = rect.y0; y < rect.y1; ++y)
    for (int x = rect.x0; x < rect.x1; ++x)
      if (grid.at(x, y).seen != before[k++]) impl_->exploration_changed = true;
}

}  // namespace plovik::stratum
