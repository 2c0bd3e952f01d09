// Hand-made floors for the floor grid's tests, drawn as rows of text: '#' a
// wall, '.' a passage, a digit 1..9 a cell of that room number, 'x' a
// passage cell no unit may stand on. Each room becomes one room block of the
// map (in a row of blocks, room k at block k - 1) whose door on each side is
// the passage cell next to the room on that side, so the map's door query
// answers as for a generated floor.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "stratum/grid/stratum.h"
#include "stratum/rogue/rogue_map.h"

namespace floor_art {

struct floor_art_t {
  int width = 0;
  int height = 0;
  int rooms = 0;
  std::vector<plovik::stratum::cell_t> cells;
};

inline floor_art_t parse_floor(const std::vector<std::string_view>& rows) {
  using plovik::stratum::cell_t;
  floor_art_t art;
  art.height = static_cast<int>(rows.size());
  art.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (std::string_view row : rows) {
    EXPECT_EQ(static_cast<int>(row.size()), art.width) << "rows of one floor have one width";
    for (char c : row) {
      cell_t cell;  // a wall
      if (c == '.' || c == 'x') {
        cell = cell_t{0, plovik::stratum::kPassageCell, -1, static_cast<uint8_t>(c == '.'), 0, {0, 0}};
      } else if (c >= '1' && c <= '9') {
        cell = cell_t{0, plovik::stratum::kRoomCell, c - '0', 1, 0, {0, 0}};
        art.rooms = std::max(art.rooms, c - '0');
      } else {
        EXPECT_EQ(c, '#') << "unknown cell";
      }
      art.cells.push_back(cell);
    }
  }
  return art;
}

// Fills a map with the floor: its cells, one room block a room and the doors.
inline void fill_floor(ROGUE::CRogueMap& map, const floor_art_t& art) {
  ASSERT_TRUE(map.CreateFromCells(art.width, art.height, art.cells));
  map.cols = std::max(art.rooms, 1);
  map.rows = 1;
  map.blocks.assign(static_cast<size_t>(map.cols), ROGUE::Block{});
  map.rooms.clear();
  map.room_cells.clear();
  for (int k = 1; k <= art.rooms; ++k) {
    map.blocks[static_cast<size_t>(k - 1)].Init(ROGUE::kRoomBlock, k);
    map.rooms.push_back(ROGUE::Rect{k - 1, 0, 1, 1});
    map.room_cells.push_back(ROGUE::Rect{});
  }
  const auto at = [&](int x, int y) -> const plovik::stratum::cell_t* {
    if (x < 0 || y < 0 || x >= art.width || y >= art.height) return nullptr;
    return &art.cells[static_cast<size_t>(x + y * art.width)];
  };
  // Side of the room a neighbour lies on, by its offset from the room cell.
  struct side_t {
    int dx, dy, side;
  };
  const side_t sides[] = {
      {0, -1, ROGUE::kNorth}, {1, 0, ROGUE::kEast}, {0, 1, ROGUE::kSouth}, {-1, 0, ROGUE::kWest}};
  for (int y = 0; y < art.height; ++y)
    for (int x = 0; x < art.width; ++x) {
      const int room = at(x, y)->room;
      if (room <= 0) continue;
      for (const side_t& s : sides) {
        const plovik::stratum::cell_t* next = at(x + s.dx, y + s.dy);
        if (!next || next->kind != plovik::stratum::kPassageCell) continue;
        ROGUE::Block& block = map.blocks[static_cast<size_t>(room - 1)];
        const ROGUE::Point door{x + s.dx, y + s.dy};
        if (block.side[s.side] == ROGUE::kSidePassage) {
          EXPECT_EQ(block.door[s.side], door) << "one door a side in a drawn floor";
          continue;
        }
        block.side[s.side] = ROGUE::kSidePassage;
        block.door[s.side] = door;
      }
    }
}

inline plovik::stratum::fill_function_t fill_of(std::vector<std::string_view> rows) {
  return [rows = std::move(rows)](ROGUE::CRogueMap& map) { fill_floor(map, parse_floor(rows)); };
}

// A stratum with the node containers the build keeps for the overlays.
struct floor_t {
  plovik::draw::container_t draw;
  plovik::advancer::container_t advancers;
  plovik::stratum::stratum_t stratum;

  bool build(std::vector<std::string_view> rows) {
    return stratum.build(draw, advancers, fill_of(std::move(rows)));
  }
  ROGUE::CRogueMap& map() { return *stratum.implementation()->map; }
  const plovik::stratum::routes_t& routes() const { return stratum.implementation()->routes; }
};

// Width 9: room 1 (cells 10..11, 19..20), a passage 12..15 with a closed cell
// at 14, room 2 (cells 16, 25); the walls of the border are made by growing.
inline const std::vector<std::string_view> kTwoRooms = {
    "#########",
    "#11..x.2#",
    "#11####2#",
    "#########",
};

// Every cell's exploration word, row by row.
inline std::vector<int32_t> seen_words(const ROGUE::CRogueMap& map) {
  std::vector<int32_t> out;
  for (const plovik::stratum::cell_t& cell : map.cells) out.push_back(cell.seen);
  return out;
}

}  // namespace floor_art
