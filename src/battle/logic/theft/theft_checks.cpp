// The tests the stealing and taking kinds and their verdicts share: room
// for one more item, something to steal, purse room and money to take.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/theft/theft_kinds.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "data/inventory.h"

namespace plovik::battle::logic {
namespace theft_checks_local {

constexpr uint8_t kCarriesMoreBit = 0x02;  // foe_flags: an enemy that steals while it carries items
constexpr int32_t kPurseLimit = 2147483647;

// An item the thief would take: it has a record and, for a special thief,
// the special category; worn sealed equipment never leaves the bag.
bool stealable(const data::item_t& item, bool special) {
  if (!item.unit || item.sealed_and_worn()) return false;
  return !special || item.unit.category() == kSpecialCategory;
}

}  // namespace theft_checks_local
using namespace theft_checks_local;

bool thief_has_room(unit::unit_t& unit) {
  if (ally_flags(unit) != 0) return !data::bag().full();
  unit::enemy_unit_t* enemy = enemy_of(unit);
  if (!enemy) return false;
  return (foe_flags(unit) & kCarriesMoreBit) || enemy->state().items.empty();
}

bool has_stealable(unit::unit_t& victim, data::skill_record_t, data::unit_record_t thief_kind) {
  const bool special = is_special_thief(thief_kind);
  if (ally_flags(victim) != 0) {
    const data::inventory_t& bag = data::bag();
    return std::any_of(bag.begin(), bag.end(),
                       [&](const data::item_t& item) { return stealable(item, special); });
  }
  unit::enemy_unit_t* enemy = enemy_of(victim);
  if (!enemy) return false;
  // A special thief finds something on any enemy not robbed yet.
  if (special && !(victim.ai_log && victim.ai_log->stolen)) return true;
  // Carried equipment is never worn, so only the record and category count.
  return enemy->any_item([&](const data::item_t& item) { return stealable(item, special); });
}

int32_t purse_room(unit::unit_t& unit) {
  if (ally_flags(unit) != 0) {
    const int64_t room = static_cast<int64_t>(money_cap()) - player_money();
    return static_cast<int32_t>(std::clamp<int64_t>(room, 0, kPurseLimit));
  }
  if (unit::enemy_unit_t* enemy = enemy_of(unit)) {
    const std::optional<int32_t>& carried = enemy->state().carried;
    return kPurseLimit - (carried ? std::max(*carried, 0) : 0);
  }
  return 0;
}

bool can_take_money(unit::unit_t& user, unit::unit_t& target) {
  if ((ally_flags(user) & kAllyPlayer) || (ally_flags(target) & kAllyValet)) return false;
  // Money taken inside the party would only move between the player's own
  // purses: refused like a full purse.
  if (ally_flags(user) != 0 && ally_flags(target) != 0) return false;
  if (purse_room(user) < 1) return false;
  if (unit::enemy_unit_t* enemy = enemy_of(user)) {
    const std::optional<int32_t>& carried = enemy->state().carried;
    if (carried && *carried > 0) return false;
  }
  return true;
}

bool has_money(unit::unit_t& target, data::skill_record_t row) {
  if (row_amount(row, target.level()) <= 0) return false;
  if (ally_flags(target) != 0) return player_money() > 0;
  if (unit::enemy_unit_t* enemy = enemy_of(target)) {
    skill_row_t as_take = take_row(row);
    as_take.effect = unit::enemy_unit_t::kTakeEffect;
    return enemy->carried_amount(as_take) > 0;
  }
  return false;
}

}  // namespace plovik::battle::logic
