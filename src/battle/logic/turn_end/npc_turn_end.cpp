// The turn-end pass of valets and enemies and the application of a report:
// the HP order, the pop-ups and the fall.
#include <cmath>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/records.h"
#include "battle/logic/orders/unit_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/replace/replacement.h"
#include "battle/logic/turn_end/hiding.h"
#include "battle/logic/turn_end/hp_report.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/follow.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {

namespace {

constexpr uint8_t kKeepOneHp = 0x04;
constexpr uint32_t kSilentFall = 0x4000;
constexpr uint32_t kFallCry = 0x200000;
constexpr int32_t kFallReaction = 16;
constexpr uint8_t kBossSide = 0x02;
constexpr double kPopSpacing = 0.25;
constexpr int32_t kTurnEndFollow = 0;

void log_fall(act::order_list_t& orders, unit::unit_t& unit, uint32_t flags) {
  if (flags & kSilentFall) return;
  // The ally test comes first, so an allied unit gets its text even if its race carries the object
  // flag.
  const int32_t text = ally_flags(unit) != 0 ? 139 : (flags & unit::record_word::kObject) ? 183 : 140;
  message_t message(text, 0);
  unit::coloured_name(message, unit);
  orders.push_back(act::make_unit_order<act::log_t>(unit, nullptr, to_string_t(message.str())));
}

// The unit leaves the map with its fall orders.
void fall_from_map(act::order_list_t& orders, unit::unit_t& unit, unit::unit_t* last) {
  // Erasing the unit from battle->units may drop the last other reference, so this pointer keeps
  // it alive for the orders built afterwards.
  const std::shared_ptr<unit::object_t> held = unit.weak_from_this().lock();
  // The unit leaves the registry before the boss sweep below, so it no longer counts among the
  // battle's units there.
  if (system_t::implement_t* battle = battle_of(unit)) battle->units.erase(unit.id());
  const uint32_t flags = unit.race ? unit.race.item_flags() : 0;
  log_fall(orders, unit, flags);
  if (flags & kFallCry) push_reaction(orders, unit, kFallReaction);
  orders.push_back(act::make_unit_order<act::dead_anime_t>(unit, last, unit.id()));
  // A boss's fall takes the other hostile units with it once no boss is left.
  if (foe_flags(unit) & kBossSide) {
    std::shared_ptr<unit::unit_t> actor;
    if (last) actor = std::static_pointer_cast<unit::unit_t>(last->shared_from_this());
    sweep_after_boss_turn(orders, unit, 0.0, actor);
  }
}

// Both streams move by one draw per full turn end, whether or not anything uses the values.
void advance_streams(ai_t& log) {
  log.stream(2).next();
  log.stream(3).next();
}

// The follow step of a unit that follows the player.
void follow_step(unit::unit_t& unit, act::order_list_t& orders) {
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  // Units that aren't npc_unit_t, or that don't follow, have no follow step.
  if (!npc || !npc->follows) return;
  const auto player = battle_of(unit) ? battle_of(unit)->player_unit() : nullptr;
  unit::update_follow(*npc, kTurnEndFollow, orders, player.get());
}

// Both parts matter: +3 and -3 give a total of 0 but still need their pop-ups, while a valet's
// accumulator points raise the total without adding a change.
bool report_due(const turn_end_report_t& report) { return report.total != 0 || !report.changes.empty(); }

}  // namespace

// Turns the collected report into one HP change, a pop-up per listed change and, below 1 HP, the
// fall. True means that the unit has left the registry, so callers need their own reference to go
// on using it.
bool apply_turn_end(turn_end_report_t& report, unit::unit_t* last, act::order_list_t& orders,
                    unit::unit_t& unit) {
  const double base = report_base(report, unit);
  const double cur = unit.clamp_to_hp(base);
  double now = cur + report.total;
  // A gain never lifts the HP past the maximum: a valet's HP store takes any
  // value, so regeneration at full health would otherwise grow it each turn.
  if (report.total > 0 && now > base) {
    now = std::max(cur, base);
    // The total shrinks to what was really gained. With a base of 100, 98 HP and a gain of 5, the
    // HP stops at 100 and the total becomes 2. HP already above the base stays put and the total
    // becomes 0.
    report.total = act::to_int32(std::ceil(now - cur));
  }
  system_t::implement_t* battle = battle_of(unit);
  const bool keep_one = battle && battle->difficulty && (battle->difficulty.flag_byte() & kKeepOneHp);
  // Under this difficulty flag an allied unit can't drop below 1 HP here: 7 HP with a total of -12
  // ends at 1, and the total is rewritten to 1 - 7 = -6 to match.
  if (keep_one && ally_flags(unit) != 0 && now < 1.0) {
    now = 1.0;
    report.total = saturating_add(1, -act::to_int32(std::trunc(cur)));
  }
  // The snapshot is taken before set_hp, so the orders carry the unit as it was before the change.
  const act::unit_snapshot_t snapshot = act::snapshot_of(unit);
  if (report.total != 0) {
    unit.set_hp(now, true, base);
    act::hp_delta_t hp;
    hp.before = cur;
    hp.after = now;
    hp.maximum = base;
    hp.change = report.total;
    // The pinch state is read after set_hp and so belongs to the new HP.
    hp.saturate = unit.in_pinch() ? 1 : 0;
    orders.push_back(
        act::make_unit_order<act::change_hp_t>(unit, nullptr, snapshot, hp, false, report.delay));
  }
  // Pop-ups follow one another at a fixed spacing: a start of 0.05 and a delay of 0.5 put them at
  // 0.55, 0.80, 1.05 and so on.
  double at = report.pop_start + report.delay;
  for (const int32_t change : report.changes) {
    act::hp_delta_t hp;
    hp.change = change;
    orders.push_back(act::make_unit_order<act::pop_hp_t>(unit, nullptr, snapshot, hp, change < 1, at));
    at += kPopSpacing;
  }
  // HP is a floating-point value, and anything below 1 counts as fallen.
  if (unit.hp() >= 1.0) return false;
  fall_from_map(orders, unit, last);
  return true;
}

