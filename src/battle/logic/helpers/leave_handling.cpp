// Leave handling, defeats at the turn end, the scope order and the moved
// units' follow-up.
#include "battle/logic/helpers/leave_handling.h"

#include <algorithm>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {

namespace {

// The unit the grapple links to this one: the unit it holds, else its holder.
std::shared_ptr<unit::unit_t> grapple_partner(unit::unit_t& unit) {
  // A held unit that no longer exists does not end the search: the weak pointer fails to lock and
  // the holder side is tried next.
  if (unit.hug)
    if (auto held = unit.hug->held.lock()) return held;
  if (const auto hug = unit.hugged_by.lock()) return hug->holder.lock();
  return nullptr;
}

// Fills `granted` even when the answer is false, and the caller passes that same list on to the
// hook. The binary search needs `passive_ids()` in ascending order; with an unsorted list the id
// could be missed.
bool holds_held_entries(unit::unit_t& unit, std::vector<int32_t>& granted) {
  granted = unit.passive_ids();
  return std::binary_search(granted.begin(), granted.end(), kHeldPassiveId);
}

// Both forms of the leave handling; `Sink` is an order list or an act action.
template <class Sink, class Follow>
void leave(Sink& sink, unit::unit_t& unit, const Follow& follow_lost) {
  // Held for the call: the hooks may take the unit out of the battle.
  const std::shared_ptr<unit::object_t> held = unit.weak_from_this().lock();
  // The partner goes first, while the link can still be read from this unit, and stays locked
  // until its effects have run.
  if (const auto partner = grapple_partner(unit)) passive_leave_effects(sink, *partner);
  passive_leave_effects(sink, unit);
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (!npc) return;
  // Cleared before the hook is called, so the hook already sees a unit that follows nobody.
  npc->follows = false;
  if (follow_lost) follow_lost(unit, sink);
}

}  // namespace

// One table for the whole program, built on the first call and returned by reference, so a hook
// assigned through it is seen by later callers.
turn_hooks_t& turn_hooks() {
  static turn_hooks_t hooks;
  return hooks;
}

// The id lookup runs before the hook is tested, so a unit without the held id never reaches the
// hook.
void passive_leave_effects(act::order_list_t& out, unit::unit_t& unit) {
  std::vector<int32_t> granted;
  if (holds_held_entries(unit, granted) && turn_hooks().leave_effects)
    turn_hooks().leave_effects(out, unit, granted);
}

void passive_leave_effects(act::action_t& action, unit::unit_t& unit) {
  std::vector<int32_t> granted;
  if (holds_held_entries(unit, granted) && turn_hooks().leave_effects_act)
    turn_hooks().leave_effects_act(action, unit, granted);
}

void leave_floor(act::order_list_t& out, unit::unit_t& unit) {
  leave(out, unit, turn_hooks().follow_lost_shown);
}

void leave_floor(act::action_t& action, unit::unit_t& unit) {
  leave(action, unit, turn_hooks().follow_lost_shown_act);
}

void defeat_enemy(act::order_list_t& out, unit::unit_t& unit, bool& defeated) {
  auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit);
  if (!enemy) return;
  // Erasing the map entry below may drop the last other owner, and `unit` is still read after
  // that.
  const std::shared_ptr<unit::object_t> held = unit.weak_from_this().lock();
  defeated = true;
  // Taken out before the leave handling, so hooks that walk the unit map no longer meet this unit.
  if (unit.owner) unit.owner->units.erase(unit.id());
  out.push_back(std::make_shared<act::dead_anime_t>(act::plain(), unit.id()));
  leave_floor(out, unit);
  const int32_t reason = (unit.type & unit::type_word::kBoss) ? kFallOrdinary : kFallRemoved;
  order_enemy_defeat(out, *enemy, reason, false);
}

bool settle_turn_end_fall(act::order_list_t& out, unit::unit_t& unit, const hp_change_t& change) {
  // With the flag clear, 30 before and 30 after stops here; the same values with the flag set
  // still go to the hook.
  if (change.empty()) return false;
  const auto& hp = turn_hooks().turn_end_hp;
  const std::shared_ptr<unit::object_t> held = unit.weak_from_this().lock();
  // The hook appends its own orders first, so the HP change stands ahead of the fall in the list.
  if (!hp || !hp(out, unit, change)) return false;
  fall_at_turn_end(out, unit, kFallOrdinary);
  return true;
}

// A unit that is neither valet nor enemy gets the leave handling alone. Unlike `defeat_enemy`,
// nothing here erases the unit from the map or appends a `dead_anime_t`.
void fall_at_turn_end(act::order_list_t& out, unit::unit_t& unit, int32_t reason) {
  const std::shared_ptr<unit::object_t> held = unit.weak_from_this().lock();
  leave_floor(out, unit);
  if (dynamic_cast<unit::valet_unit_t*>(&unit)) {
    unit.retire();
    out.push_back(std::make_shared<act::dead_to_hide_t>(act::synced(unit.id()), unit));
  } else if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit)) {
    order_enemy_defeat(out, *enemy, reason, false);
  }
}

// Takes over the weak pointer by move; the order does not keep the object alive through it.
void push_scope_order(act::order_list_t& out, bool plain, int32_t key, std::weak_ptr<void> object,
                      bool flag) {
  out.push_back(
      std::make_shared<act::scope_t>(plain ? act::plain() : act::synced(), key, std::move(object), flag));
}

void follow_up_moves(act::order_list_t& out, system_t::implement_t& battle, const moved_units_t& moved) {
  const turn_hooks_t& hooks = turn_hooks();
  // Set just for a player that still exists, so an expired player entry leaves the fallback after
  // the loop in force.
  bool player_done = false;
  for (const auto& [id, entry] : moved) {
    const std::shared_ptr<unit::unit_t> unit = entry.unit.lock();
    if (!unit) continue;
    if (auto* player = dynamic_cast<unit::player_unit_t*>(unit.get())) {
      // The map is ordered by unit id, so the player with the lowest id is the one reported and
      // later ones are dropped.
      if (player_done) continue;
      player_done = true;
      // The cell comes from the area's (x0, y0) corner as it is now, while `entry.previous` holds
      // the cell from before the move.
      const int32_t cell = stratum::cell_index({unit->area().x0, unit->area().y0});
      if (hooks.player_moved) hooks.player_moved(out, *player, cell, entry.previous);
    } else if (hooks.npc_moved) {
      hooks.npc_moved(out, *unit, entry.previous);
    }
  }
  if (player_done) return;
  const std::shared_ptr<unit::player_unit_t> player = battle.player_unit();
  if (!player) return;
  const int32_t cell = stratum::cell_index({player->area().x0, player->area().y0});
  if (hooks.player_moved) hooks.player_moved(out, *player, cell, -1);
}

}  // namespace plovik::battle::logic
