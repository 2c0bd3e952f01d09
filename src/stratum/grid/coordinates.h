// Grid and world coordinates of the floor in play: linear cell numbers, grid
// points, float grid points and world positions, and the conversions between
// them. Every conversion reads the process-wide floor size (grid_size.h) and
// none fails: what lies outside the floor gives -1, an unset point or NaN.
//
// A cell is 5 world units wide; cell (x, y) is centred at world
// x = (x - width/2) * 5, z = (height/2 - 1 - y) * 5, so grid north (-y) is
// world +z.
#pragma once

#include <limits>

#include "platform/d3dx9/d3dx9math.h"
#include "stratum/grid/grid_types.h"

namespace plovik::stratum {

using grid_point_t = horizontal_t<int>;
// Grid coordinates as floats; NaN is unset.
using float_point_t = horizontal_t<float>;
using grid_rect_t = h_rect_t<int>;

inline constexpr float kCellWorldSize = 5.0f;
// No height given: the position lies at height 0.
inline constexpr float kNoHeight = std::numeric_limits<float>::quiet_NaN();

// x + y * width when both lie inside the floor (compared unsigned, so negative
// and unset coordinates fail); else -1.
grid_no cell_index(grid_point_t point);
// (n mod width, n div width), or the unset point for a number outside the floor.
grid_point_t cell_point(grid_no n);

// INT_MIN becomes NaN.
float_point_t to_float_point(grid_point_t point);
// Each coordinate rounded to the nearest integer, ties to even; NaN becomes INT_MIN.
grid_point_t to_grid_point(float_point_t point);
grid_no cell_index_of(float_point_t point);

// A world position as float grid coordinates; NaN stays NaN.
float_point_t world_to_grid(const D3DXVECTOR3& world);
// One grid coordinate g on an axis of n cells as a world coordinate; the z
// axis is `mirrored` (grid y grows southwards, world z northwards).
float grid_to_world_axis(float g, int n, bool mirrored);
// The centre of a cell at world height `height` (0 when NaN).
D3DXVECTOR3 world_of_point(grid_point_t point, float height = kNoHeight);
D3DXVECTOR3 world_of_cell(grid_no n);
// A float grid point at world height `height` (0 when NaN); NaN stays NaN.
D3DXVECTOR3 world_of_float_point(float_point_t point, float height);

// The centre of a rectangle in grid coordinates.
float_point_t center_of(const grid_rect_t& rect);
D3DXVECTOR3 world_of_rect(const grid_rect_t& rect, float height);
// The midpoint between the centres of two rectangles.
float_point_t center_between(const grid_rect_t& a, const grid_rect_t& b);
D3DXVECTOR3 world_between(const grid_rect_t& a, float height, const grid_rect_t& b);

}  // namespace plovik::stratum