void valet_turn_end_report(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last,
                           turn_end_report_t& report) {
  if (!report_due(report)) return;
  if (apply_turn_end(report, last, orders, unit)) fall_at_turn_end(orders, unit, kFallOrdinary);
}

void enemy_turn_end_report(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last,
                           turn_end_report_t& report) {
  if (!report_due(report)) return;
  if (apply_turn_end(report, last, orders, unit))
    fall_at_turn_end(orders, unit, report.cause == kFallSpecial ? kFallSpecial : kFallOrdinary);
}

void valet_turn_end(unit::unit_t& valet, act::order_list_t& orders, unit::unit_t* last, bool extra) {
  // Keeps the valet alive through the report, since its fall erases it from the registry before
  // fall_at_turn_end uses it.
  const std::shared_ptr<unit::object_t> held = valet.weak_from_this().lock();
  turn_end_report_t report;
  // Without extra, the valet gets its effects and their report alone: no settling, follow step,
  // condition countdown or regeneration, and no check that the battle is undecided.
  if (!extra) {
    turn_end_effects(valet, orders, last, report, kAllEffects);
    valet_turn_end_report(valet, orders, last, report);
    return;
  }
  if (!battle_undecided()) return;
  ai_t* log = static_cast<ai_t*>(unit::decision_log_of(valet).get());
  // The old mark is read before it is set below. A valet that was not settled yet, or has no log,
  // gets no accumulator points in this pass.
  const bool was_settled = log && log->settled != 0;
  if (log) {
    log->scratch.clear();
    log->settled = 1;
    advance_streams(*log);
  }
  follow_step(valet, orders);
  tick_conditions(valet, orders, last);
  turn_end_effects(valet, orders, last, report, kAllEffects);
  if (was_settled && !valet.has_passive(kNoRegenerationKind) && valet.hp() >= 1.0) {
    const double base = report_base(report, valet);
    // With the player's TP at 0 nothing new is added, but whole points already in the accumulator
    // are still paid out below.
    if (unit::player_tp_raw() > 0) natural_regeneration(valet, base);
    const int32_t points = accumulator_points(valet);
    // The points go into the total but not into changes, so the HP moves without a pop-up of its
    // own.
    report.total = saturating_add(report.total, points);
    if (points < 0 && report.cause == -1) report.cause = kRegenerationCause;
  }
  valet_turn_end_report(valet, orders, last, report);
}

void enemy_turn_end(unit::unit_t& enemy, act::order_list_t& orders, unit::unit_t* last) {
  const std::shared_ptr<unit::object_t> held = enemy.weak_from_this().lock();
  // This order goes out even when the battle is already decided; everything after it is skipped in
  // that case.
  orders.push_back(act::make_unit_order<act::on_enemy_t>(enemy, last));
  if (!battle_undecided()) return;
  ai_t* log = static_cast<ai_t*>(unit::decision_log_of(enemy).get());
  if (log) {
    log->settled = 1;
    advance_streams(*log);
    log->scratch.clear();
  }
  // Hiding comes before the countdowns, so cond_value and the timed conditions stand still while
  // the enemy stays hidden.
  if (enemy.has_passive(kHidingKind) && hiding_step(enemy, orders, last)) return;
  if (log && log->cond_value > 0) --log->cond_value;
  follow_step(enemy, orders);
  tick_conditions(enemy, orders, last);
  turn_end_report_t report;
  turn_end_effects(enemy, orders, last, report, kAllEffects);
  // Unlike a valet, an enemy gets no accumulator step here; its report holds what turn_end_effects
  // put there.
  enemy_turn_end_report(enemy, orders, last, report);
}

}  // namespace plovik::battle::logic
