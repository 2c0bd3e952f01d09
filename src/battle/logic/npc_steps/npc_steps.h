// How enemies and valets move: an intention (towards an area, approaching a
// unit, away from threats, along a corridor, out of a room) made into an
// ordered list of candidate steps tried one after another. Every random
// choice draws from the mover's stream 0.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {

// One candidate step: a direction (-1 stays) and the cell it leads to, -1
// when that point lies off the floor.
struct step_option_t {
  int32_t dir = -1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t cell = -1;
};

// The option of direction `dir` (-1 stays, 0 to 7 steps, others stay put)
// from the point.
step_option_t make_step_option(cell_t point, int32_t dir);

// `m` below is the decisions' extra-turn mode (0, 1, 2).

// The stepping test of the mode: 3 (nobody may overlap) in mode 2, else 0.
constexpr int32_t step_test_mode(int32_t m) { return m == 2 ? 3 : 0; }

// The eight steps from the unit's position, in random order.
std::vector<step_option_t> shuffled_steps(unit::unit_t& unit);
// -1 when the trial reached a stay option, 1 when a step was made, 0 when
// none could be made.
int32_t try_steps(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                  const std::vector<step_option_t>& options, int32_t test_mode);
// try_steps with the mode's own stepping test; true for -1 or 1.
bool try_steps_any(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                   const std::vector<step_option_t>& options);
// As try_steps.
int32_t move_toward_area(act::order_list_t& orders, unit::unit_t& unit, int32_t m, bool no_stay,
                         int32_t zone_rule, const area_t& target);
// move_toward_area with the point's 1x1 area; true when it did anything.
bool step_toward_cell(act::order_list_t& orders, unit::unit_t& unit, int32_t m, bool no_stay,
                      int32_t zone_rule, cell_t point);
// 1 a step was made, -1 the unit chose to stay, 0 nothing done. `blocked`,
// when given, is set when a unit the mover could strike blocks its way.
int32_t approach_step(act::order_list_t& orders, unit::unit_t& unit, int32_t m, bool no_stay, bool blocker,
                      bool known, int32_t room, const area_t& target, bool* blocked = nullptr);
// True when a step was made.
bool flee_from_points(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                      const std::vector<stratum::float_point_t>& threats);
bool flee_step(act::order_list_t& orders, unit::unit_t& unit, int32_t m, unit::unit_t& threat);
bool corridor_step(act::order_list_t& orders, unit::unit_t& unit, int32_t m);
// 0 with an empty trail; else 1 when corridor_step stepped, -1 when not.
int32_t trail_step(act::order_list_t& orders, unit::unit_t& unit, int32_t m);
bool leave_room(act::order_list_t& orders, unit::unit_t& unit, int32_t m, int32_t room);
bool escape_by_exit(act::order_list_t& orders, unit::unit_t& unit, int32_t m, int32_t room,
                    unit::unit_t& threat);

}  // namespace plovik::battle::logic
