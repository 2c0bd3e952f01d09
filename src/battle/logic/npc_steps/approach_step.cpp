// The step toward a unit: candidates weighed by distance and by the danger of
// standing in other units' reach when the target's place is known, then the
// floor's route and corridor stretch toward it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/npc_steps/step_lists.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace approach_step_local {

struct approach_t {
  int32_t danger = 0;
  int32_t manhattan = 0;
  int32_t primary = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t dir = -1;
};
using approach_list_t = npc_steps::small_list_t<approach_t>;

// Enemies weigh the distance before the danger, valets the danger first.
bool enemy_approach_before(const approach_t& a, const approach_t& b) {
  if (a.primary != b.primary) return a.primary < b.primary;
  if (a.manhattan != b.manhattan) return a.manhattan < b.manhattan;
  return a.danger < b.danger;
}
bool valet_approach_before(const approach_t& a, const approach_t& b) {
  if (a.primary != b.primary) return a.primary < b.primary;
  if (a.danger != b.danger) return a.danger < b.danger;
  return a.manhattan < b.manhattan;
}

area_t stepped_by(const area_t& area, int32_t d) {
  const stratum::grid_point_t step = stratum::dir_offset(d);
  return offset_area(area, step.x, step.y);
}

approach_t candidate_at(const area_t& s, int32_t d, int32_t distance) {
  return {0, distance, distance, s.x0, s.y0, d};
}

// Puts the mover's area back however the danger count ends.
struct area_restore_t {
  unit::unit_t& unit;
  const area_t saved;
  ~area_restore_t() { unit.cells = saved; }
};

// Each candidate's danger grows by one for every other unit whose normal
// attack, over all its facings, would reach the mover standing there.
void count_dangers(unit::unit_t& mover, std::span<approach_t> candidates) {
  const area_restore_t restore{mover, mover.cells};
  const int32_t width = mover.cells.x1 - mover.cells.x0;
  const int32_t height = mover.cells.y1 - mover.cells.y0;
  for (const auto& [id, other] : mover.owner->units) {
    if (!other || other.get() == &mover || other->race_flag()) continue;
    const data::skill_record_t row = other->attack_record().skill;
    if (!row || !relation_holds(mover, *other, row_relation(row))) continue;
    const bool line = row_line(row);
    point_list_t reach = attack_reach_union(*other);
    sort_points(reach);
    for (approach_t& c : candidates) {
      mover.cells = {c.x, c.y, c.x + width, c.y + height};
      if (in_reach(*other, mover.cells, line, reach)) ++c.danger;
    }
    mover.cells = restore.saved;
  }
}

// Whether a unit standing on the cell could be struck by the mover's normal
// attack facing d.
bool strikable_at(unit::unit_t& mover, data::skill_record_t row, cell_t cell, int32_t d) {
  for (const auto& [id, other] : mover.owner->units)
    if (other && other.get() != &mover && area_contains(other->area(), cell) &&
        can_hit_attack(mover, *other, row_relation(row), row_line(row), d))
      return true;
  return false;
}

// The candidates of a mover that knows where its target stands.
approach_list_t known_candidates(unit::unit_t& unit, int32_t m, bool no_stay, bool blocker, bool in_room,
                                 const area_t& target, bool* blocked) {
  const int32_t rule = m == 2 ? occupancy::kNobody : occupancy::kPartyOrder;
  const area_t& own = unit.area();
  approach_list_t list;
  if (!no_stay) {
    const int32_t primary = in_room ? grid_distance(target, own) : manhattan_distance(target, own);
    list.push({0, manhattan_distance(target, own), primary, own.x0, own.y0, -1});
  }
  if (in_room) {
    for (int32_t d = 0; d < 8; ++d) {
      const area_t s = stepped_by(own, d);
      if (can_stand(unit, rule, s)) list.push(candidate_at(s, d, grid_distance(target, s)));
    }
    return list;
  }
  const data::skill_record_t row = unit.attack_record().skill;
  if (!(no_stay && blocker && row)) {
    for (int32_t d = 0; d < 8; d += 2) {
      const area_t s = stepped_by(own, d);
      if (can_stand(unit, rule, s)) list.push(candidate_at(s, d, manhattan_distance(target, s)));
    }
    return list;
  }
  // The corridor catch-up: a unit it could strike standing in its way.
  const stratum::stratum_t* floor = floor_of(*unit.owner);
  bool marked = false;
  for (int32_t d = 0; d < 8; d += 2) {
    const area_t s = stepped_by(own, d);
    if (can_stand_at(unit, rule, {s.x0, s.y0}))
      list.push(candidate_at(s, d, manhattan_distance(target, s)));
    else if (floor && area_walkable(*floor, s) && strikable_at(unit, row, {s.x0, s.y0}, d))
      marked = true;
  }
  if (marked) {
    const int32_t current = manhattan_distance(target, own);
    approach_list_t kept;
    for (const approach_t& c : list.view())
      if (c.primary < current) kept.push(c);
    list = kept;
    if (blocked) *blocked = true;
  }
  return list;
}

