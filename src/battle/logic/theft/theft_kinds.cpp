/*
 * Turns a skill row's effect code into the object that carries out the theft, and rates possible
 * targets for the same three codes. The steal and take ratings rest on shared permission, room and
 * content tests, and register_theft has to run before the evaluator table can offer any of the
 * three.
 */
#include "battle/logic/theft/theft_kinds.h"

#include <memory>

#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/unit/unit.h"
#include "data/removable_passives.h"

namespace plovik::battle::logic {
namespace theft_kinds_local {

enum theft_code : int32_t { kOust = 23, kSteal = 37, kTake = 62 };
constexpr uint8_t kBossBit = 0x02;
enum theft_verdict : int32_t { kGood = 0, kGoodFacing = 1, kNotGood = 2 };

}  // namespace theft_kinds_local
using namespace theft_kinds_local;

kind_ptr make_theft_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                         data::skill_record_t item) {
  // An empty row has no type to switch on, so it leaves first.
  if (!row) return nullptr;
  switch (row.type()) {
    case kOust:
      return std::make_unique<oust_t>(act, user, use, row, item);
    case kSteal:
      return std::make_unique<steal_t>(act, user, use, row, item);
    case kTake:
      return std::make_unique<take_t>(act, user, use, row, item);
    default:
      return nullptr;
  }
}

// Works on side bits: a valet (0x02) against an enemy (0) passes, as does an enemy against the
// player (0x01), while a valet against the player fails the last test because both have a side.
bool may_steal_from(unit::unit_t& thief, unit::unit_t& victim) {
  if ((ally_flags(thief) & kAllyPlayer) || (ally_flags(victim) & kAllyValet)) return false;
  return !(ally_flags(thief) != 0 && ally_flags(victim) != 0);
}

int32_t steal_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row, int32_t previous) {
  if (!target.race_flag() && may_steal_from(user, target) && thief_has_room(user) &&
      has_stealable(target, row, user.race))
    return kGood;
  // For a user with foe bit 0x02 a previous verdict of 1 turns into 2; with a previous 0 or 2, or
  // without the bit, the answer is 1.
  return (foe_flags(user) & kBossBit) && previous == kGoodFacing ? kNotGood : kGoodFacing;
}

int32_t take_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row) {
  if (!target.race_flag() && can_take_money(user, target) && has_money(target, row)) return kGood;
  return kGoodFacing;
}

int32_t oust_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t) {
  if (target.race_flag()) return kNotGood;
  const data::condition_set_t* own = target.own_passives();
  return own && data::any_removable_passive(*own, ally_flags(user) & kAllyValet) ? kGood : kNotGood;
}

void register_theft(rules_table_t&) {
  // steal_worth takes the previous verdict as a fourth argument, unlike the other two, and is
  // stored straight into its slot instead of through set_evaluator.
  evaluation_table().evaluators[static_cast<size_t>(evaluator_slot(kSteal))] = &steal_worth;
  set_evaluator(kTake, &take_worth);
  set_evaluator(kOust, &oust_worth);
}

}  // namespace plovik::battle::logic
