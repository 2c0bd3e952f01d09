// Steps toward an area or a cell, out of a room, and away by the exit the
// threat is farther from.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/npc_steps/step_lists.h"
#include "battle/logic/placement/placement.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace aim_steps_local {

// The zone_rule value that ranks steps touching object cells last; leave_room asks for it,
// escape_by_exit passes 0.
constexpr int32_t kZoneRule = 1;

// One possible move with its sort keys; dir -1 stands for staying put.
struct aim_candidate_t {
  float euclid = 0.0f;
  int32_t manhattan = 0;
  int32_t primary = 0;
  int32_t zone = 0;
  int32_t dir = -1;
};

// Compares key by key, so a later key matters only when the earlier ones tie: zone 0 with primary
// 5 comes before zone 1 with primary 2.
bool aim_candidate_before(const aim_candidate_t& a, const aim_candidate_t& b) {
  if (a.zone != b.zone) return a.zone < b.zone;
  if (a.primary != b.primary) return a.primary < b.primary;
  if (a.manhattan != b.manhattan) return a.manhattan < b.manhattan;
  return distance_less(a.euclid, b.euclid);
}

float straight_distance(stratum::float_point_t a, float x, float y) {
  const float dx = a.x - x;
  const float dy = a.y - y;
  return std::sqrt(dx * dx + dy * dy);
}

// The room's exit cells; none without a floor.
const std::vector<stratum::grid_no>& exits_of(unit::unit_t& unit, int32_t room) {
  // The function returns a reference, so the empty list has to outlive the call.
  static const std::vector<stratum::grid_no> none;
  const stratum::stratum_t* floor = unit.owner ? floor_of(*unit.owner) : nullptr;
  return floor ? floor->room_doors(room) : none;
}

bool is_exit(const std::vector<stratum::grid_no>& exits, int32_t cell) {
  for (const stratum::grid_no exit : exits)
    if (exit == cell) return true;
  return false;
}

// Where a cell stands in the exit memory (newest first); past the end when absent.
size_t memory_position(const cell_queue_t& memory, int32_t cell) {
  for (size_t i = 0; i < memory.size(); ++i)
    if (memory[i] == cell) return i;
  return memory.size();
}

// The exit to leave by: among the room's exits in random order, the first
// one recorded longest ago (one not recorded at all before every recorded one).
int32_t choose_exit(const std::vector<stratum::grid_no>& exits, ai_t& log) {
  // Needs at least one exit, which leave_room checks first; with nothing recorded, a single random
  // draw decides.
  if (log.exits.empty())
    return exits[Xorshift::uniform_below(log.stream0, static_cast<uint32_t>(exits.size()))];
  // A copy, so that shuffling leaves the floor's own list in its order.
  std::vector<stratum::grid_no> order(exits);
  Xorshift::shuffle(order, log.stream0);
  int32_t chosen = order.front();
  size_t best = memory_position(log.exits, chosen);
  for (const stratum::grid_no exit : order) {
    const size_t position = memory_position(log.exits, exit);
    // Strictly greater, so among several unrecorded exits, which all share the past-the-end
    // position, the first in the shuffled order stays. With memory 7, 4 and exits 4, 7, 9 the
    // positions are 1, 0 and 2, and 9 is chosen.
    if (position > best) {
      best = position;
      chosen = exit;
    }
  }
  return chosen;
}

