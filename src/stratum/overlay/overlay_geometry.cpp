/*
 * Computes the points and cells from which the overlays are made. The point builders place strips
 * or quads around cell centres and give one unset strip or quad when there is nothing to show, so
 * their result is not empty. The cell functions work in grid coordinates: an area gives starting
 * cells, and a start with a direction gives the open cells beyond it, which can then be squared.
 * Area ends are exclusive, so the last column and row lie one before them.
 */
#include "stratum/overlay/overlay_geometry.h"

#include <climits>
#include <cstdint>
#include <limits>

#include "plib/log.h"
#include "stratum/grid/directions.h"

namespace plovik::stratum::overlay {

namespace {

// A NaN coordinate fails the comparisons made in projection and in the scene test, so an unset
// point is not seen.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Longer sides than this are no floor's.
constexpr int64_t kLongestSide = 1 << 16;

// The last cell of an exclusive end (INT_MIN stays).
int last_of(int end) { return end == INT_MIN ? INT_MIN : end - 1; }

// Adds exactly two points, which keeps the list divisible into two-point strips.
void segment(std::vector<D3DXVECTOR3>& out, float x0, float z0, float x1, float z1) {
  out.emplace_back(x0, kLineHeight, z0);
  out.emplace_back(x1, kLineHeight, z1);
}

}  // namespace

void append_unset(std::vector<D3DXVECTOR3>& out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out.emplace_back(kNaN, kNaN, kNaN);
}

std::vector<D3DXVECTOR3> grid_line_segments(const cell_grid_t& grid) {
  std::vector<D3DXVECTOR3> out;
  const auto count = static_cast<int64_t>(grid.cell_count());
  // Starts at column 1 of row 1, so both neighbours read below, `n - 1` and `n - width`, have
  // valid numbers. With width 100 the first cell is 101, at (1, 1), and its neighbours are 100 and
  // 1.
  for (int64_t n = static_cast<int64_t>(grid.width) + 1; n < count; ++n) {
    const auto cell = static_cast<grid_no>(n);
    if (!is_passable(grid.at(cell))) continue;
    const grid_point_t p{static_cast<int>(n % grid.width), static_cast<int>(n / grid.width)};
    const D3DXVECTOR3 c = world_of_point(p);
    const float h = kBorderHalf;
    segment(out, c.x + h, c.z + h, c.x + h, c.z - h);  // east
    segment(out, c.x - h, c.z - h, c.x + h, c.z - h);  // south
    // An open cell to the west has drawn this border as its own east side, so it is added only
    // beside a closed one. The north side follows the same rule.
    if (!is_passable(grid.at(static_cast<grid_no>(n - 1)))) segment(out, c.x - h, c.z + h, c.x - h, c.z - h);
    if (!is_passable(grid.at(static_cast<grid_no>(n - grid.width))))
      segment(out, c.x - h, c.z + h, c.x + h, c.z + h);
  }
  if (out.empty()) append_unset(out, kSegmentPoints);
  return out;
}

// Squares keep the order of the cells, five points each, so strip i belongs to cell i. A repeated
// cell gives a repeated square.
std::vector<D3DXVECTOR3> cell_squares(std::span<const grid_point_t> cells) {
  std::vector<D3DXVECTOR3> out;
  out.reserve(cells.size() * kSquarePoints);
  const float h = kSquareHalf;
  for (grid_point_t p : cells) {
    const D3DXVECTOR3 c = world_of_point(p);
    out.emplace_back(c.x - h, kLineHeight, c.z - h);
    out.emplace_back(c.x + h, kLineHeight, c.z - h);
    out.emplace_back(c.x + h, kLineHeight, c.z + h);
    out.emplace_back(c.x - h, kLineHeight, c.z + h);
    out.emplace_back(c.x - h, kLineHeight, c.z - h);
  }
  if (out.empty()) append_unset(out, kSquarePoints);
  return out;
}

// Unlike the squares, a quad does not repeat its first corner.
std::vector<D3DXVECTOR3> cell_quads(std::span<const grid_point_t> cells) {
  std::vector<D3DXVECTOR3> out;
  out.reserve(cells.size() * kQuadPoints);
  const float h = kSquareHalf;
  for (grid_point_t p : cells) {
    const D3DXVECTOR3 c = world_of_point(p);
    out.emplace_back(c.x - h, kBoxHeight, c.z - h);
    out.emplace_back(c.x + h, kBoxHeight, c.z - h);
    out.emplace_back(c.x + h, kBoxHeight, c.z + h);
    out.emplace_back(c.x - h, kBoxHeight, c.z + h);
  }
  if (out.empty()) append_unset(out, kQuadPoints);
  return out;
}

std::vector<grid_point_t> sight_cells(const cell_grid_t& grid, grid_point_t start, int32_t dir) {
  std::vector<grid_point_t> out;
  // The unsigned cast makes negative directions huge, so one comparison rejects both ends: -1
  // becomes 4294967295.
  if (static_cast<uint32_t>(dir) > 7u) return out;
  if (start.x == INT_MIN || start.y == INT_MIN) return out;
  const grid_point_t step = dir_offset(dir);
  // Wide steps: a start at the edge of the integers leaves the floor, never wraps.
  int64_t x = start.x, y = start.y;
  // Steps before testing, so the start itself may be closed or just outside the floor: from x = -1
  // with a step of +1, the first cell tested has x = 0. The loop needs a nonzero step to end.
  for (;;) {
    x += step.x;
    y += step.y;
    if (x < 0 || y < 0 || x >= grid.width || y >= grid.height) break;
    const grid_point_t p{static_cast<int>(x), static_cast<int>(y)};
    if (!is_passable(grid.at(p.x, p.y))) break;
    out.push_back(p);
  }
  return out;
}

std::vector<grid_point_t> facing_starts(const grid_rect_t& area, int32_t dir) {
  std::vector<grid_point_t> out;
  const int right = last_of(area.x1), bottom = last_of(area.y1);
  // An area wider than any floor is a caller's fault: no marks, and a log line.
  const auto span_ok = [](int first, int end) {
    // The subtraction is done in 64 bits, as the distance between two ints can overflow an int. A
    // side of 65536 still passes.
    if (static_cast<int64_t>(end) - first <= kLongestSide) return true;
    LogPrintf("stratum: facing marks over an area of %lld cells a side refused",
              static_cast<long long>(static_cast<int64_t>(end) - first));
    return false;
  };
  // An empty or reversed range adds nothing here, whereas the corner directions below add their
  // one cell without looking at the size.
  const auto columns = [&](int y) {
    if (span_ok(area.x0, area.x1))
      for (int64_t x = area.x0; x < area.x1; ++x) out.push_back({static_cast<int>(x), y});
  };
  const auto rows = [&](int x) {
    if (span_ok(area.y0, area.y1))
      for (int64_t y = area.y0; y < area.y1; ++y) out.push_back({x, static_cast<int>(y)});
  };
  // For x0 = 2, y0 = 7, x1 = 5, y1 = 9, `right` is 4 and `bottom` is 8. Direction 0 gives (2, 7),
  // (3, 7), (4, 7), direction 2 gives (4, 7), (4, 8), and direction 3 only (4, 8).
  switch (dir) {
    case 0:
      columns(area.y0);
      break;
    case 1:
      out.push_back({right, area.y0});
      break;
    case 2:
      rows(right);
      break;
    case 3:
      out.push_back({right, bottom});
      break;
    case 4:
      columns(bottom);
      break;
    case 5:
      out.push_back({area.x0, bottom});
      break;
    case 6:
      rows(area.x0);
      break;
    case 7:
      out.push_back({area.x0, area.y0});
      break;
    default:
      break;
  }
  return out;
}

// In a one-cell area all four starts are the same cell and differ only in direction.
std::vector<diagonal_start_t> diagonal_starts(const grid_rect_t& area) {
  const int right = last_of(area.x1), bottom = last_of(area.y1);
  return {{{right, area.y0}, 1}, {{right, bottom}, 3}, {{area.x0, bottom}, 5}, {{area.x0, area.y0}, 7}};
}

}  // namespace plovik::stratum::overlay
