// What every generated floor map must satisfy, checked from its blocks, rooms
// and cells alone; and the log text a map writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/debug_output.h"
#include "plib/xorshift.h"
#include "stratum/rogue/rogue_map.h"

namespace stratum_test {

// A reviewed text file, whole (empty when it cannot be read).
inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything logged while it lives, "\r\n" turned into "\n".
class log_text_t {
 public:
  log_text_t() {
    platform::set_debug_output_hook([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      for (const char c : text)
        if (c != '\r') text_ += c;
    });
  }
  ~log_text_t() { platform::set_debug_output_hook(nullptr); }
  std::string take() {
    std::lock_guard lock(mutex_);
    return std::exchange(text_, {});
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

inline void set_engine(const uint32_t (&seed)[4]) {
  auto& e = plovik::Xorshift::global();
  e.x = seed[0];
  e.y = seed[1];
  e.z = seed[2];
  e.w = seed[3];
}

inline std::vector<uint32_t> engine_words() {
  const auto& e = plovik::Xorshift::global();
  return {e.x, e.y, e.z, e.w};
}

// The layout rules of a generated map (blocks, rooms and cells).
inline void expect_sane_map(ROGUE::CRogueMap& map, const std::string& what) {
  SCOPED_TRACE(what);
  using namespace ROGUE;
  ASSERT_EQ(map.blocks.size(), static_cast<size_t>(map.cols * map.rows));
  ASSERT_EQ(map.cells.size(), static_cast<size_t>(map.width * map.height));
  ASSERT_EQ(map.room_cells.size(), map.rooms.size());
  EXPECT_EQ(map.CountAreas(), 1);
  // Sides are settled, and solid blocks are walled all round.
  for (size_t i = 0; i < map.blocks.size(); ++i) {
    const Block& b = map.blocks[i];
    for (const int32_t s : b.side) {
      EXPECT_TRUE(s == 2 || s == 3 || s == 9 || s == 10) << "block " << i << " side " << s;
      if (b.kind == kSolid) {
        EXPECT_EQ(s, 9) << "solid block " << i;
      }
    }
    EXPECT_TRUE(b.kind == kSolid || b.kind == kPassage || b.kind == kRoomBlock) << "block " << i;
    if (b.kind == kRoomBlock) {
      EXPECT_GE(b.room, 1) << "room block " << i << " without a room";
    }
  }
  // Room blocks are exactly the rooms' rectangles.
  std::vector<int32_t> owner(map.blocks.size(), 0);
  for (size_t n = 0; n < map.rooms.size(); ++n) {
    const Rect& r = map.rooms[n];
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        ASSERT_TRUE(x < map.cols && y < map.rows);
        owner[static_cast<size_t>(x + y * map.cols)] = static_cast<int32_t>(n + 1);
      }
  }
  for (size_t i = 0; i < map.blocks.size(); ++i)
    EXPECT_EQ(map.blocks[i].kind == kRoomBlock ? map.blocks[i].room : 0, owner[i]) << "block " << i;
  // Room cells fill each room rectangle and nothing else; passages are open
  // and of no room; everything else is a plain wall.
  size_t room_cell_count = 0;
  for (size_t n = 0; n < map.room_cells.size(); ++n) {
    const Rect& r = map.room_cells[n];
    const Rect& blocks = map.rooms[n];
    room_cell_count += static_cast<size_t>(r.w * r.h);
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const plovik::stratum::cell_t& c = map.cells[static_cast<size_t>(x + y * map.width)];
        EXPECT_EQ(c.kind, 3);
        EXPECT_EQ(c.room, static_cast<int32_t>(n + 1));
        EXPECT_EQ(c.block, blocks.x + blocks.y * map.cols);
        EXPECT_EQ(c.open, 1);
      }
  }
  size_t counted_room_cells = 0;
  for (const plovik::stratum::cell_t& c : map.cells) {
    if (c.kind == 3) ++counted_room_cells;
    if (c.kind == 2) {
      EXPECT_EQ(c.room, -1);
      EXPECT_EQ(c.open, 1);
      ASSERT_TRUE(c.block >= 0 && static_cast<size_t>(c.block) < map.blocks.size());
      EXPECT_NE(map.blocks[static_cast<size_t>(c.block)].kind, kSolid);
    }
    if (c.kind == 1) {
      EXPECT_EQ(c, plovik::stratum::cell_t{});
    }
  }
  EXPECT_EQ(counted_room_cells, room_cell_count);
  // The open cells form one walkable area.
  std::vector<char> reached(map.cells.size(), 0);
  std::vector<int> pending;
  const size_t open_cells = static_cast<size_t>(std::count_if(
      map.cells.begin(), map.cells.end(), [](const plovik::stratum::cell_t& c) { return c.open; }));
  for (size_t i = 0; i < map.cells.size() && pending.empty(); ++i)
    if (map.cells[i].open) {
      reached[i] = 1;
      pending.push_back(static_cast<int>(i));
    }
  size_t reached_cells = pending.size();
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    const int x = at % map.width, y = at / map.width;
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (int k = 0; k < 4; ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= map.width || ny >= map.height) continue;
      const auto n = static_cast<size_t>(nx + ny * map.width);
      if (!map.cells[n].open || reached[n]) continue;
      reached[n] = 1;
      ++reached_cells;
      pending.push_back(static_cast<int>(n));
    }
  }
  EXPECT_EQ(reached_cells, open_cells) << "open cells in more than one area";
}

}  // namespace stratum_test
