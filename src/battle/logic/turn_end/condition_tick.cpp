// One turn of a unit's timed conditions, the slow toggle, and the report of
// what ended.
#include <algorithm>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/orders/unit_orders.h"
#include "battle/logic/turn_end/hp_report.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/advance_result.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/script_variables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {

namespace {

// Passive kind whose counts are handed to data::advance_conditions together with the halving flag.
constexpr int32_t kCountdownRateKind = 56;
constexpr int32_t kHalvingKey = 0x24000009;
constexpr size_t kPassCountValue = 32;
// Bits of a source's word; report_floor_changes tests them to choose the line for sensing that has
// ended.
constexpr uint32_t kUnitSensing = 0x02;
constexpr uint32_t kTrapSensing = 0x08;
constexpr int32_t kUnitSensingEnds = 87;
constexpr int32_t kTrapSensingEnds = 89;
constexpr int32_t kFlag213Text = 213;
constexpr int32_t kTrapGoneText = 36;

// The countdown and the slow toggle every unit's advance shares.
void advance_shared(unit::unit_t& unit, unit::advance_conditions_result_t& result) {
  // A unit whose own set is null or empty skips the countdown, so result keeps its initial changed
  // and before values, but the slow toggle below still runs.
  const data::condition_set_t* own = unit.own_passives();
  if (own && !own->empty()) {
    // The counts and ids are read before the countdown, because advance_conditions gets the same
    // own set in mutable form and may drop entries from it.
    const data::passive_counts_t kind56 = counted_passives(unit, kCountdownRateKind);
    const std::vector<int32_t> ids = unit.passive_ids();
    // The binary search relies on passive_ids being sorted in ascending order.
    const bool halving = std::binary_search(ids.begin(), ids.end(), kHalvingKey);
    data::condition_removal_t removal = data::advance_conditions(unit.own_passives_mut(), kind56, halving);
    result.changed = removal.removed;
    // These ids let tick_conditions report the difference between the conditions before the pass
    // and those left after it.
    result.before = std::move(removal.ids);
  }
  auto* log = static_cast<log_t*>(unit::decision_log_of(unit).get());
  if (!log) return;
  const int32_t slow = unit.slow_state();
  // While the unit is slow the flag alternates: with a slow state of 2 it goes from 0 to 2 on one
  // pass and back to 0 on the next. Once the slow state is 0, the flag is cleared. start_turn
  // skips the player's pass when it finds the flag set.
  log->ai_flag = (slow == 0 || log->ai_flag != 0) ? 0 : slow;
}

// Limited traps lose one use a pass; those that run out leave the floor.
void age_traps(system_t::implement_t& battle, unit::advance_conditions_result_ex& result) {
  // The limited traps are collected first, since removing one from battle.lowers while walking its
  // entries would change the container under the loop.
  std::vector<std::shared_ptr<unit::ltrap_t>> traps;
  for (const auto& entry : battle.lowers.entries())
    if (auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(entry.object); trap && trap->limited())
      traps.push_back(std::move(trap));
  bool removed = false;
  for (const auto& trap : traps) {
    trap->rem -= 1;
    // A trap with rem 2 drops to 1 and stays with a fresh label; one with rem 1 drops to 0 and
    // ends.
    if (trap->rem >= 1) {
      result.ticked_traps.push_back(trap);
      continue;
    }
    result.traps_ended = true;
    // The shared pointer keeps the trap alive after its removal from the floor, because
    // report_floor_changes still reads its id and race.
    result.ended_traps.push_back(trap);
    removed |= battle.lowers.remove(trap->id()) > 0;
  }
  // The floor is touched once after the loop, and not at all when no trap actually left it.
  if (removed) battle.lowers.touch();
}

// Timed sensing entries count down; the first one that ends notes the mask
// all of them made before.
void age_sensing(general_t& general, unit::advance_conditions_result_ex& result) {
  uint32_t before = 0;
  // The combined mask has to be taken before the loop erases entries, or the bits of the ended
  // ones would be lost to the report.
  for (const general_t::source_t& source : general.sources) before |= source.word;
  bool ended = false;
  for (auto it = general.sources.begin(); it != general.sources.end();) {
    // Here id serves as the remaining count, and an entry survives at 0: one that starts at 1
    // passes this test once and is erased on the following pass, when it reaches -1.
    it->id -= 1;
    if (it->id >= 0) {
      ++it;
      continue;
    }
    if (!ended) {
      ended = true;
      result.sensing_ended = true;
      result.sensing_mask = before;
    }
    it = general.sources.erase(it);
  }
  // The derived state is rebuilt once, after the last erasure, so it reflects just the surviving
  // sources.
  if (ended) general.recompute();
}

std::unique_ptr<unit::advance_conditions_result_t> advance_player(unit::unit_t& player) {
  // The extended result is returned through its base pointer; tick_conditions gets the floor part
  // back with a dynamic_cast.
  auto result = std::make_unique<unit::advance_conditions_result_ex>();
  advance_shared(player, *result);
  result->sensing_mask = 0;
  // The pass count rises here, before periodic_traps compares it with next_trap_turn later in the
  // same player_turn_end.
  if (system_t::implement_t* battle = battle_of(player))
    battle->player_pass.passes = saturating_add(battle->player_pass.passes, 1);
  data::set_ivalue(kPassCountValue, data::get_ivalue(kPassCountValue) + 1);
  if (!data::dungeon().get().valet_check_set.empty()) data::dungeon().touch().valet_check_set.clear();
  if (auto* log = static_cast<pc_t*>(unit::decision_log_of(player).get()))
    log->extra_action = player.extra_action_state() != 0 ? static_cast<uint8_t>(!log->extra_action) : 0;
  if (system_t::implement_t* battle = battle_of(player)) {
    age_traps(*battle, *result);
    if (battle->general) age_sensing(*battle->general, *result);
  }
  return result;
}

void push_line(act::order_list_t& orders, unit::unit_t& speaker, const message_t& message) {
  if (message.view().empty()) return;
  orders.push_back(act::make_unit_order<act::log_t>(speaker, nullptr, to_string_t(message.str())));
}

// The end of the floor sensing, the traps that ran out and those that went down.
void report_floor_changes(const unit::advance_conditions_result_ex& ex, unit::unit_t& unit,
                          act::order_list_t& orders) {
  system_t::implement_t* battle = battle_of(unit);
  if (ex.sensing_ended && battle && battle->general) {
    uint32_t now = 0;
    for (const general_t::source_t& source : battle->general->sources) now |= source.word;
    // A bit counts as lost when some source had it before the countdown and no surviving source
    // has it. With 0x0A before and 0x02 now, the trap bit is lost and the unit bit is not.
    const auto lost = [&](uint32_t bit) { return (ex.sensing_mask & bit) && !(now & bit); };
    // If both bits end in the same pass, the trap line alone is logged.
    if (lost(kTrapSensing))
      push_line(orders, unit, message_t(kTrapSensingEnds, 0));
    else if (lost(kUnitSensing))
      push_line(orders, unit, message_t(kUnitSensingEnds, 0));
    // The marker order goes out whenever a source ended, even if another source still covers its
    // bits and no line was logged.
    orders.push_back(std::make_shared<act::upd_marker_t>(act::synced(),
                                                         static_cast<int32_t>(battle->general->combined())));
  }
  if (ex.flag_213) {
    message_t message(kFlag213Text, 0);
    unit::coloured_name(message, unit);
    push_line(orders, unit, message);
  }
  for (const auto& trap : ex.ended_traps) {
    // The trap has already left battle.lowers, so its id comes from the pointer kept in the
    // result.
    orders.push_back(std::make_shared<act::del_unit_actor_t>(act::synced(trap->id()), trap->id()));
    message_t message(kTrapGoneText, 0);
    message.replace_name(trap->race ? trap->race.id() : 0);
    push_line(orders, unit, message);
  }
  for (const auto& trap : ex.ticked_traps)
    orders.push_back(std::make_shared<act::footer_t>(act::synced(trap->id()), trap->id(), trap->label()));
}

}  // namespace

std::unique_ptr<unit::advance_conditions_result_t> advance_conditions(unit::unit_t& unit) {
  if (unit.is_player()) return advance_player(unit);
  auto result = std::make_unique<unit::advance_conditions_result_t>();
  advance_shared(unit, *result);
  return result;
}

// Conditions are reported first, then the floor changes. For units other than the player the
// result is the plain type, the cast gives null and the floor part is skipped.
void tick_conditions(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last) {
  const std::unique_ptr<unit::advance_conditions_result_t> result = advance_conditions(unit);
  if (result->changed) {
    report_conditions(orders, unit, result->before, unit.passive_ids(), {}, last);
    refresh_condition_display(orders, unit, last);
  }
  if (const auto* ex = dynamic_cast<const unit::advance_conditions_result_ex*>(result.get()))
    report_floor_changes(*ex, unit, orders);
}

}  // namespace plovik::battle::logic
