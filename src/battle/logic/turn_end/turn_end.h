// The end-of-turn pass of valets, enemies and floor units and the player's
// turn start: condition countdowns, per-turn HP effects and their reports,
// regeneration, hunger, DP, periodic traps and the falls they cause.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/rules_link.h"
#include "battle/unit/advance_result.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic {

// One unit's HP changes of one pass, summed and listed as they were reported.
struct turn_end_report_t {
  // What relative effects multiply; the maximum HP once first needed.
  double base = std::numeric_limits<double>::quiet_NaN();
  // Sum of the whole-point changes (positive heals).
  int32_t total = 0;
  // Every whole-point change in report order, one pop-up each.
  std::vector<int32_t> changes;
  // The first hurting change's cause; -1 until one hurts.
  int32_t cause = -1;
  uint32_t cause_info[2] = {0, 0};
  // Seconds the report's log lines wait; the first pop-up waits delay + pop_start.
  double delay = 0.0;
  double pop_start = 0.0;
};

// Mode bits of turn_end_effects.
inline constexpr int32_t kPassiveEffects = 1;
inline constexpr int32_t kZoneEffects = 2;
inline constexpr int32_t kAllEffects = kPassiveEffects | kZoneEffects;

// The turn-end pass of one valet; `extra` false runs the effects and report only.
void valet_turn_end(unit::unit_t& valet, act::order_list_t& orders, unit::unit_t* last, bool extra);
void enemy_turn_end(unit::unit_t& enemy, act::order_list_t& orders, unit::unit_t* last);

// Counts the unit's conditions down one turn and reports what ended.
void tick_conditions(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last);

// One turn of the unit's timed conditions (the player's form for the player).
std::unique_ptr<unit::advance_conditions_result_t> advance_conditions(unit::unit_t& unit);

// Collects the passive, condition and zone HP effects into the report and
// reports each sum (mode: kPassiveEffects, kZoneEffects).
void turn_end_effects(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last,
                      turn_end_report_t& report, int32_t mode);

// Applies the report's total with its HP order and pop-ups; true when the unit fell.
bool apply_turn_end(turn_end_report_t& report, unit::unit_t* last, act::order_list_t& orders,
                    unit::unit_t& unit);

// Apply and present a valet's or an enemy's report, with the fall that follows.
void valet_turn_end_report(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last,
                           turn_end_report_t& report);
void enemy_turn_end_report(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last,
                           turn_end_report_t& report);

// The player's turn start: resets every decision log and runs the player's pass.
act::order_list_t start_turn(system_t& battle);
void player_turn_end(unit::unit_t& player, act::order_list_t& orders, unit::unit_t* last);

// Steps of the player's pass.
void loss_countdown(unit::unit_t& player, act::order_list_t& orders, unit::unit_t* last);
void periodic_traps(unit::unit_t& player, act::order_list_t& orders, unit::unit_t* last);
void starvation(unit::unit_t& player, double base, double weight);

// Fills the rules-table entries and turn hooks this pass serves.
void register_turn_end(rules_table_t& rules);
// Fills the turn-end effects' periodic and zone attacks with the attack rule.
void register_turn_end_attacks();

}  // namespace plovik::battle::logic
