// The rules-table entries and turn hooks the turn-end pass fills, and the
// small helpers its files share.
#include <cmath>

#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/records.h"
#include "battle/logic/turn_end/hp_report.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/advance_result.h"
#include "battle/unit/unit.h"
#include "data/game_state.h"

namespace plovik::battle::logic {

turn_end_hooks_t& turn_end_hooks() {
  static turn_end_hooks_t hooks;
  return hooks;
}

bool in_view(unit::unit_t& unit) { return turn_end_hooks().in_view && turn_end_hooks().in_view(unit); }

void push_reaction(act::order_list_t& orders, unit::unit_t& unit, int32_t occasion) {
  const std::vector<unit::reaction_t> lines = unit.reaction(occasion, 0);
  if (lines.empty()) return;
  orders.push_back(std::make_shared<act::speak_t>(act::synced(unit.id()), lines));
}

system_t::implement_t* battle_of(unit::unit_t& unit) { return unit.owner; }

bool battle_undecided() { return data::result_section().get().result == -1; }

namespace {

// The held state's own entries run once more as the unit leaves.
void held_state_effects(act::order_list_t& out, unit::unit_t& unit) {
  turn_end_report_t report;
  collect_effects(unit, out, nullptr, report, kPassiveEffects, kHeldPassiveId);
  if (report.total != 0 || !report.changes.empty()) apply_turn_end(report, nullptr, out, unit);
}

// Inside a resolution the same lines and HP change become the action's
// suborders: its log lines and the unit's gauge.
void held_state_effects(act::action_t& action, unit::unit_t& unit) {
  act::order_list_t scratch;
  held_state_effects(scratch, unit);
  for (const auto& order : scratch) {
    if (const auto* line = dynamic_cast<const act::log_t*>(order.get())) action.push_show_log<4>(line->text);
    if (const auto* hp = dynamic_cast<const act::change_hp_t*>(order.get()))
      action.push<act::show_hp_t>(act::snapshot_of(unit), hp->hp.after, hp->hp.maximum, 0);
  }
}

}  // namespace

void register_turn_end(rules_table_t& rules) {
  rules.advance_conditions = [](unit::unit_t& unit) { advance_conditions(unit); };
  rules.turn_end_orders = [](system_t& battle) { return start_turn(battle); };
  register_turn_end_attacks();
  // Periodic traps are drawn from the floor's special traps, none of its
  // fixed ones and no floor-changing kinds.
  turn_end_hooks().lay_traps = [](system_t& battle, int32_t count,
                                  const std::shared_ptr<driver::node_t>& token) {
    static_cast<system_t::implement_t&>(battle).add_traps(nullptr, count, true, false, true, token);
  };
  turn_hooks().leave_effects = [](act::order_list_t& out, unit::unit_t& unit, const std::vector<int32_t>&) {
    held_state_effects(out, unit);
  };
  turn_hooks().leave_effects_act = [](act::action_t& action, unit::unit_t& unit,
                                      const std::vector<int32_t>&) { held_state_effects(action, unit); };
  // A turn-end HP change handed in as before and after: one whole-point change.
  turn_hooks().turn_end_hp = [](act::order_list_t& out, unit::unit_t& unit, const hp_change_t& change) {
    turn_end_report_t report;
    report.total = round_points(change.after - change.before);
    if (report.total != 0) report.changes.push_back(report.total);
    return apply_turn_end(report, nullptr, out, unit);
  };
}

}  // namespace plovik::battle::logic
