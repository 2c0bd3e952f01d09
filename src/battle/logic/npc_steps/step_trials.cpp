// Step options, their trial one after another, and the corridor and trail steps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/npc_steps/step_lists.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/step/take_step.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace step_trials_local {

using npc_steps::option_list_t;

// The eight steps from the mover's position in random order (stream 0).
option_list_t shuffled_options(unit::unit_t& unit, ai_t& log) {
  // Steps off the floor stay in the list with cell -1, so the shuffle works on eight entries
  // wherever the unit stands.
  option_list_t list;
  const cell_t from = npc_steps::position_of(unit);
  for (int32_t d = 0; d < 8; ++d) list.push(make_step_option(from, d));
  Xorshift::shuffle(list.view(), log.stream0);
  return list;
}

// Where a cell stands on the trail (newest first); past the end when absent.
size_t trail_position(const cell_queue_t& trail, int32_t cell) {
  for (size_t i = 0; i < trail.size(); ++i)
    if (trail[i] == cell) return i;
  // One more than the last index, so an absent cell ranks behind the oldest entry: on a trail of 5
  // the newest cell gives 0, the oldest 4 and an unvisited one 5.
  return trail.size();
}

}  // namespace step_trials_local
using namespace step_trials_local;

namespace npc_steps {

cell_t position_of(const unit::unit_t& unit) { return {unit.area().x0, unit.area().y0}; }

int32_t room_of_unit(unit::unit_t& unit) {
  // The owner is tested first because floor_of is handed the dereferenced owner.
  const stratum::stratum_t* floor = unit.owner ? floor_of(*unit.owner) : nullptr;
  return floor ? floor->room_of(stratum::cell_index(position_of(unit))) : -1;
}

int32_t try_options(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                    std::span<const step_option_t> options, int32_t test_mode) {
  // List order is priority: the first option that passes can_step is taken and ends the trial, so
  // one call orders at most one step.
  for (const step_option_t& option : options) {
    // A stay option is a decision, not a failure: it ends the trial at once, and the options
    // behind it are not tried.
    if (option.dir == -1) return -1;
    // A point off the floor is never stepped on, nor looked up.
    if (option.cell < 0) continue;
    if (can_step(unit, option.dir, test_mode)) {
      take_step(orders, unit, m, option.dir, false);
      return 1;
    }
  }
  return 0;
}

}  // namespace npc_steps

step_option_t make_step_option(cell_t point, int32_t dir) {
  step_option_t option;
  option.dir = dir;
  const stratum::grid_point_t step = stratum::dir_offset(dir);  // (0, 0) for the stay
  // The point is moved as a 1x1 area, so its top-left corner is the new point: (4, 7) with offset
  // (1, 0) gives (5, 7).
  const area_t moved = offset_area({point.x, point.y, point.x, point.y}, step.x, step.y);
  option.x = moved.x0;
  option.y = moved.y0;
  option.cell = stratum::cell_index({option.x, option.y});
  return option;
}

std::vector<step_option_t> shuffled_steps(unit::unit_t& unit) {
  ai_t* log = npc_log(unit);
  if (!log) return {};
  const option_list_t list = shuffled_options(unit, *log);
  const auto view = list.view();
  // The entries are copied out because the fixed list is local and ends with this call.
  return {view.begin(), view.end()};
}

int32_t try_steps(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                  const std::vector<step_option_t>& options, int32_t test_mode) {
  return npc_steps::try_options(orders, unit, m, options, test_mode);
}

bool try_steps_any(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                   const std::vector<step_option_t>& options) {
  // Both -1 and 1 count as true, so a chosen stay stops a caller's fallbacks just as a step does.
  return try_steps(orders, unit, m, options, step_test_mode(m)) != 0;
}

bool corridor_step(act::order_list_t& orders, unit::unit_t& unit, int32_t m) {
  ai_t* log = npc_log(unit);
  if (!log) return false;
  // Shuffling must come before the stable sort: cells of equal rank, such as those off the trail,
  // then keep their random order. With an empty trail every cell ties and the order is purely
  // random.
  option_list_t list = shuffled_options(unit, *log);
  // Cells off the trail first, then the trail's cells from the oldest entry on.
  const cell_queue_t& trail = log->trail;
  npc_steps::stable_order(list.view(), [&](const step_option_t& a, const step_option_t& b) {
    return trail_position(trail, a.cell) > trail_position(trail, b.cell);
  });
  // This list holds directions 0 to 7 and no stay option, so the trial can only give 0 or 1 here.
  return npc_steps::try_options(orders, unit, m, list.view(), step_test_mode(m)) != 0;
}

int32_t trail_step(act::order_list_t& orders, unit::unit_t& unit, int32_t m) {
  ai_t* log = npc_log(unit);
  if (!log || log->trail.empty()) return 0;
  // The goal is dropped before the attempt, so it is gone even when the result is -1 because no
  // step was possible.
  log->goal = -1;
  return corridor_step(orders, unit, m) ? 1 : -1;
}

}  // namespace plovik::battle::logic
