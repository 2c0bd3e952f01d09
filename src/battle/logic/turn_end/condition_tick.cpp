// One turn of a unit's timed conditions, the slow toggle, and the report of
// what ended.
#include <algorithm>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/turn_end/hp_report.h"
#include "battle/logic/turn_end/player_steps.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/advance_result.h"
#include "battle/unit/unit.h"
#include "data/dungeon.h"
#include "data/script_variables.h"

namespace plovik::battle::logic {

namespace {

constexpr int32_t kCountdownRateKind = 56;
constexpr int32_t kHalvingKey = 0x24000009;
constexpr size_t kPassCountValue = 32;

// The countdown and the slow toggle every unit's advance shares.
void advance_shared(unit::unit_t& unit, unit::advance_conditions_result_t& result) {
  const data::condition_set_t* own = unit.own_passives();
  if (own && !own->empty()) {
    const data::passive_counts_t kind56 =
        counted_passives(unit, kCountdownRateKind);
    const std::vector<int32_t> ids = unit.passive_ids();
    const bool halving = std::binary_search(ids.begin(), ids.end(), kHalvingKey);
    data::condition_removal_t removal = data::advance_conditions(unit.own_passives_mut(), kind56, halving);
    result.changed = removal.removed;
    result.before = std::move(removal.ids);
  }
  auto* log = static_cast<log_t*>(unit::decision_log_of(unit).get());
  if (!log) return;
  const int32_t slow = player_slow_state(unit);
  log->ai_flag = (slow == 0 || log->ai_flag != 0) ? 0 : slow;
}

std::unique_ptr<unit::advance_conditions_result_t> advance_player(unit::unit_t& player) {
  auto result = std::make_unique<unit::advance_conditions_result_ex>();
  advance_shared(player, *result);
  result->sensing_mask = 0;
  if (system_t::implement_t* battle = battle_of(player))
    battle->player_pass.passes = saturating_add(battle->player_pass.passes, 1);
  data::set_ivalue(kPassCountValue, data::get_ivalue(kPassCountValue) + 1);
  if (!data::dungeon().get().valet_check_set.empty()) data::dungeon().touch().valet_check_set.clear();
  if (auto* log = static_cast<pc_t*>(unit::decision_log_of(player).get()))
    log->extra_action = player.extra_action_state() != 0 ? static_cast<uint8_t>(!log->extra_action) : 0;
  return result;
}

}  // namespace

std::unique_ptr<unit::advance_conditions_result_t> advance_conditions(unit::unit_t& unit) {
  if (unit.is_player()) return advance_player(unit);
  auto result = std::make_unique<unit::advance_conditions_result_t>();
  advance_shared(unit, *result);
  return result;
}

void tick_conditions(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last) {
  const std::unique_ptr<unit::advance_conditions_result_t> result = advance_conditions(unit);
  if (result->changed) {
    report_conditions(orders, unit, result->before, unit.passive_ids(), {}, last);
    refresh_condition_display(orders, unit, last);
  }
}

}  // namespace plovik::battle::logic