// The known-target trial; its try_steps result.
int32_t approach_known(act::order_list_t& orders, unit::unit_t& unit, ai_t& log, int32_t m, bool no_stay,
                       bool blocker, bool in_room, const area_t& target, bool* blocked) {
  approach_list_t list = known_candidates(unit, m, no_stay, blocker, in_room, target, blocked);
  if (list.count >= 2) {
    count_dangers(unit, list.view());
    const size_t first_step = list.items[0].dir == -1 ? 1 : 0;
    Xorshift::shuffle(list.view().subspan(first_step), log.stream0);
    if (ally_flags(unit) == 0)
      npc_steps::stable_order(list.view(), enemy_approach_before);
    else
      npc_steps::stable_order(list.view(), valet_approach_before);
  }
  return npc_steps::try_directions<approach_t>(orders, unit, log, m, list.view());
}

// Toward the first corridor cell of the floor's route, then along the
// corridor stretch; 0 when neither moved the mover nor held it.
int32_t approach_by_routes(act::order_list_t& orders, unit::unit_t& unit, int32_t m, bool no_stay,
                           int32_t room, int32_t target_cell) {
  const stratum::stratum_t* floor = floor_of(*unit.owner);
  // A target off the floor has no way to it.
  if (!floor || target_cell < 0) return 0;
  // The battle keeps the blocker cells as plain numbers; the floor takes cell numbers.
  static thread_local std::vector<stratum::grid_no> blockers;
  blockers.clear();
  for (const int32_t cell : unit.owner->get_flagged_cells())
    blockers.push_back(static_cast<stratum::grid_no>(cell));
  const cell_t own = npc_steps::position_of(unit);
  const stratum::grid_no own_cell = stratum::cell_index(own);
  const auto target = static_cast<stratum::grid_no>(target_cell);
  if (room != -1 && floor->room_of(target) != room) {
    for (const stratum::grid_no cell : floor->route(own_cell, target, blockers)) {
      if (cell == own_cell) continue;
      const stratum::grid_point_t p = stratum::cell_point(cell);
      if (!floor->is_free(p.x, p.y)) continue;
      if (p != own)
        if (const int32_t r = move_toward_area(orders, unit, m, no_stay, 0, square_at(p, 1)); r != 0)
          return r;
      break;
    }
  }
  const stratum::passage_span_t stretch = floor->corridor_stretch(own_cell, target, blockers);
  if (stretch.found && stretch.cells.size() >= 2) {
    const stratum::grid_no next = stretch.reversed ? stretch.cells.back() : stretch.cells.front();
    return move_toward_area(orders, unit, m, no_stay, 0, square_at(stratum::cell_point(next), 1));
  }
  return 0;
}

}  // namespace approach_step_local
using namespace approach_step_local;

int32_t approach_step(act::order_list_t& orders, unit::unit_t& unit, int32_t m, bool no_stay, bool blocker,
                      bool known, int32_t room, const area_t& target, bool* blocked) {
  if (blocked) *blocked = false;
  ai_t* log = npc_log(unit);
  if (!log || !unit.owner) return 0;
  if (known) {
    const int32_t r = approach_known(orders, unit, *log, m, no_stay, blocker, room != -1, target, blocked);
    if (r != 0) return r;
  }
  const int32_t target_cell = stratum::cell_index({target.x0, target.y0});
  if (const int32_t r = approach_by_routes(orders, unit, m, no_stay, room, target_cell); r != 0) return r;
  if (blocker) return 0;
  return move_toward_area(orders, unit, m, no_stay, 0, target);
}

}  // namespace plovik::battle::logic
