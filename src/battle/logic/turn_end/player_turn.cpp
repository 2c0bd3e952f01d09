// The player's turn start: every decision log reset, then the player's own
// pass (conditions, traps, effects, DP, valet turns, hunger, regeneration,
// starvation) and the HP change that may end the battle.
#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/display_token.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/helpers/unit_counts.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_orders.h"
#include "battle/logic/turn_end/hp_report.h"
#include "battle/logic/turn_end/player_steps.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/logic/use/use_ids.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/script_variables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {

namespace {

constexpr int32_t kHealBlockPassive = 82;
constexpr int32_t kHungerStepKind = 10;
constexpr int32_t kTrapLayingKind = 14;
// A battle state of exactly 2 (the MP-free mark alone) stops the DP rise, the
// valet turns and the starvation flag's weight.
constexpr uint8_t kMpFreeState = 2;
constexpr size_t kHealBlockValue = 25;
// The counter is a signed 10-bit field, so 511 is its largest value; one more step would read back
// as -512.
constexpr int32_t kValetTurnLimit = 511;
constexpr int32_t kLossText = 250;
constexpr int32_t kLowReaction = 33;
constexpr int32_t kEmptyReaction = 34;

constexpr uint32_t kHungerStepConfig = 84;
constexpr uint32_t kHungerBoostConfig = 86;
constexpr uint32_t kHungerLimitConfig = 87;
constexpr uint32_t kStarvationConfig = 83;

int32_t counter_of(const data::unit_ref_t& ref) {
  // Takes bits 10 to 19 and extends their sign: 511 stays 511, 512 becomes -512 and 1023 becomes
  // -1.
  const int32_t field = (ref.packed >> 10) & 0x3FF;
  return field >= 512 ? field - 1024 : field;
}
int32_t low_field_of(const data::unit_ref_t& ref) {
  const int32_t field = ref.packed & 0x3FF;
  return field >= 512 ? field - 1024 : field;
}

void raise_dp(unit::unit_t& player, act::order_list_t& orders, unit::unit_t* last) {
  const int32_t cur = unit::player_dp_raw();
  // A negative DP counts as 0, so the first rise gives 1; the player's maximum caps the result.
  const int32_t next = std::min(saturating_add(std::max(cur, 0), 1), unit::player_max_dp(player));
  if (next == cur) return;
  // The locked skills have to be listed before set_player_dp, or the ones this rise unlocks could
  // no longer be told apart.
  const std::vector<int32_t> locked = dp_locked_skills(player);
  unit::set_player_dp(next);
  orders.push_back(std::make_shared<act::change_dp_t>(act::synced(), next));
  announce_dp_skills(player, orders, last, locked);
}

void count_valet_turn(system_t::implement_t& battle, act::order_list_t& orders) {
  data::unit_ref_t& ref = data::dung2_unit_ref();
  // The count stops at the limit and is skipped when no unit is referenced, yet the order below is
  // still sent with the current fields.
  if (ref.id != data::unit_ref_t::kNone && counter_of(ref) < kValetTurnLimit) data::packed_level_add(ref, 1);
  if (!battle.player_unit()) return;
  orders.push_back(
      std::make_shared<act::change_valet_turn_t>(act::synced(), ref.id, counter_of(ref), low_field_of(ref)));
}

// The hunger step of one pass: the configured step adjusted by kind-10
// passives of every live valet and the player, then by the floor's boosts.
int32_t hunger_step(system_t::implement_t& battle, unit::unit_t& player) {
  int32_t step = config_int(kHungerStepConfig, 20);
  const auto adjust = [&](unit::unit_t& unit) {
    for (const auto& [row, count] : counted_passives(unit, kHungerStepKind))
      step = std::max(act::to_int32(static_cast<double>(step) + static_cast<double>(count) * key2(row)),
                      key(row));
  };
  battle.for_each_valet([&](const auto& valet) {
    if (valet && valet->hp() >= 1.0) adjust(*valet);
  });
  adjust(player);
  const auto& pass = battle.player_pass;
  // The floor's boost and the pass's own factor compound, each truncated: 20 with a boost of 0.5
  // gives 30, and a factor of 1 then gives 60. min_hunger_step bounds both results from below.
  if (battle.accel_hungry)
    step = std::max(pass.min_hunger_step,
                    act::to_int32(std::trunc(step * (config_double(kHungerBoostConfig, 0.0) + 1.0))));
  if (pass.hunger_factor != 0.0f)
    step = std::max(pass.min_hunger_step, act::to_int32(std::trunc(step * (pass.hunger_factor + 1.0))));
  return step;
}

// Hunger, TP, regeneration and starvation of a settled pass.
void feed(system_t::implement_t& battle, unit::unit_t& player, act::order_list_t& orders,
          turn_end_report_t& report) {
  auto& pass = battle.player_pass;
  const double base = report_base(report, player);
  const int32_t tp = std::clamp(unit::player_tp_raw(), 0, config_int(kMaxTpConfig, 1));
  data::dung2_t& run = data::dung2();
  // TP above the value stored by the last feeding pass means the player has gained some since;
  // hunger then restarts from 0 instead of growing.
  const bool risen = run.first_value < tp;
  run.first_value = tp;
  // The weight scales starvation: 2 for the flag outside the MP-free state, plus 1 for empty TP,
  // so 3 at most.
  double weight = (battle.battle_state != kMpFreeState && pass.starve_flag) ? 2.0 : 0.0;
  if (unit::player_tp_raw() < 1) {
    if (!risen) {
      pass.hunger = 0;
      weight += 1.0;
    }
  } else if (risen) {
    pass.hunger = 0;
  } else {
    pass.hunger = saturating_add(pass.hunger, hunger_step(battle, player));
    if (pass.hunger >= config_int(kHungerLimitConfig, 200)) {
      // Hunger past the limit isn't carried over: 190 plus a step of 20 reaches 210 against a
      // limit of 200, costs one TP and restarts at 0.
      pass.hunger = 0;
      // Read before the drop, because tp_drop_reaction needs both sides of the change to see a
      // threshold crossed.
      const int32_t before = unit::player_tp();
      unit::set_player_tp(unit::player_tp_raw() - 1);
      orders.push_back(std::make_shared<act::change_tp_t>(act::synced(player.id()), player.id(),
                                                          unit::player_tp(), unit::player_max_tp()));
      if (const int32_t occasion = tp_drop_reaction(before, unit::player_tp()))
        push_reaction(orders, player, occasion);
    }
  }
  // TP is read again after the hunger step. If that step took the last point, there is no
  // regeneration now, and with a weight of 0 no starvation yet either.
  if (unit::player_tp_raw() >= 1 && weight == 0.0) natural_regeneration(player, base);
  if (weight > 0.0) starvation(player, base, weight);
  const int32_t points = accumulator_points(player);
  if (points == 0) return;
  report.total = saturating_add(report.total, points);
  if (points < 0) {
    // Lost points get a pop-up through changes; regained points only move the total.
    report.changes.push_back(points);
    if (report.cause == -1) report.cause = kRegenerationCause;
  }
}

}  // namespace

