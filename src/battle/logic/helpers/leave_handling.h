// What happens when a unit leaves the floor or falls at the turn end: the
// held state's turn-end effects, losing the follow mark, the defeated
// enemy's and valet's orders, the scope order and the moved units' follow-up.
// Steps owned by the turn's own rules go through `turn_hooks()`; an empty
// hook does nothing (and the turn-end HP change reports no fall).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/logic/orders/order_tree.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

// The passive id of a held (grappled) unit, whose entries run turn-end
// effects when the unit leaves.
inline constexpr int32_t kHeldPassiveId = 0x24000007;

// A turn-end HP change: empty when the flag is clear and both values agree.
struct hp_change_t {
  bool flag = false;
  double before = 0.0;
  double after = 0.0;
  bool empty() const { return !flag && before == after; }
};

// The moved units of a use, by unit id: each with its previous cell index.
struct moved_unit_t {
  std::weak_ptr<unit::unit_t> unit;
  int32_t previous = -1;
};
using moved_units_t = std::map<unit::unit_id_t, moved_unit_t>;

struct turn_hooks_t {
  // The turn-end effect code over the unit's held-state entries, given the
  // unit's granted ids (order-list and act forms).
  std::function<void(act::order_list_t& out, unit::unit_t& unit, const std::vector<int32_t>& granted)>
      leave_effects;
  std::function<void(act::action_t& action, unit::unit_t& unit, const std::vector<int32_t>& granted)>
      leave_effects_act;
  // The follow-lost handling with the show flag set and no second unit.
  std::function<void(unit::unit_t& unit, act::order_list_t& out)> follow_lost_shown;
  std::function<void(unit::unit_t& unit, act::action_t& action)> follow_lost_shown_act;
  // The act form of the follow-found handling.
  std::function<void(unit::unit_t& unit, act::action_t& action)> follow_found_act;
  // The turn-end HP change; answers whether the unit fell (empty: no fall).
  std::function<bool(act::order_list_t& out, unit::unit_t& unit, const hp_change_t& change)> turn_end_hp;
  // The turn's follow-up after a move: a non-player unit with its previous
  // cell; the player with its cell index now and its previous cell (-1 when
  // it did not move).
  std::function<void(act::order_list_t& out, unit::unit_t& unit, int32_t previous)> npc_moved;
  std::function<void(act::order_list_t& out, unit::player_unit_t& player, int32_t cell, int32_t previous)>
      player_moved;
};
turn_hooks_t& turn_hooks();

// The held-state effects of one unit, when its own set holds entries of
// kHeldPassiveId (order-list and act forms).
void passive_leave_effects(act::order_list_t& out, unit::unit_t& unit);
void passive_leave_effects(act::action_t& action, unit::unit_t& unit);

// The leave handling: the held-state effects of the unit's grapple partner
// (if any), then of the unit; then a non-player unit stops following and
// loses its follow mark (shown).
void leave_floor(act::order_list_t& out, unit::unit_t& unit);
void leave_floor(act::action_t& action, unit::unit_t& unit);

// A defeated enemy taken off: sets `defeated`, removes it from the unit map,
// appends its fall (a dead_anime_t without target), runs the leave handling
// and the defeat accounting (a removal that gives nothing; an ordinary fall
// for a boss). Not an enemy: nothing.
void defeat_enemy(act::order_list_t& out, unit::unit_t& unit, bool& defeated);

// A valet or enemy at the turn end: unless the change is empty, the turn-end
// HP change; on a fall the leave handling, then a valet's figure taken off
// (dead_to_hide_t aimed at it), an enemy's defeat accounting. Answers
// whether the unit fell.
bool settle_turn_end_fall(act::order_list_t& out, unit::unit_t& unit, const hp_change_t& change);

// The scope order: without flags when `plain` is set, else with sync.
void push_scope_order(act::order_list_t& out, bool plain, int32_t key, std::weak_ptr<void> object, bool flag);

// The follow-up after a use: every moved non-player unit with its previous
// cell, then the first moved player unit with its cell index now; when no
// player unit moved, the battle's player from its current cell.
void follow_up_moves(act::order_list_t& out, system_t::implement_t& battle, const moved_units_t& moved);

}  // namespace plovik::battle::logic