// Left squared because escape_by_exit only compares the results with each other.
float squared_gap(stratum::float_point_t a, stratum::float_point_t b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace aim_steps_local
using namespace aim_steps_local;

// Ranks staying and the neighbouring steps by how close they bring the unit to the target, then
// hands the list to try_directions and returns its result. Returns 0 when the unit has no log.
int32_t move_toward_area(act::order_list_t& orders, unit::unit_t& unit, int32_t m, bool no_stay,
                         int32_t zone_rule, const area_t& target) {
  ai_t* log = npc_log(unit);
  if (!log) return 0;
  const bool in_room = npc_steps::room_of_unit(unit) != -1;
  const stratum::float_point_t a = stratum::center_of(target);
  const stratum::float_point_t u = stratum::center_of(unit.area());
  // Outside a room this equals the manhattan key, so there the straight distance breaks ties
  // directly.
  const auto primary = [&](const area_t& s) {
    return in_room ? grid_distance(target, s) : manhattan_distance(target, s);
  };

  npc_steps::small_list_t<aim_candidate_t> list;
  // Staying has zone 0 whatever the unit stands on, so with the zone rule on it ranks ahead of a
  // step onto object cells, even one that leads closer.
  if (!no_stay)
    list.push({straight_distance(a, u.x, u.y), manhattan_distance(target, unit.area()), primary(unit.area()),
               0, -1});
  const size_t first_step = list.count;
  const bool zones =
      zone_rule == kZoneRule && in_room && unit.owner && !unit.owner->get_object_cells().empty();
  // All eight directions in a room, only 0, 2, 4 and 6 outside one.
  for (int32_t d = 0; d < 8; d += in_room ? 1 : 2) {
    const stratum::grid_point_t step = stratum::dir_offset(d);
    const area_t s = offset_area(unit.area(), step.x, step.y);
    const int32_t zone = zones && unit.owner->touches_object_cells(s) ? 1 : 0;
    list.push({straight_distance(a, u.x + static_cast<float>(step.x), u.y + static_cast<float>(step.y)),
               manhattan_distance(target, s), primary(s), zone, d});
  }
  // Runs before the ordering, so chance decides only between steps with equal keys. The staying
  // entry is left out and keeps its place at the front of the list.
  Xorshift::shuffle(list.view().subspan(first_step), log->stream0);
  npc_steps::stable_order(list.view(), aim_candidate_before);
  return npc_steps::try_directions<aim_candidate_t>(orders, unit, *log, m, list.view());
}

// True for any nonzero result of move_toward_area, so callers cannot tell the nonzero outcomes
// apart.
bool step_toward_cell(act::order_list_t& orders, unit::unit_t& unit, int32_t m, bool no_stay,
                      int32_t zone_rule, cell_t point) {
  return move_toward_area(orders, unit, m, no_stay, zone_rule, square_at(point, 1)) != 0;
}

// Heads for one exit over repeated calls: the goal in the log is kept as long as it is an exit of
// this room, and a new one is chosen otherwise.
bool leave_room(act::order_list_t& orders, unit::unit_t& unit, int32_t m, int32_t room) {
  const std::vector<stratum::grid_no>& exits = exits_of(unit, room);
  ai_t* log = npc_log(unit);
  if (exits.empty() || !log) return false;
  if (!is_exit(exits, log->goal)) log->goal = -1;
  if (log->goal == -1) log->goal = choose_exit(exits, *log);
  const int32_t goal = log->goal;
  const bool moved = step_toward_cell(orders, unit, m, false, kZoneRule,
                                      stratum::cell_point(static_cast<stratum::grid_no>(goal)));
  // Written back from the local copy, so the goal holds whatever the step did to the log.
  log->goal = goal;
  return moved;
}

// Picks the exit nearest to the unit among those it is strictly nearer to than the threat. Squared
// gaps of 4 for the unit and 9 for the threat qualify; 9 against 4, or a tie, does not. With no
// such exit it returns false and leaves the goal alone.
bool escape_by_exit(act::order_list_t& orders, unit::unit_t& unit, int32_t m, int32_t room,
                    unit::unit_t& threat) {
  const std::vector<stratum::grid_no>& exits = exits_of(unit, room);
  if (exits.empty()) return false;
  const stratum::float_point_t u = stratum::center_of(unit.area());
  const stratum::float_point_t h = stratum::center_of(threat.area());
  float best = FLT_MAX;
  int32_t chosen = -1;
  for (const stratum::grid_no exit : exits) {
    // An unset point gives NaN, which is below nothing.
    const stratum::float_point_t p = stratum::to_float_point(stratum::cell_point(exit));
    const float own = squared_gap(p, u);
    if (own < best && own < squared_gap(p, h)) {
      best = own;
      chosen = exit;
    }
  }
  ai_t* log = npc_log(unit);
  if (chosen == -1 || !log) return false;
  const bool moved =
      step_toward_cell(orders, unit, m, false, 0, stratum::cell_point(static_cast<stratum::grid_no>(chosen)));
  // Stored after the step and even when the step failed, so a later leave_room in the same room
  // carries on to this exit.
  log->goal = chosen;
  return moved;
}

}  // namespace plovik::battle::logic
