// The one-room map and the room queries.
#include <algorithm>
#include <climits>
#include <utility>

#include "stratum/rogue/rogue_map.h"

namespace ROGUE {

// The corners are inclusive and may come in either order, so they are sorted before clipping. A
// rectangle wholly outside the grid writes nothing: with width 10, x 12..15 becomes 12..9 and the
// loop does not run.
void CRogueMap::FillCells(int x0, int y0, int x1, int y1, const cell_t& value) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width - 1);
  y1 = std::min(y1, height - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) cells[static_cast<size_t>(x + y * width)] = value;
}

bool CRogueMap::CreateFromCells(int new_width, int new_height, std::vector<cell_t> new_cells) {
  // The product is formed in 64 bits so that large sides cannot overflow. Every check comes before
  // the first write, so a refused call leaves the map as it was.
  if (new_width < 0 || new_height < 0 ||
      static_cast<int64_t>(new_width) * new_height != static_cast<int64_t>(new_cells.size()))
    return false;
  cols = rows = 1;
  blocks.assign(1, Block{});
  // The single block belongs to room 1, matching the one entry in rooms and in room_cells, both
  // indexed by room number minus one.
  blocks[0].Init(kRoomBlock, 1);
  rooms.assign(1, Rect{0, 0, 1, 1});
  width = new_width;
  height = new_height;
  cells = std::move(new_cells);
  room_cells.assign(1, Rect{0, 0, width, height});
  return true;
}

bool CRogueMap::GetRoomBounds(int value, int* min_x, int* min_y, int* max_x, int* max_y) const {
  // When no cell matches, the outputs keep these starting values and the result is false.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  // By the cells there are, row by row: a grid without columns has none.
  const size_t stride = width > 0 ? static_cast<size_t>(width) : 1;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].room != value) continue;
    // With width 10, cell 23 gives x 3 and y 2.
    const int x = static_cast<int>(i % stride), y = static_cast<int>(i / stride);
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  *min_x = x0;
  *min_y = y0;
  *max_x = x1;
  *max_y = y1;
  return x1 >= 0;
}

bool CRogueMap::GetRoomDoors(int room, std::vector<plovik::horizontal_t<int>>& out) const {
  // Room numbers start at 1.
  if (room < 1 || static_cast<size_t>(room) > rooms.size()) return false;
  const Rect& r = rooms[static_cast<size_t>(room - 1)];
  const auto at = [&](int x, int y) -> const Block* {
    // A room rectangle of width 0 at x 0 puts its east column at -1, which ends here.
    if (x < 0 || y < 0 || x >= cols || y >= rows) return nullptr;
    return &blocks[static_cast<size_t>(x + y * cols)];
  };
  const auto joined = [](int32_t side) {
    return side == kSidePassage || side == kSideRoom || side == kSideJoinedFromFar;
  };
  const auto take = [&](const Block* block, int side) {
    if (block && joined(block->side[side])) out.push_back({block->door[side].x, block->door[side].y});
  };
  // A corner block is visited once for each outer side, so it can give two doors.
  for (int k = r.x; k < r.x + r.w; ++k) {
    take(at(k, r.y), kNorth);
    take(at(k, r.y + r.h - 1), kSouth);
  }
  for (int k = r.y; k < r.y + r.h; ++k) {
    take(at(r.x, k), kWest);
    take(at(r.x + r.w - 1, k), kEast);
  }
  return !out.empty();
}

}  // namespace ROGUE
