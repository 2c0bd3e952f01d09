/*
 * Updates what units remember after a move and turns the result into orders. The core forms of
 * after_player_move and after_npc_move write floor marks, tension, trail and exits; their wrappers
 * supply an aura callback bound to an order list or an action. For the player the wrappers then
 * update the followers and run refresh_sight, with one sight value read at the start serving both
 * steps. The entry points for use outside a turn gather orders in a local list, which
 * player_placed returns and the others pass to play.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/helpers/follow_update.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/sight/sight.h"
#include "battle/mode/battle_mode.h"
#include "battle/presentation_link.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace moves_local {

// The passive kind of units that feel the alarm traps, and the trap's record.
constexpr int32_t kTensePassive = 79;
constexpr int32_t kAlarmTrapRecord = 1013;
// The reveal source word the player's kind-16 passives write.
constexpr int kPlayerRevealWord = 3;

using exits_t = std::vector<stratum::grid_no>;

// Yields a shared empty list for room -1 or a battle without a floor, so callers can search or
// loop over the result without a check of their own.
const exits_t& room_exits(system_t::implement_t& battle, int32_t room) {
  static const exits_t none;
  return room != -1 && battle.stratum ? battle.stratum->room_doors(room) : none;
}

bool listed(const exits_t& cells, int32_t cell) {
  return std::find(cells.begin(), cells.end(), static_cast<stratum::grid_no>(cell)) != cells.end();
}

// The trail of a unit that went from `old_cell` to `new_cell`; `turn` is the
// turn count the log's reset mark is compared with.
void record_trail(log_t& log, int32_t new_cell, int32_t old_cell, int32_t turn) {
  // The reset mark works once. With a mark of 12 on turn 12 the old trail is dropped and restarts
  // from the new cell alone; the mark then becomes -1, so the next move records both its cells
  // again.
  if (log.trail_reset_turn == turn) {
    log.trail_reset_turn = -1;
    log.trail_turn = turn;
    log.trail.clear();
  } else {
    trail_push(log.trail, old_cell, kTrailLimit);
    log.moved = 1;
  }
  trail_push(log.trail, new_cell, kTrailLimit);
  log.moved = 1;
}

// The enemies that stood in the room the player left learn its other exits.
void teach_exits(system_t::implement_t& battle, int32_t room, int32_t new_cell) {
  const exits_t& exits = room_exits(battle, room);
  for (const auto& [id, unit] : battle.units) {
    // Runs after the player has left, so the foes are matched by the room they stand in now. If
    // the room has exits 40, 57 and 90 and the player stepped onto 57, they learn 40 and 90.
    if (!unit || foe_flags(*unit) == 0 || room_index(battle, cell_of(*unit)) != room) continue;
    ai_t* log = npc_log(*unit);
    if (!log) continue;
    for (const stratum::grid_no exit : exits)
      if (exit != new_cell) trail_push(log->exits, exit, kExitLimit);
  }
}

log_t* any_log(unit::unit_t& unit) { return static_cast<log_t*>(unit::decision_log_of(unit).get()); }

// Orders are dropped without a sign when the battle has no screen or the presentation has not
// filled in run_orders.
void play(system_t::implement_t* battle, const act::order_list_t& orders) {
  if (orders.empty() || !battle || !battle->screen) return;
  const auto& run = presentation_table().run_orders;
  if (run) run(*battle->screen, orders);
}

}  // namespace moves_local
using namespace moves_local;

// A unit with the passive is at 1 on an alarm trap and at -1 elsewhere. A unit without it only
// gets here to lose a tension it still has: a log at 1 falls to -1, while one below 1 returns at
// once.
bool update_tension(unit::unit_t& unit, log_t& log, const std::function<void(bool)>& aura) {
  int32_t tension = -1;
  if (unit.has_passive(kTensePassive)) {
    system_t::implement_t* battle = unit.owner;
    const bool on_trap = battle && battle->lowers.find_on(unit.area(), [](const unit::lower_t& object) {
      return object.race_id() == kAlarmTrapRecord;
    });
    tension = on_trap ? 1 : -1;
  } else if (log.tension < 1) {
    return false;
  }
  // Keeps the aura from being sent again on each step while the state holds.
  if (tension == log.tension) return false;
  log.tension = tension;
  if (aura) aura(tension > 0);
  return true;
}

// The callback holds references to the list and the unit, so it must not outlive either. aura_of
// is read when the callback fires, not when it is made.
std::function<void(bool)> aura_orders(act::order_list_t& orders, unit::unit_t& unit, bool scope) {
  return [&orders, &unit, scope](bool on) {
    orders.push_back(std::make_shared<act::change_aura_t>(
        scope ? act::plain(unit.id()) : act::synced(unit.id()), unit.id(), aura_of(unit), on));
  };
}

std::function<void(bool)> aura_suborders(act::action_t& action, unit::unit_t& unit) {
  return [&action, &unit](bool on) { action.push<act::change_aura_so>(unit.id(), aura_of(unit), on); };
}

void after_player_move(unit::unit_t& player, int32_t new_cell, int32_t old_cell, sight_t sight,
                       const std::function<void(bool)>& aura) {
  system_t::implement_t* battle = player.owner;
  log_t* log = any_log(player);
  if (!battle || !log) return;
  const int32_t room = room_index(*battle, new_cell);
  update_tension(player, *log, aura);
  if (battle->stratum) {
    // A blind player enters room -1, even when the cell lies inside a room.
    battle->stratum->enter_room(sight.blind == 0 ? room : -1);
    battle->stratum->mark_visited(stratum::cell_point(static_cast<stratum::grid_no>(new_cell)),
                                  sight.blind ? 0 : 1);
  }
  // The player's trail is dated by player_turns, whereas after_npc_move uses the battle's turn; a
  // reset mark must be set on the matching count.
  record_trail(*log, new_cell, old_cell, static_cast<int32_t>(battle->player_turns));
  // Holds when the player steps out of a room onto one of its door cells, which themselves count
  // as room -1. An old cell of -1 has no room and so no doors to match.
  if (room == -1 && new_cell != old_cell && player.pc_log &&
      listed(room_exits(*battle, room_index(*battle, old_cell)), new_cell))
    player.pc_log->last_exit = new_cell;
  if (old_cell == -1) return;
  const int32_t left = room_index(*battle, old_cell);
  // A step within the same room teaches nothing, which also covers refresh_view, where both cells
  // are equal.
  if (left != -1 && left != room) teach_exits(*battle, left, new_cell);
}

void after_npc_move(unit::unit_t& unit, int32_t new_cell, int32_t old_cell,
                    const std::function<void(bool)>& aura) {
  system_t::implement_t* battle = unit.owner;
  log_t* log = any_log(unit);
  if (!battle || !log) return;
  // Units that keep clear of room doors are in the cached cell list.
  if (unit.race_flag()) battle->drop_flagged_cells();
  const int32_t new_room = room_index(*battle, new_cell);
  const int32_t old_room = room_index(*battle, old_cell);
  update_tension(unit, *log, aura);
  record_trail(*log, new_cell, old_cell, battle->turn);
  ai_t* memory = npc_log(unit);
  if (!memory) return;
  if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit); valet && (ally_flags(unit) & 0x02)) {
    const std::shared_ptr<unit::unit_t> leader = valet->previous(false, false);
    // When the leader is missing or has less than 1.0 hp, the cell remembered last stays.
    if (leader && leader->hp() >= 1.0) memory->leader_cell = static_cast<uint32_t>(cell_of(*leader));
  }
  // The reverse of leaving: a unit that enters a room from one of its door cells remembers that
  // door.
  if (old_cell != -1 && new_room != -1 && new_room != old_room &&
      listed(room_exits(*battle, new_room), old_cell))
    trail_push(memory->exits, old_cell, kExitLimit);
}

void after_player_move(act::order_list_t& orders, unit::unit_t& player, int32_t new_cell, int32_t old_cell,
                       bool scope, bool force) {
  // Read once, so the floor marks and the sight pass agree on radius and blindness.
  const sight_t sight = sight_of(player);
  after_player_move(player, new_cell, old_cell, sight, aura_orders(orders, player, scope));
  update_followers(orders);
  refresh_sight(orders, player, new_cell, sight, scope, force);
}

void after_player_move(act::action_t& action, unit::unit_t& player, int32_t new_cell, int32_t old_cell,
                       bool scope, bool force) {
  const sight_t sight = sight_of(player);
  after_player_move(player, new_cell, old_cell, sight, aura_suborders(action, player));
  update_followers(action);
  refresh_sight(action, player, new_cell, sight, scope, force);
}

// Takes the unit's present cell as the new one, so the unit must be moved before the call.
void after_npc_move(act::order_list_t& orders, unit::unit_t& unit, int32_t old_cell) {
  after_npc_move(unit, cell_of(unit), old_cell, aura_orders(orders, unit, false));
}

void after_npc_move(act::action_t& action, unit::unit_t& unit, int32_t old_cell) {
  after_npc_move(unit, cell_of(unit), old_cell, aura_suborders(action, unit));
}

bool update_sensing(unit::unit_t& player, act::order_list_t& orders) {
  system_t::implement_t* battle = player.owner;
  if (!battle || !battle->general) return false;
  general_t& general = *battle->general;
  const auto bits = static_cast<uint32_t>(player.kind16_mask());
  if (general.word(kPlayerRevealWord) == bits) return false;
  // Has to be read before the word is written, or the comparison below would find no difference.
  const uint32_t before = general.combined();
  general.word(kPlayerRevealWord) = bits;
  battle->recompute_reveal();
  // The player's word may change without altering the combined one, for instance when that stays
  // 7; the new word is kept, but no order is sent.
  if (general.combined() == before) return false;
  orders.push_back(
      std::make_shared<act::upd_marker_t>(act::synced(), static_cast<int32_t>(general.combined())));
  return true;
}

void refresh_view(unit::unit_t& player) {
  const int32_t cell = cell_of(player);
  act::order_list_t orders;
  // Equal cells mean no room was left and no exit is learned; force makes the room walk run
  // although nothing moved.
  after_player_move(orders, player, cell, cell, false, true);
  update_sensing(player, orders);
  play(player.owner, orders);
}

act::order_list_t player_placed(unit::unit_t& player) {
  act::order_list_t orders;
  // An old cell of -1 skips the lessons about exits, and the scope flag makes the room walk run
  // and the aura order plain.
  after_player_move(orders, player, cell_of(player), -1, true, false);
  return orders;
}

void settle_position(unit::unit_t& unit) {
  if (unit.is_player()) {
    refresh_view(unit);
    return;
  }
  act::order_list_t orders;
  // With -1 as the old cell, no door can be taken for the one the unit came through.
  after_npc_move(orders, unit, -1);
  play(unit.owner, orders);
}

void update_reveal(unit::unit_t& unit) {
  act::order_list_t orders;
  update_sensing(unit, orders);
  play(unit.owner, orders);
}

}  // namespace plovik::battle::logic
