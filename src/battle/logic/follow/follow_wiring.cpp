// The follow operations in the rules table and the turn hooks.
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/follow/follow.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/unit/player_unit.h"

namespace plovik::battle::logic {

void register_follow(rules_table_t& rules) {
  rules.check_follow = [](unit::unit_t& unit, int32_t mode) { return check_follow(unit, mode != 0); };
  // The per-turn follow step hands the player as the second unit; a lost
  // follower's token is discarded without showing it again.
  rules.on_follow_found = [](unit::unit_t& unit, act::order_list_t& out, unit::player_unit_t& player) {
    on_follow_found(unit, out, &player);
  };
  rules.on_follow_lost = [](unit::unit_t& unit, act::order_list_t& out, unit::player_unit_t& player) {
    on_follow_lost(unit, out, false, &player);
  };
  rules.follow_marked = &follow_lost;
  rules.follow_token = &follow_token_of;
  rules.pc_flag = &pc_flag;
  rules.clear_pc_flag = &clear_pc_flag;
  rules.ai_flag = [](unit::unit_t& unit) { return ai_flag(unit) != 0; };
  rules.extra_list = [](unit::unit_t& unit) -> std::shared_ptr<void> {
    return std::make_shared<std::vector<int32_t>>(exit_list(unit));
  };
  rules.remembered_cells = &trail_list;
  rules.pc_figure_object = [](unit::player_unit_t& player) -> std::shared_ptr<void> {
    unit::decision_log_of(player);
    return player.pc_log ? player.pc_log->link : nullptr;
  };
  rules.massacre_orders = &clear_enemies;

  turn_hooks_t& hooks = turn_hooks();
  hooks.follow_lost_shown = [](unit::unit_t& unit, act::order_list_t& out) {
    on_follow_lost(unit, out, true, nullptr);
  };
  hooks.follow_lost_shown_act = [](unit::unit_t& unit, act::action_t& action) {
    on_follow_lost(unit, action, true);
  };
  hooks.follow_found_act = [](unit::unit_t& unit, act::action_t& action) { on_follow_found(unit, action); };
}

}  // namespace plovik::battle::logic
