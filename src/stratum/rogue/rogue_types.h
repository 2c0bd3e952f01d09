// The block layout records of the floor map generator.
#pragma once

#include <cstdint>

namespace ROGUE {

// A rectangle {x, y, w, h}, in blocks or in cells.
struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Sides of a block, in this order.
enum side_index : int { kWest = 0, kNorth = 1, kEast = 2, kSouth = 3 };

// Side values: 0 undecided, 2 joined to a passage block, 3 joined to a room
// block (or inside one room), 9 wall, 10 joined from the far side.
enum side_value : int32_t {
  kSideUndecided = 0,
  kSidePassage = 2,
  kSideRoom = 3,
  kSideWall = 9,
  kSideJoinedFromFar = 10,
};
inline bool side_closed(int32_t value) { return value == kSideWall || value == kSideJoinedFromFar; }

// Block kinds: 0 undecided (only while splitting), 1 solid, 2 passage, 3 room.
enum block_kind : int32_t { kUndecided = 0, kSolid = 1, kPassage = 2, kRoomBlock = 3 };

struct Point {
  int32_t x = -1, y = -1;
  friend bool operator==(const Point&, const Point&) = default;
};

// One block of the coarse grid: fifteen int32 in its saved form.
struct Block {
  int32_t kind = kUndecided;
  int32_t room = 0;  // 0 not visited, -1 visited without a room, 1.. room number
  int32_t mark = 0;  // scratch word of the searches
  int32_t side[4] = {0, 0, 0, 0};
  Point door[4];

  void Init(int32_t new_kind, int32_t new_room) {
    *this = Block{};
    kind = new_kind;
    room = new_room;
  }
  friend bool operator==(const Block&, const Block&) = default;
};
inline constexpr int kBlockWords = 15;

// The generator's parameters, fourteen int32 in this order.
struct RogueParam {
  int32_t cols = 0, rows = 0;                      // block grid, blocks
  int32_t min_room_w = 0, min_room_h = 0;          // blocks
  int32_t max_room_w = 0, max_room_h = 0;          // blocks
  int32_t min_rooms = 0, max_rooms = 0;            // rooms
  int32_t min_block_w = 0, min_block_h = 0;        // cells
  int32_t max_block_w = 0, max_block_h = 0;        // cells
  int32_t min_room_cells_w = 0, min_room_cells_h = 0;  // cells
};
static_assert(sizeof(RogueParam) == 14 * sizeof(int32_t));

}  // namespace ROGUE
