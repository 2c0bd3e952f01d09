// What the stealing and taking kinds share: the sides of thief and victim,
// the purses, the cost rule of a taking row and their log lines.
#pragma once

#include <cstdint>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"
#include "data/records.h"

namespace plovik::battle {
class message_t;
}
namespace plovik::battle::act {
class action_t;
}
namespace plovik::battle::unit {
class unit_t;
class enemy_unit_t;
}  // namespace plovik::battle::unit

namespace plovik::battle::logic {

class ai_t;

// The side bits of ally_flags the kinds test.
inline constexpr uint8_t kAllyPlayer = 0x01;
inline constexpr uint8_t kAllyValet = 0x02;
// Passive 12 keeps the party's bag and purse safe from thieves.
inline constexpr int32_t kTheftGuardPassive = 12;

// The category a special thief takes, and its mark (byte +72 bit 1 of the kind record).
inline constexpr int32_t kSpecialCategory = 0x21000060;
bool is_special_thief(data::unit_record_t kind);

// The unit as an enemy carrying items and money, or null.
unit::enemy_unit_t* enemy_of(unit::unit_t& unit);
// The unit's decision log, made when absent; null for units without one.
ai_t* ai_of(unit::unit_t& unit);
// Keeps an enemy thief running for at least ten turns.
void flee_after_theft(unit::unit_t& thief);

// The player's money and its cap (configuration 8).
int32_t player_money();
int32_t money_cap();

// The row as the enemy's purse reads it, and the amount its cost rule
// (+32) takes at a level.
skill_row_t take_row(data::skill_record_t row);
int32_t row_amount(data::skill_record_t row, int32_t level);

// The memo's answer for the victim: `test` decides at its first test in the use.
template <class Test>
bool remembered(has_is_hit_t& kind, unit::unit_t& victim, Test&& test) {
  const auto found = kind.memo.find(&victim);
  if (found != kind.memo.end()) return found->second;
  return kind.memo.emplace(&victim, test()).first->second;
}

// A hit victim's side chooses the step: the party's bag or purse, or an enemy's.
template <class Kind>
bool rob(Kind& kind, act::subject_t& subject, participant_t& target, bool (Kind::*from_party)(participant_t&),
         bool (Kind::*from_enemy)(participant_t&, unit::enemy_unit_t&)) {
  if (subject.hit < 2 || !kind.is_hit(target)) return false;
  unit::unit_t& victim = *target.unit_ptr;
  if (ally_flags(victim) != 0) return (kind.*from_party)(target);
  if (unit::enemy_unit_t* enemy = enemy_of(victim)) return (kind.*from_enemy)(target, *enemy);
  return false;
}

}  // namespace plovik::battle::logic
