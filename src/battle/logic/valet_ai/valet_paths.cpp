// The valet's walks: along the trails of the line, to a place to strike
// from, and off in the direction it faces.
#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/valet_ai/valet_context.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {
namespace {

// How many of a unit's newest trail entries the follower looks at.
constexpr size_t kTrailLook = 6;
// The relation by which a valet looks for something to strike.
constexpr int32_t kStrikeRelation = 5;

using trail_map_t = std::multimap<int32_t, cell_t>;

// The units whose trails lead the valet: the target, then the units chained
// behind it up to the valet itself (those behind it would lead it back).
std::vector<std::shared_ptr<unit::unit_t>> trail_units(valet_context_t& context) {
  std::vector<std::shared_ptr<unit::unit_t>> units{context.target};
  system_t::implement_t& battle = context.battle;
  auto* target_valet = dynamic_cast<unit::valet_unit_t*>(context.target.get());
  // Behind a valet target the chain goes on from that valet; behind any other target it starts at
  // its first member.
  std::shared_ptr<unit::valet_unit_t> next =
      target_valet ? battle.next_in_chain(*target_valet, true) : battle.first_in_chain(true);
  // The guard allows at most as many steps as valet_order has entries, so the walk ends even if
  // the chain never reaches this valet.
  for (size_t guard = battle.valet_order.size(); next && guard > 0; --guard) {
    if (next.get() == &context.valet) break;
    units.push_back(next);
    next = battle.next_in_chain(*next, true);
  }
  return units;
}

// Sorts the newest trail cells of one unit into the map by how far they lie from both the valet
// and that unit. The seen list is shared by all units of one call to follow_trails, so a cell on
// several trails counts only for the first unit that brings it.
void collect_trail(valet_context_t& context, unit::unit_t& unit, bool standable_only,
                   std::vector<int32_t>& seen, trail_map_t& into) {
  const auto* log = static_cast<const log_t*>(unit::decision_log_of(unit).get());
  if (!log) return;
  const placement_t request{nullptr, context.valet.size, 1, false, 0};
  const size_t count = std::min(kTrailLook, log->trail.size());
  for (size_t i = 0; i < count; ++i) {
    const int32_t cell = log->trail[i];
    if (cell == -1 || std::find(seen.begin(), seen.end(), cell) != seen.end()) continue;
    // Marked before the tests below, so a cell that fails them is not tested again for the next
    // unit.
    seen.push_back(cell);
    const cell_t point = stratum::cell_point(static_cast<stratum::grid_no>(cell));
    if (point.x == INT_MIN || point.y == INT_MIN) continue;
    if (standable_only && !can_place(request, context.battle, point)) continue;
    const area_t spot{point.x, point.y, point.x + 1, point.y + 1};
    // The key is the sum of the two distances: a cell 1 from the valet and 2 from the unit gets
    // key 3 and is tried before one at 2 and 3, with key 5. Equal keys stay together as one group.
    into.emplace(chebyshev(spot, context.valet.area()) + chebyshev(spot, unit.area()), point);
  }
}

// 1 the walk ended the decision; -1 a stay ended the trail following; 0 go on.
int32_t walk_map(valet_context_t& context, const trail_map_t& cells) {
  // The outer loop has no step of its own, since the inner loop carries the iterator to the end of
  // the group.
  for (auto group = cells.begin(); group != cells.end();) {
    const auto end = cells.upper_bound(group->first);
    bool stayed = false;
    for (; group != end; ++group) {
      const cell_t point = group->second;
      const int32_t result = move_toward_area(context.orders, context.valet, context.mode, false, 1,
                                              {point.x, point.y, point.x + 1, point.y + 1});
      // In a corridor any result but 0 ends the decision; elsewhere only a 1 does.
      if (result == 1 || (context.corridor && result != 0)) return 1;
      // A stay still lets the other cells of the same key have their try, but no farther group.
      // With keys 2, 2 and 3, a stay on the first cell leaves the second to be tried and the third
      // untouched.
      if (result == -1) stayed = true;
    }
    if (stayed) return -1;
  }
  return 0;
}

// Answers for the place the valet holds at the moment of the call, which seek_attack_place relies
// on when it shifts the valet's cells.
bool strikes_from(unit::valet_unit_t& valet, bool line) {
  return first_hittable_alive(valet, kStrikeRelation, line, attack_reach_union(valet)) != nullptr;
}

}  // namespace

