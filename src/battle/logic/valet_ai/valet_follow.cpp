// How a valet keeps its place in the line: into the footsteps of the unit
// ahead, or off a shared cell to the best place beside the player.
#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/step/take_step.h"
#include "battle/logic/valet_ai/valet_context.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {
namespace {

// How far a follower turns aside from a cell that units stand in.
constexpr int32_t kSideTurns = 3;

int64_t squared_distance(cell_t a, cell_t b) {
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

// The cell the unit has just left: the trail cell after the one it stands on,
// or the newest when it no longer stands on that; unset when there is none.
cell_t cell_left_by(unit::unit_t& unit) {
  const auto* log = static_cast<const log_t*>(unit::decision_log_of(unit).get());
  if (!log || !log->moved || log->trail.empty()) return {};
  int32_t left = log->trail.front();
  if (left == cell_of(unit)) {
    if (log->trail.size() < 2) return {};
    left = log->trail[1];
  }
  return stratum::cell_point(static_cast<stratum::grid_no>(left));
}

bool taken_by_units(valet_context_t& context, cell_t point) {
  for (const auto& [id, unit] : context.battle.units)
    if (unit && unit.get() != &context.valet && area_contains(unit->area(), point)) return true;
  return false;
}

}  // namespace

int32_t follow_footstep(valet_context_t& context, unit::unit_t& ahead, bool squeeze) {
  const area_t& area = context.valet.area();
  const cell_t own{area.x0, area.y0};
  if (squeeze && !area_contains(ahead.area(), own) && areas_adjacent(ahead.area(), area)) return 0;
  const cell_t point = cell_left_by(ahead);
  if (point.x == INT_MIN || point.y == INT_MIN) return 0;
  if (!area_contains({area.x0 - 1, area.y0 - 1, area.x1 + 1, area.y1 + 1}, point)) return 0;
  // A cell under the valet itself gives no direction: the squeeze ends there.
  const int32_t dx = point.x < area.x0 ? -1 : (point.x >= area.x1 ? 1 : 0);
  const int32_t dy = point.y < area.y0 ? -1 : (point.y >= area.y1 ? 1 : 0);
  if (dx == 0 && dy == 0) return 0;
  const int32_t dir = stratum::angle_dir(stratum::dir_angle({dx, dy}));
  if (valet_step(context, dir)) return -1;
  if (!taken_by_units(context, point)) return 0;
  // Around a line of units: one, two, three eighths aside, the side nearer
  // the unit ahead first.
  const cell_t ahead_at{ahead.area().x0, ahead.area().y0};
  const auto after = [&](int32_t d) {
    const stratum::grid_point_t step = stratum::dir_offset(d);
    return cell_t{own.x + step.x, own.y + step.y};
  };
  for (int32_t k = 1; k <= kSideTurns; ++k) {
    int32_t first = stratum::turn_dir(dir, k), second = stratum::turn_dir(dir, -k);
    if (squared_distance(after(second), ahead_at) < squared_distance(after(first), ahead_at))
      std::swap(first, second);
    if (valet_step(context, first) || valet_step(context, second)) return -1;
  }
  return 0;
}

bool place_near_player(valet_context_t& context) {
  unit::valet_unit_t& valet = context.valet;
  const int32_t test = valet_step_test(context.mode);
  std::array<std::vector<int32_t>, 4> groups;
  for (int32_t d = 0; d < 8; ++d) {
    if (!can_step(valet, d, test)) continue;
    const stratum::grid_point_t step = stratum::dir_offset(d);
    const area_t moved = offset_area(valet.area(), step.x, step.y);
    size_t score = 0;
    if (chebyshev(moved, context.player.area()) <= 1) ++score;
    if (context.target && areas_adjacent(moved, context.target->area())) ++score;
    if (context.successor && areas_adjacent(moved, context.successor->area())) ++score;
    groups[score].push_back(d);
  }
  const bool reverse = context.player.dir >= 0 && context.player.dir % 2 == 0;
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    if (group->empty()) continue;
    Xorshift::shuffle(*group, context.log.stream0);
    std::stable_partition(group->begin(), group->end(), [](int32_t d) { return d % 2 == 1; });
    if (reverse) std::reverse(group->begin(), group->end());
    for (const int32_t d : *group)
      if (take_step(context.orders, valet, context.mode, d, false)) return true;
  }
  return false;
}

}  // namespace plovik::battle::logic
