// The world geometry of the grid overlays: cell borders, cell squares and
// quads, the cells a sight line passes and the starts of facing and diagonal
// marks. Everything is built once, when an overlay is made.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3dx9/d3dx9math.h"
#include "stratum/grid/cell_rules.h"
#include "stratum/grid/coordinates.h"

namespace plovik::stratum::overlay {

inline constexpr float kLineHeight = 0.2f;     // grid lines and squares
inline constexpr float kBoxHeight = 0.175f;    // cell boxes
inline constexpr float kBorderHalf = 2.5f;     // a cell border: half a cell
inline constexpr float kSquareHalf = 2.0f;     // squares and boxes inside a cell
inline constexpr uint32_t kSegmentPoints = 2;  // a grid-line strip
inline constexpr uint32_t kSquarePoints = 5;   // a square strip, its first point repeated
inline constexpr uint32_t kQuadPoints = 4;

// Colours of the callers and of the sets (ARGB).
inline constexpr D3DCOLOR kGridLineColor = 0xFFFFFFFFu;
inline constexpr D3DCOLOR kBoxColor = 0x80FF4000u;       // (128, 255, 64, 0)
inline constexpr D3DCOLOR kFacingColor = 0xFFFF8000u;    // (255, 255, 128, 0)
inline constexpr D3DCOLOR kDiagonalColor = 0xFFFFFF00u;  // (255, 255, 255, 0)

// A strip or quad of `count` unset points: what an overlay with nothing to
// show holds, and draws nothing.
void append_unset(std::vector<D3DXVECTOR3>& out, uint32_t count);

// The borders of every open cell numbered from width + 1 to the last one, as
// two-point strips: east and south always, west when the cell before is
// closed, north when the cell above is closed.
std::vector<D3DXVECTOR3> grid_line_segments(const cell_grid_t& grid);

// A closed five-point square of half-size 2 around each cell, at height 0.2.
std::vector<D3DXVECTOR3> cell_squares(std::span<const grid_point_t> cells);

// A quad of half-size 2 around each cell at height 0.175, corners (-2, -2),
// (+2, -2), (+2, +2), (-2, +2) in world x and z.
std::vector<D3DXVECTOR3> cell_quads(std::span<const grid_point_t> cells);

// The open cells from `start` along `dir` up to the first closed one (the
// start itself left out); nothing for a direction outside 0..7.
std::vector<grid_point_t> sight_cells(const cell_grid_t& grid, grid_point_t start, int32_t dir);

// The starts of the sight lines of facing marks for an area and direction;
// none for a direction outside 0..7.
std::vector<grid_point_t> facing_starts(const grid_rect_t& area, int32_t dir);

// A diagonal mark: a start and its direction.
struct diagonal_start_t {
  grid_point_t start;
  int32_t dir;
};
// North-east, south-east, south-west and north-west from the area's corners.
std::vector<diagonal_start_t> diagonal_starts(const grid_rect_t& area);

}  // namespace plovik::stratum::overlay
