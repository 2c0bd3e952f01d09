// The block queries of the generator: sides from the layout, dead ends and
// tips, areas and distances. The fills use an explicit list rather than
// recursion, so no grid size can exhaust the stack.
#include <climits>
#include <cstddef>

#include "stratum/rogue/block_grid.h"
#include "stratum/rogue/rogue_map.h"

namespace ROGUE {

namespace grid {

// Answers the generator's questions about how blocks connect. SetSides derives the sides from the
// layout and leaves one undecided where two open blocks that do not share a room touch; the tip
// and count queries then read those sides as they are settled. The area fill keeps its labels in
// the caller's vector, while CountAreas and Distance write theirs into the blocks' marks, so each
// wipes what the other left there. Room numbers start at 1, one above their index in the room
// list.
int count_areas(const std::vector<Block>& blocks, int cols, int rows, std::vector<int32_t>& labels) {
  labels.assign(blocks.size(), 0);
  std::vector<int> pending;
  int32_t label = 0;
  for (size_t start = 0; start < blocks.size(); ++start) {
    if (blocks[start].kind == kSolid || labels[start] != 0) continue;
    ++label;
    labels[start] = label;
    pending.assign(1, static_cast<int>(start));
    while (!pending.empty()) {
      const int at = pending.back();
      pending.pop_back();
      for (int side = 0; side < 4; ++side) {
        if (blocks[static_cast<size_t>(at)].side[side] == kSideWall) continue;
        const int next = neighbour(cols, rows, at, side);
        if (next < 0) continue;
        const auto n = static_cast<size_t>(next);
        if (blocks[n].kind == kSolid || labels[n] != 0) continue;
        // Labelled when listed, not when taken off the list, so no block is listed twice.
        labels[n] = label;
        pending.push_back(next);
      }
    }
  }
  return label == 0 ? 1 : label;
}

}  // namespace grid

int CRogueMap::CountAreas() {
  std::vector<int32_t> labels;
  const int areas = grid::count_areas(blocks, cols, rows, labels);
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i].mark = labels[i];
  return areas;
}

int CRogueMap::Distance(size_t from, size_t to) {
  for (Block& b : blocks) b.mark = INT_MAX;
  if (from >= blocks.size() || to >= blocks.size()) return INT_MAX;
  // Every step costs one, so visiting in order of distance gives each block
  // the smallest distance at which any path reaches it.
  std::vector<int> current, next_ring;
  if (blocks[from].kind != kSolid) {
    blocks[from].mark = 0;
    current.push_back(static_cast<int>(from));
  }
  for (int32_t distance = 1; !current.empty(); ++distance) {
    next_ring.clear();
    for (const int at : current)
      for (const int side : {kWest, kEast, kNorth, kSouth}) {
        if (blocks[static_cast<size_t>(at)].side[side] == kSideWall) continue;
        const int n = grid::neighbour(cols, rows, at, side);
        if (n < 0) continue;
        Block& b = blocks[static_cast<size_t>(n)];
        if (b.kind == kSolid || distance >= b.mark) continue;
        b.mark = distance;
        next_ring.push_back(n);
      }
    current.swap(next_ring);
  }
  // Still INT_MAX when no path leads there or either end is solid, which SetPass reads as farther
  // apart than its limit.
  return blocks[to].mark;
}

// Discards sides already settled, so it has to run before SetPass walls or joins them. The
// bridging step repeats it after each bridge, because a newly opened block changes its neighbours'
// sides too.
void CRogueMap::SetSides() {
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block& b = blocks[i];
    for (int side = 0; side < 4; ++side) {
      if (b.kind == kSolid) {
        b.side[side] = kSideWall;
        continue;
      }
      b.side[side] = kSideUndecided;
      const int n = grid::neighbour(cols, rows, static_cast<int>(i), side);
      if (n < 0 || blocks[static_cast<size_t>(n)].kind == kSolid)
        b.side[side] = kSideWall;
      else if (b.kind == kRoomBlock && blocks[static_cast<size_t>(n)].room == b.room)
        b.side[side] = kSideRoom;
    }
  }
}

bool CRogueMap::IsDeadEnd(const Block& block) const {
  int closed = 0;
  for (const int32_t side : block.side) closed += side_closed(side) ? 1 : 0;
  return closed == 3;
}

int CRogueMap::CountRoomSides(int room, int32_t value) const {
  if (room < 1 || static_cast<size_t>(room) > rooms.size()) return -1;
  const Rect& r = rooms[static_cast<size_t>(room - 1)];
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (x < 0 || y < 0 || x >= cols || y >= rows) continue;
      for (const int32_t side : blocks[static_cast<size_t>(x + y * cols)].side)
        count += side == value ? 1 : 0;
    }
  return count;
}

bool CRogueMap::IsRoomTip(int room) const {
  const int walls = CountRoomSides(room, kSideWall);
  if (walls < 0) return false;
  const Rect& r = rooms[static_cast<size_t>(room - 1)];
  // The left side is the number of outer sides; sides between blocks of the room are kSideRoom and
  // stay out of both counts. A room of 2 x 1 blocks has 6, so it is a tip when 5 are walls or
  // joined from far and one is left.
  return 2 * (r.w + r.h) == walls + CountRoomSides(room, kSideJoinedFromFar) + 1;
}

bool CRogueMap::IsTip(size_t index) const {
  if (index >= blocks.size()) return false;
  const Block& b = blocks[index];
  if (b.kind == kSolid) return false;
  return b.kind == kRoomBlock ? IsRoomTip(b.room) : IsDeadEnd(b);
}

bool CRogueMap::IsTipAt(int x, int y) const {
  // Checked on the coordinates because an index would wrap: with 5 columns, (-1, 1) gives index 4,
  // the last block of row 0.
  if (x < 0 || y < 0 || x >= cols || y >= rows) return false;
  return IsTip(static_cast<size_t>(x + y * cols));
}

int CRogueMap::CountOpenSides() const {
  int count = 0;
  for (const Block& b : blocks)
    for (const int32_t side : b.side) count += side == kSideUndecided ? 1 : 0;
  return count;
}

// Needed because a room is picked by its first block, which may itself have no undecided side.
int CRogueMap::FirstOpenBlock(int room) const {
  if (room < 1 || static_cast<size_t>(room) > rooms.size()) return -1;
  const Rect& r = rooms[static_cast<size_t>(room - 1)];
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (x < 0 || y < 0 || x >= cols || y >= rows) continue;
      for (const int32_t side : blocks[static_cast<size_t>(x + y * cols)].side)
        if (side == kSideUndecided) return x + y * cols;
    }
  return -1;
}

}  // namespace ROGUE