// True when a walk ended the decision. The player's own trail cells are kept apart and used only
// after the others gave nothing.
bool follow_trails(valet_context_t& context, bool standable_only) {
  trail_map_t player_cells;
  trail_map_t other_cells;
  std::vector<int32_t> seen;
  for (const auto& unit : trail_units(context)) {
    if (!unit) continue;
    collect_trail(context, *unit, standable_only, seen,
                  unit.get() == &context.player ? player_cells : other_cells);
  }
  const int32_t others = walk_map(context, other_cells);
  // A stay on the other trails returns false here, without trying the player's cells.
  if (others != 0) return others == 1;
  return walk_map(context, player_cells) == 1;
}

// Looks for a neighbouring cell, still within 1 of the target, from which something can be struck.
// False also when the valet can strike from where it stands, so the caller goes on without a move.
bool seek_attack_place(valet_context_t& context) {
  unit::valet_unit_t& valet = context.valet;
  const data::skill_record_t attack = valet.attack_record().skill;
  // A valet without an attack row is treated as having a line attack.
  const bool line = !attack || row_line(attack);
  if (strikes_from(valet, line)) return false;
  // A copy, not a reference: the loop overwrites the valet's cells and needs the old place both to
  // put back and to offset from.
  const area_t home = valet.cells;
  const int32_t test = valet_step_test(context.mode);
  std::vector<safe_candidate_t> candidates;
  for (int32_t d = 0; d < 8; ++d) {
    if (!can_step(valet, d, test)) continue;
    const stratum::grid_point_t step = stratum::dir_offset(d);
    const area_t moved = offset_area(home, step.x, step.y);
    if (chebyshev(moved, context.target->area()) > 1) continue;
    // Looked at from the new place; the valet is put back before anything moves.
    valet.cells = moved;
    const bool strikes = strikes_from(valet, line);
    valet.cells = home;
    if (strikes) candidates.push_back({d, 0.0f});
  }
  if (candidates.empty()) return false;
  // A timid valet takes the striking place farthest from hostile units; any other takes the first
  // direction, from 0 up, whose step succeeds.
  if (record_timid(valet)) return safest_step(context, candidates);
  for (const safe_candidate_t& candidate : candidates) {
    const stratum::grid_point_t step = stratum::dir_offset(candidate.dir);
    if (step_toward_cell(context.orders, valet, context.mode, false, 0, {home.x0 + step.x, home.y0 + step.y}))
      return true;
  }
  return false;
}

bool step_by_facing(valet_context_t& context) {
  std::vector<step_option_t> options = shuffled_steps(context.valet);
  const int32_t facing = context.valet.dir;
  const auto turn = [facing](const step_option_t& option) {
    // The double modulo keeps the result in 0 to 7 for negative differences. Facing 7 and option 1
    // give -6, then 2; facing 0 and option 6 give 6, which the next line folds to 2 eighths the
    // other way.
    const int32_t right = ((option.dir - facing) % 8 + 8) % 8;
    return std::min(right, 8 - right);
  };
  // The sort must be stable: options with the same turn, such as one eighth left and one right,
  // keep their shuffled order, so neither side is preferred.
  std::stable_sort(options.begin(), options.end(),
                   [&](const step_option_t& a, const step_option_t& b) { return turn(a) < turn(b); });
  return try_steps(context.orders, context.valet, context.mode, options, valet_step_test(context.mode)) == 1;
}

}  // namespace plovik::battle::logic
