// Grid-area geometry of the battle.
#include "battle/geometry/area_geometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "plib/uniform_word.h"
#include "plib/xorshift.h"

namespace plovik::battle {

namespace {

// The four corner cells of an area: top-left, top-right, bottom-left, bottom-right.
struct corners_t {
  grid_point_t at[4];
};

corners_t corners_of(const grid_area_t& a) {
  // Upper bounds are exclusive, so the last cell lies one before them: x from 2 to 5 has corner
  // columns 2 and 4.
  const int32_t right = a.x1 - 1, bottom = a.y1 - 1;
  return {{{a.x0, a.y0}, {right, a.y0}, {a.x0, bottom}, {right, bottom}}};
}

// The least of `measure` over every pair of corner cells, in 64 bits so far
// coordinates cannot overflow, clamped back into int32.
template <class Measure>
int32_t least_corner_distance(const grid_area_t& a, const grid_area_t& b, Measure measure) {
  const corners_t ca = corners_of(a), cb = corners_of(b);
  int64_t best = INT64_MAX;
  for (const grid_point_t& p : ca.at)
    for (const grid_point_t& q : cb.at) {
      const int64_t dx = std::llabs(static_cast<int64_t>(p.x) - q.x);
      const int64_t dy = std::llabs(static_cast<int64_t>(p.y) - q.y);
      best = std::min(best, measure(dx, dy));
    }
  return static_cast<int32_t>(std::min<int64_t>(best, INT32_MAX));
}

float centre_of(int32_t first, int32_t end) {
  // An unset bound is caught before the arithmetic, which would otherwise turn it into a huge but
  // ordinary number.
  if (first == INT_MIN || end == INT_MIN) return NAN;
  // The span from 2 to 5 covers cells 2, 3 and 4 and gives 3; from 2 to 4 it gives 2.5. Doubles
  // keep the sum exact for int32 bounds.
  return static_cast<float>((static_cast<double>(first) + (static_cast<double>(end) - 1.0)) / 2.0);
}

}  // namespace

bool areas_adjacent(const grid_area_t& a, const grid_area_t& b) {
  // Growing one area by a cell on each side turns touching into overlapping: x from 0 to 2 reaches
  // 3, which accepts a neighbour starting at 2 and rejects one starting at 3. The 64-bit sums
  // cannot overflow at extreme bounds.
  const int64_t x0 = static_cast<int64_t>(a.x0) - 1, x1 = static_cast<int64_t>(a.x1) + 1;
  const int64_t y0 = static_cast<int64_t>(a.y0) - 1, y1 = static_cast<int64_t>(a.y1) + 1;
  return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1;
}

std::vector<grid_point_t> area_cells(const grid_area_t& area) {
  std::vector<grid_point_t> cells;
  // Empty and inverted areas must leave before the reserve, where a negative side would become a
  // huge size_t.
  if (area.x1 <= area.x0 || area.y1 <= area.y0) return cells;
  cells.reserve(static_cast<size_t>(area.x1 - area.x0) * static_cast<size_t>(area.y1 - area.y0));
  for (int32_t y = area.y0; y < area.y1; ++y)
    for (int32_t x = area.x0; x < area.x1; ++x) cells.push_back({x, y});
  return cells;
}

int32_t grid_distance(const grid_area_t& a, const grid_area_t& b) {
  // For a 3 by 3 area at (0, 0) and the single cell (5, 1), the nearest corners differ by 3 and 1,
  // giving 3 here and 4 in manhattan_distance.
  return least_corner_distance(a, b, [](int64_t dx, int64_t dy) { return std::max(dx, dy); });
}

int32_t manhattan_distance(const grid_area_t& a, const grid_area_t& b) {
  return least_corner_distance(a, b, [](int64_t dx, int64_t dy) { return dx + dy; });
}

area_centre_t area_centre(const grid_area_t& area) {
  return {centre_of(area.x0, area.x1), centre_of(area.y0, area.y1)};
}

int32_t wrap_into(int32_t v, int32_t lo, int32_t hi) {
  const int64_t span = static_cast<int64_t>(hi) - lo;
  if (span <= 0) return lo;
  int64_t r = (static_cast<int64_t>(v) - lo) % span;
  // The remainder takes the sign of the dividend in C++, so -1 in the range 0 to 5 leaves -1 and
  // is lifted to 4.
  if (r < 0) r += span;
  return static_cast<int32_t>(lo + r);
}

int32_t random_between(int32_t a, int32_t b) {
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  if (ua == ub) return a;
  // The order is unsigned, so a range across zero is not the signed one: -1 and 0 become 0 up to
  // 0xFFFFFFFF, the full span.
  const int32_t lo = static_cast<int32_t>(std::min(ua, ub)), hi = static_cast<int32_t>(std::max(ua, ub));
  return Xorshift::word_between(Xorshift::global(), lo, hi);
}

}  // namespace plovik::battle
