// The third step of generation: block sizes in cells, room rectangles and door
// points, then the cells of the rooms and of the links between blocks.
#include <algorithm>
#include <vector>

#include "plib/log.h"
#include "stratum/rogue/rogue_draws.h"
#include "stratum/rogue/rogue_map.h"

namespace ROGUE {

namespace {

// A room's ends are drawn again until they are far enough apart; the least
// span is first cut to what the blocks allow, so this is only a guard.
constexpr int kMaxEndAttempts = 1 << 20;

// The offset of a door inside a block of `size` cells: 2 .. size - 3.
int32_t door_offset(int32_t size) { return draw::between(2, size - 3); }

int32_t clamp_upper_first(int32_t v, int32_t lo, int32_t hi) { return std::max(std::min(v, hi), lo); }

struct axis_t {
  std::vector<int32_t> start, size;
  int32_t total = 0;

  void draw_sizes(int count, int32_t lo, int32_t hi) {
    start.resize(static_cast<size_t>(count));
    size.resize(static_cast<size_t>(count));
    for (size_t k = 0; k < start.size(); ++k) {
      start[k] = total;
      size[k] = draw::range(lo, hi);
      total += size[k] + 1;
    }
  }
  int32_t first(int k) const { return start[static_cast<size_t>(k)]; }
  int32_t cells(int k) const { return size[static_cast<size_t>(k)]; }
  int32_t door(int k) const { return first(k) + door_offset(cells(k)); }
  // A door of a room wall on block k: anywhere in the block, kept inside the
  // room's span [lo, hi] and then inside the block.
  int32_t room_door(int k, int32_t lo, int32_t hi) const {
    const int32_t p = first(k) + draw::below(cells(k));
    return clamp_upper_first(clamp_upper_first(p, lo + 1, hi - 1), first(k) + 1, first(k) + cells(k) - 1);
  }
  // Two ends drawn in blocks k0 and k1 until they span at least `least` cells.
  bool ends(int k0, int k1, int32_t least, int32_t& lo, int32_t& hi) const {
    const int32_t widest = (first(k1) + cells(k1) - 3) - (first(k0) + 2) + 1;
    least = std::min(least, widest);
    for (int attempt = 0; attempt < kMaxEndAttempts; ++attempt) {
      lo = door(k0);
      hi = door(k1);
      if (hi - lo + 1 >= least) return true;
    }
    return false;
  }
};

plovik::stratum::cell_t passage_cell(int32_t block) { return {block, 2, -1, 1, 0, {0, 0}}; }

}  // namespace

bool CRogueMap::SetTip(int a, int b, int c, int d, int e, int f) {
  if (static_cast<int64_t>(cols) * rows < 1 || blocks.size() != static_cast<size_t>(cols) * rows)
    return false;
  a = std::max(a, 7);
  c = std::max(c, a);
  e = std::min(std::max(e, 3), c - 4);
  b = std::max(b, 7);
  d = std::max(d, b);
  f = std::min(std::max(f, 3), d - 4);
  if (c > kMaxBlockCells || d > kMaxBlockCells ||
      static_cast<int64_t>(cols) * (c + 1) * rows * (d + 1) > kMaxCells) {
    LogPrintf("SetTip: blocks of up to %d x %d cells on %d x %d blocks exceed %lld cells.", c, d, cols, rows,
              static_cast<long long>(kMaxCells));
    return false;
  }
  axis_t ax, ay;
  ax.draw_sizes(cols, a, c);
  ay.draw_sizes(rows, b, d);
  width = ax.total;
  height = ay.total;
  cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), cell_t{});
  room_cells = rooms;

  int32_t last_room = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      Block& blk = blocks[static_cast<size_t>(x + y * cols)];
      if (blk.kind == kPassage) {
        const int32_t py = ay.door(y);
        const int32_t px = ax.door(x);
        for (Point& door : blk.door) door = {px, py};
        continue;
      }
      if (blk.kind != kRoomBlock || blk.room <= last_room) continue;
      last_room = blk.room;
      const Rect& r = rooms[static_cast<size_t>(blk.room - 1)];
      const int xl = r.x + r.w - 1, yl = r.y + r.h - 1;
      int32_t left = 0, right = 0, top = 0, bottom = 0;
      if (!ax.ends(x, xl, e, left, right) || !ay.ends(y, yl, f, top, bottom)) {
        LogPrintf("SetTip: no room of %d x %d cells fits room %d.", e, f, blk.room);
        return false;
      }
      room_cells[static_cast<size_t>(blk.room - 1)] = {left, top, right - left + 1, bottom - top + 1};
      const auto block_at = [&](int bx, int by) -> Block& {
        return blocks[static_cast<size_t>(bx + by * cols)];
      };
      for (int k = r.x; k <= xl; ++k) block_at(k, y).door[kNorth] = {ax.room_door(k, left, right), top - 1};
      for (int k = r.x; k <= xl; ++k)
        block_at(k, yl).door[kSouth] = {ax.room_door(k, left, right), bottom + 1};
      for (int k = r.y; k <= yl; ++k) block_at(x, k).door[kWest] = {left - 1, ay.room_door(k, top, bottom)};
      for (int k = r.y; k <= yl; ++k) block_at(xl, k).door[kEast] = {right + 1, ay.room_door(k, top, bottom)};
    }

  int32_t last_filled = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const int index = x + y * cols;
      const Block& blk = blocks[static_cast<size_t>(index)];
      if (blk.kind == kRoomBlock && blk.room > last_filled) {
        last_filled = blk.room;
        const Rect& r = room_cells[static_cast<size_t>(blk.room - 1)];
        FillCells(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, cell_t{index, 3, blk.room, 1, 0, {0, 0}});
      }
      if (x + 1 < cols && blk.side[kEast] != kSideWall) {
        const Block& east = blocks[static_cast<size_t>(index + 1)];
        if (!(blk.kind == kRoomBlock && east.room == blk.room)) {
          const int32_t gx = ax.first(x) + ax.cells(x);
          const Point from = blk.door[kEast], to = east.door[kWest];
          FillCells(from.x, from.y, gx, from.y, passage_cell(index));
          FillCells(to.x, to.y, gx, to.y, passage_cell(index + 1));
          FillCells(gx, from.y, gx, to.y, passage_cell(index));
        }
      }
      if (y + 1 < rows && blk.side[kSouth] != kSideWall) {
        const Block& south = blocks[static_cast<size_t>(index + cols)];
        if (!(blk.kind == kRoomBlock && south.room == blk.room)) {
          const int32_t gy = ay.first(y) + ay.cells(y);
          const Point from = blk.door[kSouth], to = south.door[kNorth];
          FillCells(from.x, from.y, from.x, gy, passage_cell(index));
          FillCells(to.x, to.y, to.x, gy, passage_cell(index + cols));
          FillCells(from.x, gy, to.x, gy, passage_cell(index));
        }
      }
    }
  return true;
}

}  // namespace ROGUE
