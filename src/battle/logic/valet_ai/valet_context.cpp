// The valet decision's context and the small tests it is built from.
#include "battle/logic/valet_ai/valet_context.h"

#include <cstdlib>
#include <deque>
#include <utility>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"
#include "battle/logic/npc_use/npc_use.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/relation/meddling.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/step/take_step.h"
#include "battle/logic/turn/turn_steps.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
#include "data/dungeon.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace {

// The battle state in which the kind-94 attack counts as a reason to stay.
constexpr uint8_t kGuardState = 3;
constexpr int32_t kAttackPassive = 94;

// A battle without a stratum has no corridor cells.
bool corridor_cell(const system_t::implement_t& battle, cell_t point) {
  return battle.stratum && battle.stratum->is_free(point.x, point.y);
}

}  // namespace

// Sight, corridor and room are taken once from where the valet stands at the call, so they
// describe the place before any step the decision makes.
valet_context_t make_valet_context(act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                   unit::valet_unit_t& valet, ai_t& log, unit::unit_t& player, int32_t mode,
                                   int32_t step_kind) {
  system_t::implement_t& battle = *valet.owner;
  std::shared_ptr<unit::unit_t> target = battle.previous_in_chain(valet, true, true);
  // The fallback keeps target set for the first valet in line as well. shared_from_this requires
  // the player to be owned by a shared_ptr.
  if (!target) target = std::static_pointer_cast<unit::unit_t>(player.shared_from_this());
  const cell_t at{valet.area().x0, valet.area().y0};
  // The braces fill the struct by position, so a field added or moved in valet_context_t needs the
  // same change here.
  return valet_context_t{orders,
                         action,
                         valet,
                         log,
                         battle,
                         player,
                         mode,
                         step_kind,
                         npc_sight(valet),
                         std::move(target),
                         battle.next_in_chain(valet, true),
                         corridor_cell(battle, at),
                         room_index(battle, cell_of(valet))};
}

bool valet_step(valet_context_t& context, int32_t direction) {
  // The test comes first, so take_step is not called for a direction the mode forbids.
  if (!can_step(context.valet, direction, valet_step_test(context.mode))) return false;
  return take_step(context.orders, context.valet, context.mode, direction, false);
}

int32_t chebyshev(const area_t& a, const area_t& b) { return grid_distance(a, b); }

bool follow_adjacent(const area_t& target, const area_t& valet, bool corridor) {
  // Widened so that unset areas (INT_MIN corners) cannot overflow.
  const int64_t x0 = int64_t{target.x0} - 1, y0 = int64_t{target.y0} - 1;
  const int64_t x1 = int64_t{target.x1} + 1, y1 = int64_t{target.y1} + 1;
  // Areas exclude their far edge. A target {5, 5, 6, 6} grows to {4, 4, 7, 7}: a valet at {6, 6,
  // 7, 7} overlaps it, one at {7, 5, 8, 6} does not, since 7 < 7 fails.
  if (!(valet.x0 < x1 && x0 < valet.x1 && valet.y0 < y1 && y0 < valet.y1)) return false;
  const bool single = target.x1 - int64_t{target.x0} == 1 && target.y1 - int64_t{target.y0} == 1 &&
                      valet.x1 - int64_t{valet.x0} == 1 && valet.y1 - int64_t{valet.y0} == 1;
  // The corridor rule applies only between two single cells; if either unit is larger, the overlap
  // alone decides.
  if (!corridor || !single) return true;
  // The sum of both offsets is 0 on a shared cell, 1 side by side and 2 on a diagonal, so (5, 5)
  // and (6, 6) do not touch in a corridor.
  return std::abs(int64_t{target.x0} - valet.x0) + std::abs(int64_t{target.y0} - valet.y0) <= 1;
}

std::vector<std::shared_ptr<unit::unit_t>> valets_ahead(system_t::implement_t& battle,
                                                        unit::valet_unit_t& valet, unit::unit_t& player) {
  std::vector<std::shared_ptr<unit::unit_t>> ahead;
  const cell_t own{valet.area().x0, valet.area().y0};
  unit::valet_unit_t* from = &valet;
  // Each walk goes one place forward; the registry cannot hold more valets than it counts.
  for (size_t guard = battle.valet_order.size(); from && guard > 0; --guard) {
    const std::shared_ptr<unit::unit_t> before = battle.previous_in_chain(*from, true, true);
    auto* earlier = dynamic_cast<unit::valet_unit_t*>(before.get());
    // The cast gives null both when there is no predecessor and when it is not a valet, and either
    // ends the walk.
    if (!earlier) break;
    // A predecessor standing elsewhere is passed over but the walk goes on from it, so valets
    // further ahead are still found.
    if (area_contains(earlier->area(), own)) ahead.push_back(before);
    from = earlier;
  }
  if (area_contains(player.area(), own))
    ahead.push_back(std::static_pointer_cast<unit::unit_t>(player.shared_from_this()));
  return ahead;
}

bool record_timid(unit::unit_t& unit) { return (record_flags(unit) & unit::record_word::kTimid) != 0; }

// Asked of the battle at each call rather than stored in the context.
bool valet_sacrifice_held(valet_context_t& context) { return sacrifice_made(context.battle); }

bool kind94_target(unit::unit_t& unit, const npc_sight_t& sight) {
  system_t::implement_t* battle = unit.owner;
  // The battle state and the passive are checked before the attack is looked up, so in other
  // states the units are never scanned.
  if (!battle || battle->battle_state != kGuardState || !unit.has_passive(kAttackPassive)) return false;
  const data::skill_record_t attack = unit.attack_record().skill;
  if (!attack) return false;
  const int32_t facing = sight.blind ? unit.dir : -1;
  // Empty entries, the unit itself and those below 1 HP are skipped, and the first unit that can
  // be hit ends the scan. Sides are not compared here; what counts as a target is left to
  // can_hit_row.
  for (const auto& [id, other] : battle->units)
    if (other && other.get() != &unit && other->hp() >= 1.0 && can_hit_row(unit, *other, attack, facing))
      return true;
  return false;
}

// The function pointer is a static handed out by reference, so assigning to the result redirects
// every later valet_use until it is set back.
valet_use_fn& valet_use_call() {
  static valet_use_fn call = &run_npc_use;
  return call;
}

int32_t valet_use(valet_context_t& context, warpable_t& request, bool reuse_scope) {
  // The scope lives while the use resolves: the relation test reads it.
  std::shared_ptr<meddling_t> scope;
  if (reuse_scope) {
    scope = meddling_scope();
  } else {
    // The log keeps its meddle cells as plain integers, so they are converted to grid numbers
    // before the new scope takes them over.
    std::deque<stratum::grid_no> cells;
    for (const int32_t cell : context.log.meddle_cells) cells.push_back(static_cast<stratum::grid_no>(cell));
    scope = push_meddling(std::move(cells));
  }
  // Goes through the replaceable pointer rather than calling run_npc_use directly. The context's
  // blind flag is passed on, so it reflects the sight taken when the context was made.
  const int32_t result = valet_use_call()(context.orders, context.action, context.valet, context.player,
                                          context.mode, request, context.sight.blind);
  // A result of 0 or below leaves the earlier run marks in place. The counters are read after the
  // call, so any change the use made to them is included.
  if (result > 0) {
    const data::dung2_t& run = data::dung2();
    context.log.run_mark_a = run.fourth_value;
    context.log.run_mark_b = run.fifth_value;
  }
  return result;
}

}  // namespace plovik::battle::logic
