// Code 62: taking money, from the player or from an enemy.
#include <algorithm>
#include <cstdint>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/theft/theft_kinds.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/script_variables.h"
#include "plib/saturate.h"

namespace plovik::battle::logic {
namespace take_local {

enum take_message : int32_t { kMoneyGained = 270, kMoneyTakenByFoe = 271, kTakeFailed = 272 };

void log_money(act::action_t& act, int32_t id, int32_t amount) {
  message_t line(id, 0);
  line.replace_num(amount);
  push_message_line<4>(act, line);
}

}  // namespace take_local
using namespace take_local;

// The user's unit is tested for null here because the later steps use it unchecked, and rob calls
// this test before either step. The victim's purse is looked at once and remembered, so a second
// call for the same victim gives that answer again even after money has moved.
bool take_t::is_hit(participant_t& target) {
  unit::unit_t* victim = target.unit_ptr;
  unit::unit_t* thief = user ? user->unit_ptr : nullptr;
  if (!victim || !thief || victim->race_flag() || !can_take_money(*thief, *victim)) return false;
  return remembered(*this, *victim, [&] { return has_money(*victim, row); });
}

bool take_t::apply(act::subject_t& subject, participant_t& target) {
  return rob(*this, subject, target, &take_t::take_from_party, &take_t::take_from_enemy);
}

// Success means money really arrived: an amount below 1, a player purse with no room or an enemy
// that adds nothing returns false without a log line, and the calling step logs the failure.
bool take_t::receive_money(participant_t& target, int32_t amount) {
  if (amount < 1) return false;
  unit::unit_t& thief = *user->unit_ptr;
  if (ally_flags(thief) != 0) {
    const int32_t before = player_money();
    // With 900 held, a cap of 1000 and an amount of 200, after is 1000 and the logged gain is 100.
    // A purse already above the cap gives a negative gain, refused below before anything is
    // written.
    const int32_t after = std::min(saturating_add(before, amount), money_cap());
    const int64_t gain = static_cast<int64_t>(after) - before;
    if (gain < 1) return false;
    data::set_ivalue(data::kMoney, after);
    target.money_taken = 1;
    log_money(*act, kMoneyGained, saturate_int32(static_cast<double>(gain)));
    return true;
  }
  unit::enemy_unit_t* enemy = enemy_of(thief);
  if (!enemy) return false;
  const int32_t added = enemy->add_carried(amount);
  if (added < 1) return false;
  target.money_taken = 1;
  log_money(*act, kMoneyTakenByFoe, added);
  flee_after_theft(thief);
  return true;
}

bool take_t::take_from_party(participant_t& target) {
  unit::unit_t& victim = *target.unit_ptr;
  if (!victim.has_passive(kTheftGuardPassive)) {
    const int32_t before = player_money();
    // A row amount of 500 against a purse of 300 takes 300; an empty purse gives 0, which
    // receive_money refuses.
    const int32_t taken = std::min(row_amount(row, victim.level()), before);
    if (receive_money(target, taken)) {
      // The player pays only once the thief has received the money, so a refused transfer costs
      // nothing.
      const int32_t after = saturating_add(before, -taken);
      if (after != player_money()) data::set_ivalue(data::kMoney, after);
      return true;
    }
  }
  push_unit_line<4>(*act, kTakeFailed, *user->unit_ptr);
  return false;
}

bool take_t::take_from_enemy(participant_t& target, unit::enemy_unit_t& enemy) {
  // Only a taking row takes anything; at most what the thief's purse holds: the enemy keeps the rest.
  const int32_t room = std::max(purse_room(*user->unit_ptr), 0);
  const int32_t taken = enemy.take_carried(take_row(row), room);
  if (receive_money(target, taken)) return true;
  push_unit_line<4>(*act, kTakeFailed, *user->unit_ptr);
  return false;
}

}  // namespace plovik::battle::logic
