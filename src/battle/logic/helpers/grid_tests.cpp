// Point and area tests of the decisions and the turn.
#include "battle/logic/helpers/grid_tests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "battle/logic/placement/placement.h"
#include "battle/logic/support/angles.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

std::vector<grid_point_t>::const_iterator first_open_cell(const stratum::stratum_t& floor,
                                                          const std::vector<grid_point_t>& points) {
  return std::find_if(points.begin(), points.end(),
                      [&](grid_point_t p) { return floor.cell(stratum::cell_index(p)).open == 0; });
}

}  // namespace plovik::battle

namespace plovik::battle::logic {

namespace {

// The squared distance in floats, NaN when a coordinate is unset.
float squared_distance(horizontal_t<float> a, horizontal_t<float> b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The callers pass differences of 32-bit coordinates held in 64 bits, so the negation cannot
// overflow.
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

horizontal_t<float> centre_point(const unit::unit_t& unit) {
  const area_centre_t c = area_centre(unit.area());
  return {c.x, c.y};
}

}  // namespace

point_list_t::const_iterator nearest_point(const point_list_t& points, grid_point_t to) {
  const horizontal_t<float> target = stratum::to_float_point(to);
  auto best = points.end();
  float best_distance = std::numeric_limits<float>::quiet_NaN();
  for (auto it = points.begin(); it != points.end(); ++it) {
    const float d = squared_distance(stratum::to_float_point(*it), target);
    // A NaN taken as the best would stay there, as no later `d < NaN` holds.
    if (std::isnan(d)) continue;
    // The end test lets the first number in, since best_distance starts as NaN. With `to` at (0,
    // 0), points (3, 4), (0, 5) and (1, 1) give 25, 25 and 2: the tie keeps the first, then the
    // third wins.
    if (best == points.end() || d < best_distance) {
      best = it;
      best_distance = d;
    }
  }
  return best;
}

void order_by_distance(unit_list_t& units, grid_point_t to, size_t count) {
  const horizontal_t<float> target = stratum::to_float_point(to);
  const size_t n = std::min(count, units.size());
  std::partial_sort(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(n), units.end(),
                    [&](const unit_ptr& a, const unit_ptr& b) {
                      // A plain < on NaN would break the ordering partial_sort requires, hence
                      // distance_less. Both pointers are dereferenced, so the list must hold no
                      // null unit.
                      return distance_less(squared_distance(centre_point(*a), target),
                                           squared_distance(centre_point(*b), target));
                    });
}

int32_t corner_distance(grid_point_t point, const grid_area_t& area) {
  // x1 and y1 are exclusive, so the last cells are one less. For an area from 0 to 5 both ways the
  // corners lie at 0 and 4: point (6, 4) gives 2, while (2, 2) inside the area gives 4, not 0.
  const int64_t xs[2] = {area.x0, int64_t{area.x1} - 1};
  const int64_t ys[2] = {area.y0, int64_t{area.y1} - 1};
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const int64_t x : xs)
    for (const int64_t y : ys) best = std::min(best, abs64(point.x - x) + abs64(point.y - y));
  // Two full-range differences can sum past 32 bits, so the result is capped instead of wrapping.
  return static_cast<int32_t>(std::min<int64_t>(best, INT32_MAX));
}

bool near_area(grid_point_t point, const grid_area_t& area) {
  const int64_t x = point.x;
  const int64_t y = point.y;
  // Diagonal neighbours and the area's own cells pass too. With x0 = 2 and x1 = 4, x from 1 to 4
  // is accepted.
  return x >= int64_t{area.x0} - 1 && x < int64_t{area.x1} + 1 && y >= int64_t{area.y0} - 1 &&
         y < int64_t{area.y1} + 1;
}

bool points_adjacent(grid_point_t a, grid_point_t b) {
  return abs64(int64_t{a.x} - b.x) <= 1 && abs64(int64_t{a.y} - b.y) <= 1;
}

bool overlaps_with_margin(const grid_area_t& a, const grid_area_t& b, int32_t margin) {
  // In 64 bits: a margin around an area near the int range's edge stays whole.
  const int64_t m = margin;
  // Ends are exclusive, so areas that only touch do not overlap at margin 0. In x, a = 0 to 2 and
  // b = 3 to 5 fail with margin 1 (3 - 1 < 2 is false) and pass with margin 2.
  return a.x0 < b.x1 + m && b.x0 - m < a.x1 && a.y0 < b.y1 + m && b.y0 - m < a.y1;
}

int32_t direction_between(horizontal_t<float> from, horizontal_t<float> to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  if (std::isnan(dx) || std::isnan(dy)) return -1;
  return direction_of_f(dx, dy);
}

point_list_t points_in_direction(const point_list_t& points, grid_point_t from, int32_t direction) {
  const horizontal_t<float> origin = stratum::to_float_point(from);
  point_list_t kept;
  for (const grid_point_t p : points)
    if (direction_between(origin, stratum::to_float_point(p)) == direction) kept.push_back(p);
  return kept;
}

unit_list_t units_in_direction(const unit_list_t& units, grid_point_t from, int32_t direction) {
  const horizontal_t<float> origin = stratum::to_float_point(from);
  unit_list_t kept;
  for (const unit_ptr& u : units)
    if (u && direction_between(origin, centre_point(*u)) == direction) kept.push_back(u);
  return kept;
}

std::map<int32_t, point_list_t> points_by_direction(const point_list_t& points, grid_point_t from) {
  const horizontal_t<float> origin = stratum::to_float_point(from);
  // A facing gets a group when a point falls in it, so a caller must expect missing keys.
  std::map<int32_t, point_list_t> groups;
  for (const grid_point_t p : points)
    groups[direction_between(origin, stratum::to_float_point(p))].push_back(p);
  return groups;
}

unit_list_t without_player(const unit_list_t& units) {
  unit_list_t kept;
  for (const unit_ptr& u : units)
    if (u && !(u->type & unit::type_word::kPlayer)) kept.push_back(u);
  return kept;
}

unit_ptr best_target(const unit_list_t& units, grid_point_t user_cell, int32_t direction,
                     const std::function<bool(unit::unit_t&)>& test) {
  const horizontal_t<float> origin = stratum::to_float_point(user_cell);
  // Smaller is better: (fails the test, other facing, corner distance).
  const auto rank = [&](unit::unit_t& u) {
    // Tuples compare left to right and false sorts before true, hence the negated terms: a unit
    // that passes the test in another facing at distance 6, (false, true, 6), beats (true, false,
    // 1). An empty `test` fails every unit, leaving the other two terms to decide.
    return std::tuple<bool, bool, int32_t>(!(test && test(u)),
                                           direction_between(origin, centre_point(u)) != direction,
                                           corner_distance(user_cell, u.area()));
  };
  unit_ptr best;
  std::tuple<bool, bool, int32_t> best_rank{};
  for (const unit_ptr& u : units) {
    if (!u) continue;
    const auto r = rank(*u);
    // The check on `best` is needed because the starting rank (false, false, 0) could hardly be
    // beaten; strict less keeps the earlier of equals.
    if (!best || r < best_rank) {
      best = u;
      best_rank = r;
    }
  }
  return best;
}

point_list_t placeable_cells(const point_list_t& cells, const placement_t& placement,
                             system_t::implement_t& battle) {
  point_list_t kept;
  for (const grid_point_t p : cells)
    if (can_place(placement, battle, p)) kept.push_back(p);
  return kept;
}

point_list_t placeable_cells_or_own(const point_list_t& cells, const placement_t& placement,
                                    system_t::implement_t& battle, grid_point_t own_cell) {
  // The own cell bypasses can_place, but it is kept only where `cells` lists it; it is not added.
  point_list_t kept;
  for (const grid_point_t p : cells)
    if (p == own_cell || can_place(placement, battle, p)) kept.push_back(p);
  return kept;
}

point_list_t::const_iterator first_unplaceable(const point_list_t& cells, const placement_t& placement,
                                               system_t::implement_t& battle) {
  // The search stops at the first refusal, and the iterator points into the caller's list, so that
  // list must stay unchanged while it is used.
  return std::find_if(cells.begin(), cells.end(),
                      [&](grid_point_t p) { return !can_place(placement, battle, p); });
}

}  // namespace plovik::battle::logic
