// The second step of generation: which block sides are passable. Dead ends
// first get bridges through solid blocks, then every undecided side is walled
// or joined, and finally blocks that lie far apart by path but side by side
// on the grid are joined directly.
#include <algorithm>
#include <vector>

#include "stratum/rogue/block_grid.h"
#include "stratum/rogue/rogue_draws.h"
#include "stratum/rogue/rogue_map.h"

namespace ROGUE {

namespace {

using path_t = std::vector<int>;

// The directions a bridge search tries, in its order.
constexpr int kSearchOrder[4] = {kWest, kEast, kNorth, kSouth};

struct bridge_search_t {
  CRogueMap& map;
  bool tip_required;
  std::vector<path_t> candidates;

  bool solid_inside(int x, int y) const {
    return x >= 0 && y >= 0 && x < map.cols && y < map.rows &&
           map.blocks[static_cast<size_t>(x + y * map.cols)].kind == kSolid;
  }

  // Whether a tip lies beyond solid block (x, y) reached going `side`, or
  // beside it across that direction.
  bool tip_near(int x, int y, int side) const {
    const int across = (side + 1) % 4;
    return map.IsTipAt(x + grid::kDx[side], y + grid::kDy[side]) ||
           map.IsTipAt(x + grid::kDx[across], y + grid::kDy[across]) ||
           map.IsTipAt(x - grid::kDx[across], y - grid::kDy[across]);
  }

  // Depth is at most 2, so the recursion is at most two calls deep.
  void visit(int index, path_t path, int depth) {
    Block& b = map.blocks[static_cast<size_t>(index)];
    if (b.mark != 0) return;
    b.mark = 1;
    const int remaining = depth - 1;
    const int x = index % map.cols, y = index / map.cols;
    for (const int side : kSearchOrder) {
      const int nx = x + grid::kDx[side], ny = y + grid::kDy[side];
      if (!solid_inside(nx, ny)) continue;
      const int n = nx + ny * map.cols;
      path.push_back(n);
      if (remaining > 0)
        visit(n, path, remaining);
      else if (!tip_required || tip_near(nx, ny, side))
        candidates.push_back(path);
      path.pop_back();
    }
  }
};

std::vector<path_t> find_bridges(CRogueMap& map, int index, int depth, bool tip_required) {
  for (Block& b : map.blocks) b.mark = 0;
  bridge_search_t search{map, tip_required, {}};
  search.visit(index, {}, depth);
  return std::move(search.candidates);
}

// Bridges every tip that can reach another tip (or any block) through one or
// two solid blocks. Each bridge opens at least one solid block, so the rounds
// end within the block count.
void join_tips(CRogueMap& map) {
  for (;;) {
    map.SetSides();
    bool joined = false;
    for (size_t i = 0; i < map.blocks.size() && !joined; ++i) {
      if (!map.IsTip(i)) continue;
      const int at = static_cast<int>(i);
      std::vector<path_t> found = find_bridges(map, at, 1, true);
      if (found.empty()) found = find_bridges(map, at, 2, true);
      if (found.empty()) found = find_bridges(map, at, 1, false);
      if (found.empty()) continue;
      const path_t& bridge = found[static_cast<size_t>(draw::r()) % found.size()];
      for (const int n : bridge) map.blocks[static_cast<size_t>(n)].kind = kPassage;
      joined = true;
    }
    if (!joined) return;
  }
}

// The block whose undecided side is settled next: the first tip with one, else
// the first block with one; -1 when no side is undecided.
int next_open_block(const CRogueMap& map) {
  int fallback = -1;
  int32_t largest_room = 0;
  for (size_t i = 0; i < map.blocks.size(); ++i) {
    const Block& b = map.blocks[i];
    const int at = static_cast<int>(i);
    if (b.kind == kRoomBlock) {
      if (b.room <= largest_room) continue;
      largest_room = b.room;
      if (map.CountRoomSides(b.room, kSideUndecided) == 0) continue;
      if (map.IsRoomTip(b.room)) return at;
      if (fallback < 0) fallback = at;
      continue;
    }
    if (std::find(std::begin(b.side), std::end(b.side), kSideUndecided) == std::end(b.side)) continue;
    if (map.IsDeadEnd(b)) return at;
    if (fallback < 0) fallback = at;
  }
  return fallback;
}

void join(Block& a, int side_a, Block& b, int side_b) {
  a.side[side_a] = b.kind;
  b.side[side_b] = a.kind;
}

}  // namespace

bool CRogueMap::SetPass() {
  join_tips(*this);
  const int count = static_cast<int>(blocks.size());
  // Each round settles one pair of undecided sides.
  for (int round = 0; round <= 4 * count; ++round) {
    const int taken = next_open_block(*this);
    if (taken < 0) break;
    const Block& t = blocks[static_cast<size_t>(taken)];
    const int working = t.kind == kRoomBlock ? FirstOpenBlock(t.room) : taken;
    if (working < 0) break;
    Block& w = blocks[static_cast<size_t>(working)];
    const int i = static_cast<int>(std::find(std::begin(w.side), std::end(w.side), kSideUndecided) - w.side);
    const int n = grid::neighbour(cols, rows, working, i);
    if (n < 0) {
      w.side[i] = kSideWall;  // a side off the grid is a wall whatever it says
      continue;
    }
    Block& nb = blocks[static_cast<size_t>(n)];
    const int j = grid::opposite(i);
    const bool tip = t.kind == kRoomBlock ? IsRoomTip(t.room) : IsDeadEnd(t);
    if (tip) {
      w.side[i] = nb.kind;
      nb.side[j] = kSideJoinedFromFar;
      continue;
    }
    w.side[i] = kSideWall;
    nb.side[j] = kSideWall;
    if (CountAreas() >= 2) {
      join(w, i, nb, j);
      continue;
    }
    if (IsTip(static_cast<size_t>(working)) || IsTip(static_cast<size_t>(n))) {
      if (draw::r() % (2 * count) != 0) {
        join(w, i, nb, j);
        continue;
      }
    }
    if (draw::r() % 2 == 1) join(w, i, nb, j);
  }

  const int far = std::max(cols, rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const auto a = static_cast<size_t>(x + y * cols);
      if (x <= cols - 2 && blocks[a].kind != kSolid && blocks[a + 1].kind != kSolid &&
          Distance(a, a + 1) > far)
        join(blocks[a], kEast, blocks[a + 1], kWest);
      const auto below = a + static_cast<size_t>(cols);
      if (y <= rows - 2 && blocks[a].kind != kSolid && blocks[below].kind != kSolid &&
          Distance(a, below) > far)
        join(blocks[a], kSouth, blocks[below], kNorth);
    }
  return CountAreas() == 1 && CountOpenSides() == 0;
}

}  // namespace ROGUE