int32_t tp_drop_reaction(int32_t before, int32_t after) {
  // Emptying is tested first, so a drop from 12 to 0 gives the empty reaction and not the low one.
  if (after < 1 && before > 0) return kEmptyReaction;
  // Reacts to crossing a threshold, not to being under it: 21 to 20 and 11 to 10 count, 15 to 12
  // doesn't.
  if ((after <= 10 && 10 < before) || (after <= 20 && 20 < before)) return kLowReaction;
  return 0;
}

void starvation(unit::unit_t& player, double base, double weight) {
  // With 0.05 from the config, a base of 100 and a weight of 2 this gives -10000.
  // add_to_accumulator first drops any regeneration saved up there.
  const double r = config_double(kStarvationConfig, 0.05) * base * -1000.0 * weight;
  add_to_accumulator(player, act::to_int32(std::trunc(r)));
}

void loss_countdown(unit::unit_t& player, act::order_list_t& orders, unit::unit_t* last) {
  system_t::implement_t* battle = battle_of(player);
  if (!battle || !battle->general || !battle->general->loss) return;
  auto& loss = battle->general->loss;
  loss->value = saturating_add(loss->value, -1);
  // A value of 3 lasts two more passes and ends on the third, when it reaches 0.
  if (loss->value >= 1) return;
  // Clearing the entry stops the countdown, so the closing orders are sent once.
  loss.reset();
  message_t message(kLossText, 0);
  unit::coloured_name(message, player);
  orders.push_back(std::make_shared<act::show_loss_t>(act::synced(last ? last->id() : 0), false));
  orders.push_back(act::make_unit_order<act::log_t>(player, nullptr, to_string_t(message.str())));
}

