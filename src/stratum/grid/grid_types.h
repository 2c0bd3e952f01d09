// The value types of the floor grid: grid points and rectangles, linear cell
// numbers and the cell record.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace plovik {

// A grid point; a coordinate equal to INT_MIN is unset.
template <class T>
struct horizontal_t {
  T x = INT_MIN;
  T y = INT_MIN;
  friend bool operator==(const horizontal_t&, const horizontal_t&) = default;
};

// A grid rectangle with exclusive ends x1, y1. Unset: x0/y0 INT_MIN, x1/y1 INT_MIN + 1.
template <class T>
struct h_rect_t {
  T x0 = INT_MIN;
  T y0 = INT_MIN;
  T x1 = INT_MIN + 1;
  T y1 = INT_MIN + 1;
  friend bool operator==(const h_rect_t&, const h_rect_t&) = default;
};

}  // namespace plovik

namespace plovik::stratum {

// A linear cell number x + y * width; no_cell (-1) is none.
enum grid_no : int32_t { no_cell = -1 };

enum cell_kind : int32_t { kWallCell = 1, kPassageCell = 2, kRoomCell = 3 };

// The exploration bits of a cell's `seen` word.
enum seen_bits : int32_t { kSeenStood = 1, kSeenInSight = 2, kSeenRevealed = 4 };

// One floor cell. In memory the fields keep their natural alignment; the saved
// form (the map's byte form) writes them packed, kCellBytes each.
struct cell_t {
  int32_t block = -1;  // generator block the cell was carved from; -1 none
  int32_t kind = kWallCell;
  int32_t room = 0;  // 1.. for room cells, -1 for passages, 0 for walls
  uint8_t open = 0;  // a unit may stand here and lines pass
  int32_t seen = 0;  // seen_bits
  int32_t reserved[2] = {0, 0};
  friend bool operator==(const cell_t&, const cell_t&) = default;
};
inline constexpr size_t kCellBytes = 25;

}  // namespace plovik::stratum
