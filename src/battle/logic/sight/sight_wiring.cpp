/*
 * Connects the sight rules to the rest of the battle by filling three callback tables: the turn
 * hooks, the condition report hooks and the rules table. The entries mostly forward to the sight
 * functions and differ in the flags and cells they pass. The two view entries share one collector,
 * which runs a walk into a temporary record and then hands the results to the caller's sight
 * result. The lambdas capture no outside state, but the tables must be filled before a turn is
 * played.
 */
#include <utility>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/sight/sight.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {
namespace sight_wiring_local {

// One walk of the sight pass in the form the floor's figure code takes.
template <class Walk>
void collect_sight(unit::player_unit_t& player, sight_result_t& out, Walk&& walk) {
  // A player outside a battle has nothing to look at, so the result keeps whatever it held.
  system_t::implement_t* battle = player.owner;
  if (!battle) return;
  act::pending_visibility_t record;
  walk(*battle, record);
  // The record holds its tokens weakly. Locking gives the result a share of each token, and an
  // entry whose token has already expired is dropped.
  for (const act::token_entry_t& hide : record.hides)
    if (std::shared_ptr<void> token = hide.second.lock())
      out.visibility.emplace_back(hide.first, std::move(token));
  // Results are appended, so several walks can fill one sight result. The nodes can be moved out
  // because the record ends with this call.
  for (act::node_ptr& object : record.discards) out.discard.push_back(std::move(object));
  out.mark.insert(out.mark.end(), record.marked.begin(), record.marked.end());
}

}  // namespace sight_wiring_local
using namespace sight_wiring_local;

void register_sight(rules_table_t& rules) {
  turn_hooks_t& turn = turn_hooks();
  turn.npc_moved = [](act::order_list_t& out, unit::unit_t& unit, int32_t previous) {
    after_npc_move(out, unit, previous);
  };
  // A player that stayed where it was only looks again at the units that moved.
  turn.player_moved = [](act::order_list_t& out, unit::player_unit_t& player, int32_t cell,
                         int32_t previous) {
    // A previous cell of -1 marks a player that did not move, while 12 with a new cell of 13 takes
    // the full move path.
    if (previous == -1)
      refresh_sight(out, player, cell, sight_of(player), false, false);
    else
      after_player_move(out, player, cell, previous, false, false);
  };

  condition_report_hooks_t& report = condition_report_hooks();
  report.update_tension = [](unit::unit_t& unit, const std::function<void(bool)>& aura) {
    if (auto* log = static_cast<log_t*>(unit::decision_log_of(unit).get())) update_tension(unit, *log, aura);
  };
  // The player's follow-up in place, the view asked for anew.
  report.player_sight = [](act::order_list_t& orders, unit::unit_t& player) {
    // The same cell is passed as new and previous, so the move path runs without a change of
    // place.
    const int32_t cell = cell_of(player);
    after_player_move(orders, player, cell, cell, false, true);
  };

  rules.sight_by_room = [](unit::player_unit_t& player, int32_t value, int32_t room, sight_result_t& out) {
    // Capturing by reference is sound because the collector runs the walk before it returns.
    collect_sight(player, out, [&](system_t::implement_t& battle, act::pending_visibility_t& record) {
      room_view(battle, player, value, room, record);
    });
  };
  rules.sight_by_distance = [](unit::player_unit_t& player, int32_t value, sight_result_t& out) {
    collect_sight(player, out, [&](system_t::implement_t& battle, act::pending_visibility_t& record) {
      radius_view(battle, player, value, record);
    });
  };
  rules.placement_orders = [](act::order_list_t& out, unit::unit_t& unit) {
    if (!unit.is_player()) return;
    for (auto& order : player_placed(unit)) out.push_back(std::move(order));
  };
  rules.turn_one_orders = [](act::order_list_t& out, unit::player_unit_t& player, int32_t cell,
                             std::pair<int32_t, int32_t>) {
    // The caller has no vision record of its own: the player's sight is read here.
    refresh_sight(out, player, cell, sight_of(player), true, false);
  };
  rules.settle_position = [](unit::unit_t& unit) { settle_position(unit); };
  rules.update_reveal = [](unit::unit_t& unit) { update_reveal(unit); };
}

}  // namespace plovik::battle::logic
