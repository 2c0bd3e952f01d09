/*
 * Converts between cell numbers, grid points, float points and world positions using the current
 * floor size. Unset values travel as INT_MIN in integers and as NaN in floats, so an unset input
 * carries through the arithmetic and comes out unset. Positions built from points, cells or
 * rectangles all end in world_of, which puts 0 in place of a missing height only.
 */
#include "stratum/grid/coordinates.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "stratum/grid/grid_size.h"

namespace plovik::stratum {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float to_float(int value) { return value == INT_MIN ? kNaN : static_cast<float>(value); }

int to_int(float value) {
  // Tested first because casting NaN to int is undefined.
  if (std::isnan(value)) return INT_MIN;
  return static_cast<int>(std::nearbyint(value));  // the default rounding: ties to even
}

// a when both are equal (NaN included only as not equal), else halfway to b.
float midpoint(float a, float b) { return a == b ? a : a + (b - a) * 0.5f; }

D3DXVECTOR3 world_of(float_point_t centre, float height) {
  const grid_size_t& size = grid_size();
  return {grid_to_world_axis(centre.x, static_cast<int>(size.width), false),
          std::isnan(height) ? 0.0f : height,
          grid_to_world_axis(centre.y, static_cast<int>(size.height), true)};
}

}  // namespace

grid_no cell_index(grid_point_t point) {
  const grid_size_t& size = grid_size();
  const auto x = static_cast<uint32_t>(point.x), y = static_cast<uint32_t>(point.y);
  if (x >= size.width || y >= size.height) return no_cell;
  // On a floor 10 wide, (3, 2) gives 3 + 2 * 10 = 23; cell_point splits 23 back into (3, 2).
  return static_cast<grid_no>(x + y * size.width);
}

grid_point_t cell_point(grid_no n) {
  const grid_size_t& size = grid_size();
  const auto u = static_cast<uint32_t>(n);
  if (u >= size.cells) return {};
  return {static_cast<int>(u % size.width), static_cast<int>(u / size.width)};
}

float_point_t to_float_point(grid_point_t point) { return {to_float(point.x), to_float(point.y)}; }

grid_point_t to_grid_point(float_point_t point) { return {to_int(point.x), to_int(point.y)}; }

grid_no cell_index_of(float_point_t point) { return cell_index(to_grid_point(point)); }

float_point_t world_to_grid(const D3DXVECTOR3& world) {
  const grid_size_t& size = grid_size();
  const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  return {w * 0.5f + world.x / kCellWorldSize, h - 1.0f - (h * 0.5f + world.z / kCellWorldSize)};
}

float grid_to_world_axis(float g, int n, bool mirrored) {
  if (std::isnan(g)) return g;
  const auto cells = static_cast<float>(n);
  // The flip comes before centring: row 2 of 10 becomes 7, then (7 - 5) * 5 = 10, which
  // world_to_grid turns back into 2.
  if (mirrored) g = cells - 1.0f - g;
  return (g - cells * 0.5f) * kCellWorldSize;
}

D3DXVECTOR3 world_of_point(grid_point_t point, float height) {
  return world_of(to_float_point(point), height);
}

// A number outside the floor gives NaN for x and z but height 0.
D3DXVECTOR3 world_of_cell(grid_no n) { return world_of_point(cell_point(n)); }

D3DXVECTOR3 world_of_float_point(float_point_t point, float height) { return world_of(point, height); }

float_point_t center_of(const grid_rect_t& rect) {
  // The last cell of an exclusive end; an unset end (INT_MIN + 1) gives INT_MIN.
  const auto last = [](int end) { return end == INT_MIN ? INT_MIN : end - 1; };
  // With x0 = 2 and x1 = 5 the last cell is 4 and the centre 3; with x1 = 4 it is 2.5, between two
  // cells.
  return {midpoint(to_float(rect.x0), to_float(last(rect.x1))),
          midpoint(to_float(rect.y0), to_float(last(rect.y1)))};
}

D3DXVECTOR3 world_of_rect(const grid_rect_t& rect, float height) { return world_of(center_of(rect), height); }

float_point_t center_between(const grid_rect_t& a, const grid_rect_t& b) {
  const float_point_t ca = center_of(a);
  if (a == b) return ca;
  const float_point_t cb = center_of(b);
  return {midpoint(ca.x, cb.x), midpoint(ca.y, cb.y)};
}

D3DXVECTOR3 world_between(const grid_rect_t& a, float height, const grid_rect_t& b) {
  return world_of(center_between(a, b), height);
}

}  // namespace plovik::stratum
