// Generation of a floor map from a parameter record, and its first step: what
// each block is and where the rooms lie.
#include <algorithm>
#include <cstring>

#include "plib/log.h"
#include "stratum/rogue/rogue_draws.h"
#include "stratum/rogue/rogue_map.h"

namespace ROGUE {

namespace {

// A layout with fewer rooms than asked is drawn again; a record that keeps
// failing this often cannot be met.
constexpr int kMaxSplitAttempts = 1000;
// Passes that open one solid block each until the open blocks are one area;
// each pass succeeds with high odds, so reaching this means a broken engine.
constexpr int kMaxJoinPasses = 100000;

}  // namespace

bool CRogueMap::CreateRogueMap(const RogueParam& p, const void* seed) {
  if (seed) {
    uint32_t words[4];
    std::memcpy(words, seed, sizeof(words));
    auto& engine = draw::engine();
    engine.x = words[0];
    engine.y = words[1];
    engine.z = words[2];
    engine.w = words[3];
  }
  if (!SplitRect(p.min_rooms, p.max_rooms, p.cols, p.rows, p.min_room_w, p.min_room_h, p.max_room_w,
                 p.max_room_h)) {
    LogPrintf("CreateRogueMap: SplitRect error.");
    return false;
  }
  if (!SetPass()) {
    LogPrintf("CreateRogueMap: SetPass error.");
    return false;
  }
  if (!SetTip(p.min_block_w, p.min_block_h, p.max_block_w, p.max_block_h, p.min_room_cells_w,
              p.min_room_cells_h)) {
    LogPrintf("CreateRogueMap: SetTip error.");
    return false;
  }
  return true;
}

bool CRogueMap::SplitRect(int min_rooms, int max_rooms, int w, int h, int min_w, int min_h, int max_w,
                          int max_h) {
  if (w < 1 || h < 1 || w > kMaxBlocksPerSide || h > kMaxBlocksPerSide) {
    LogPrintf("SplitRect: a block grid of %d x %d is outside 1 to %d blocks a side.", w, h,
              kMaxBlocksPerSide);
    return false;
  }
  if (min_w < 1 || min_h < 1 || max_w < 1 || max_h < 1) {
    LogPrintf("SplitRect: room sizes %d x %d to %d x %d blocks are not positive.", min_w, min_h, max_w,
              max_h);
    return false;
  }
  for (int attempt = 0; attempt < kMaxSplitAttempts; ++attempt) {
    cols = w;
    rows = h;
    if ((h / min_h) * (w / min_w) < min_rooms) return false;
    blocks.assign(static_cast<size_t>(w * h), Block{});
    rooms.clear();
    const auto at = [&](int x, int y) -> Block& { return blocks[static_cast<size_t>(x + y * w)]; };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Block& b = at(x, y);
        if (b.room != 0) continue;
        const int32_t r = draw::r();
        if (static_cast<int>(rooms.size()) < max_rooms)
          b.kind = r % 3 == 0 ? kSolid : r % 3 == 1 ? kPassage : kRoomBlock;
        else
          b.kind = r % 2 == 0 ? kPassage : kSolid;
        b.room = -1;
        if (b.kind != kRoomBlock) continue;
        int across = 1, down = 1;
        while (x + across < w && at(x + across, y).room == 0) ++across;
        while (y + down < h && at(x, y + down).room == 0) ++down;
        if (across < min_w || down < min_h) {
          // No room fits here: the block links its neighbours as a passage.
          b.kind = kPassage;
          continue;
        }
        const int room_w = draw::range(min_w, std::min(max_w, across));
        const int room_h = draw::range(min_h, std::min(max_h, down));
        rooms.push_back(Rect{x, y, room_w, room_h});
        const auto number = static_cast<int32_t>(rooms.size());
        for (int ry = y; ry < y + room_h; ++ry)
          for (int rx = x; rx < x + room_w; ++rx) {
            at(rx, ry).kind = kRoomBlock;
            at(rx, ry).room = number;
          }
      }
    if (static_cast<int>(rooms.size()) < min_rooms) continue;
    for (int pass = 0; CountAreas() > 1; ++pass) {
      if (pass == kMaxJoinPasses) {
        LogPrintf("SplitRect: the areas stay apart after %d passes.", kMaxJoinPasses);
        return false;
      }
      for (Block& b : blocks) {
        if (b.kind != kSolid) continue;
        if (draw::r() % 2 == 0) {
          b.kind = kPassage;
          break;
        }
      }
    }
    return true;
  }
  LogPrintf("SplitRect: fewer than %d rooms after %d layouts.", min_rooms, kMaxSplitAttempts);
  return false;
}

}  // namespace ROGUE