void periodic_traps(unit::unit_t& player, act::order_list_t& orders, unit::unit_t* last) {
  system_t::implement_t* battle = battle_of(player);
  if (!battle) return;
  auto& pass = battle->player_pass;
  const auto entries = player.passives_of(kTrapLayingKind);
  if (entries.empty()) {
    // 0 means that no laying is scheduled, so a player who regains such a passive starts with a
    // fresh interval.
    pass.next_trap_turn = 0;
    return;
  }
  if (pass.passes < pass.next_trap_turn) return;
  int32_t traps = count_kind4_traps(*battle).all;
  int32_t add = 0;
  int32_t every = INT32_MAX;
  for (const data::passive_record_t& row : entries) {
    // Interval (+16), batch (+20) and cap (+24).
    const int32_t k = std::clamp(saturating_add(key3(row), -traps), 0, std::max(0, key2(row)));
    traps = saturating_add(traps, k);
    add = saturating_add(add, k);
    // The shortest interval among the rows sets the next laying for all of them.
    every = std::min(every, key(row));
  }
  if (every == INT32_MAX) every = 1;
  // On the first pass with the passive next_trap_turn is still 0, so the schedule is set below and
  // nothing is laid yet.
  if (add > 0 && pass.next_trap_turn != 0) {
    auto token = new_display_token();
    if (turn_end_hooks().lay_traps) turn_end_hooks().lay_traps(*battle, add, token);
    orders.push_back(std::make_shared<act::discard_t>(act::synced(last ? last->id() : 0), std::move(token)));
  }
  // The result is kept at 1 or more because 0 stands for unscheduled. At pass 12 with an interval
  // of 10 the next laying is due at pass 22.
  pass.next_trap_turn = std::max(1, saturating_add(pass.passes, every > 0 ? every : 1));
}

// Conditions tick first, which also raises the pass count that periodic_traps reads; effects and
// feeding then fill one report, which is applied at the end.
void player_turn_end(unit::unit_t& player, act::order_list_t& orders, unit::unit_t* last) {
  if (!battle_undecided()) return;
  system_t::implement_t* battle = battle_of(player);
  if (!battle) return;
  const std::shared_ptr<unit::object_t> held = player.weak_from_this().lock();
  auto* log = static_cast<log_t*>(unit::decision_log_of(player).get());
  // Read before the mark is set: a player not settled before this pass gets no DP rise, valet turn
  // or feeding in it.
  const bool was_settled = log && log->settled != 0;
  if (log) log->settled = 1;

  tick_conditions(player, orders, last);
  loss_countdown(player, orders, last);
  periodic_traps(player, orders, last);
  turn_end_report_t report;
  turn_end_effects(player, orders, last, report, kAllEffects);

  if (was_settled && battle->battle_state != kMpFreeState) {
    raise_dp(player, orders, last);
    count_valet_turn(*battle, orders);
  }

  general_t* general = battle->general.get();
  const int32_t heal_block = general ? general->mirrored_value : 0;
  // A negative value becomes 1 here, copied to the script variable. Feeding is skipped for this
  // pass, and the nonzero value then blocks gains below.
  if (heal_block < 0) {
    general->mirrored_value = 1;
    if (data::get_ivalue(kHealBlockValue) != 1) data::set_ivalue(kHealBlockValue, 1);
    battle->player_pass.hunger = 0;
  } else if (was_settled && !player.has_passive(kNoRegenerationKind) && player.hp() >= 1.0) {
    feed(*battle, player, orders, report);
  }

  if (report.total == 0 && report.changes.empty()) return;
  const bool blocked = (general && general->mirrored_value != 0) || player.has_passive(kHealBlockPassive);
  // The block removes a net gain but lets a net loss through unchanged.
  if (blocked) report.total = std::min(report.total, 0);
  if (report.total == 0 && report.changes.empty()) return;
  if (!apply_turn_end(report, last, orders, player)) return;
  // Reached only after a fall. The player is already out of the registry, so held keeps the object
  // alive for leave_floor and the defeat record.
  leave_floor(orders, player);
  killer_record_t killer{static_cast<int32_t>(report.cause_info[0]), report.cause_info[1]};
  if (auto* as_player = dynamic_cast<unit::player_unit_t*>(&player))
    record_player_defeat(nullptr, *as_player, report.cause, &killer);
}

act::order_list_t start_turn(system_t& system) {
  act::order_list_t orders;
  auto& battle = static_cast<system_t::implement_t&>(system);
  // The logs are reset in a loop of their own, so the player's pass below starts with the reset
  // done for the whole registry.
  for (const auto& [id, unit] : battle.units)
    if (unit)
      if (auto* log = static_cast<log_t*>(unit::decision_log_of(*unit).get())) log->reset();
  if (const auto player = battle.player()) {
    auto* log = static_cast<log_t*>(unit::decision_log_of(*player).get());
    // A nonzero flag costs the player this pass. While the slow state lasts it is cleared in
    // exchange, so the skip isn't repeated on its account at the next start.
    if (!log || log->ai_flag == 0) {
      player_turn_end(*player, orders, nullptr);
    } else if (player->slow_state() != 0) {
      log->ai_flag = 0;
    }
  }
  battle.valets_act = true;
  battle.enemies_act = true;
  return orders;
}

}  // namespace plovik::battle::logic
