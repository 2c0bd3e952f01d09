// The player's sight (which units the screen shows and marks, the scope
// overlay) and what follows a unit's move: its trail, tension, known exits and
// the floor map's exploration marks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "battle/battle_holder.h"
#include "battle/logic/orders/visibility_flush.h"
#include "battle/rules_link.h"

namespace plovik::battle::unit {
class object_t;
class unit_t;
}  // namespace plovik::battle::unit
namespace plovik::battle::act {
class action_t;
}  // namespace plovik::battle::act

namespace plovik::battle::logic {

class log_t;

// How far a unit sees: the radius, and whether it is blind (then it sees by
// radius even inside a room).
struct sight_t {
  int32_t radius = 0;
  uint8_t blind = 0;
};

// The unit's sight, read from its vision: an unlimited one is blind (the
// player's then has radius 0).
sight_t sight_of(unit::unit_t& unit);

// The room index of a cell index on the battle's floor; -1 for a corridor,
// a wall, a cell off the floor or a battle without a floor.
int32_t room_index(system_t::implement_t& battle, int32_t cell);
// The cell index of the unit's top-left cell; -1 off the floor.
int32_t cell_of(unit::unit_t& unit);

// Records one object's visibility: a hide for an object that leaves the view,
// a discard of its sight token when it comes back, the mark when `marked`,
// and the exclamation cue's sets while that option is on.
void sight_note(act::pending_visibility_t& record, unit::object_t& object, bool in_view, bool marked);

// The two per-object walks of the sight pass, over the unit map in key order
// (the player skipped) and then the floor objects. The room walk sees
// everything and marks what is present in the room, near or among the noted
// traps, whose set it then drops.
void room_view(system_t::implement_t& battle, unit::unit_t& player, int32_t radius, int32_t room,
               act::pending_visibility_t& record);
void radius_view(system_t::implement_t& battle, unit::unit_t& player, int32_t radius,
                 act::pending_visibility_t& record);

// The step flush of the pending record into suborders of an act action.
void flush_visibility_act(act::action_t& action, act::pending_visibility_t& record, bool chain, int32_t blind,
                          bool force);

// The sight pass of the player standing on `cell`: room mode or radius mode
// with the scope token, then the flush (the scope flag chooses chaining).
void refresh_sight(act::order_list_t& orders, unit::unit_t& player, int32_t cell, sight_t sight, bool scope,
                   bool force);
void refresh_sight(act::action_t& action, unit::unit_t& player, int32_t cell, sight_t sight, bool scope,
                   bool force);

// The unit's memory after a move, with the aura callback of its tension.
void after_player_move(unit::unit_t& player, int32_t new_cell, int32_t old_cell, sight_t sight,
                       const std::function<void(bool)>& aura);
void after_npc_move(unit::unit_t& unit, int32_t new_cell, int32_t old_cell,
                    const std::function<void(bool)>& aura);

// The follow-ups with their orders: the memory, the followers, then (for the
// player) the sight pass. `old_cell` is -1 when the unit did not move.
void after_player_move(act::order_list_t& orders, unit::unit_t& player, int32_t new_cell, int32_t old_cell,
                       bool scope, bool force);
void after_player_move(act::action_t& action, unit::unit_t& player, int32_t new_cell, int32_t old_cell,
                       bool scope, bool force);
void after_npc_move(act::order_list_t& orders, unit::unit_t& unit, int32_t old_cell);
void after_npc_move(act::action_t& action, unit::unit_t& unit, int32_t old_cell);

// The view refresh outside a turn: the player's follow-up in place and the
// sensing mask, sent straight to the battle screen.
void refresh_view(unit::unit_t& player);

// The orders of the player's follow-up when the battle places the player.
act::order_list_t player_placed(unit::unit_t& player);

// The unit's memory and, for the player, the view, after the battle put the
// unit on a cell outside the turn; the orders go straight to the screen.
void settle_position(unit::unit_t& unit);
// The player's kind-16 passives into the battle's reveal word; false when
// the combined word did not change, else an upd_marker_t is appended.
bool update_sensing(unit::unit_t& player, act::order_list_t& orders);
// update_sensing with its orders sent straight to the screen.
void update_reveal(unit::unit_t& unit);

// Keeps the log's tension in step with the floor; true when it changed (the
// callback then told whether the tension is up).
bool update_tension(unit::unit_t& unit, log_t& log, const std::function<void(bool)>& aura);
// The aura callbacks of the tension: a change_aura_t (plain with the scope
// flag, else synced) or a change_aura_so.
std::function<void(bool)> aura_orders(act::order_list_t& orders, unit::unit_t& unit, bool scope);
std::function<void(bool)> aura_suborders(act::action_t& action, unit::unit_t& unit);

// Fills the turn's move follow-ups, the condition report's sight hooks and
// the rules-table entries of the sight pass and the placement follow-ups.
void register_sight(rules_table_t& rules);

}  // namespace plovik::battle::logic
