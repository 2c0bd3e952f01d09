// Code 37: stealing one item, from the player's bag or from an enemy.
#include <array>
#include <cstdint>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/theft/theft_draws.h"
#include "battle/logic/theft/theft_kinds.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/queries.h"

namespace plovik::battle::logic {
namespace steal_local {

using battle_t = system_t::implement_t;

constexpr double kWornWeight = 20.0;
constexpr uint32_t kFindChanceConfig = 76;
constexpr double kFindChanceDefault = 0.1;
enum steal_message : int32_t { kStolenByFoe = 111, kStolen = 194, kStealFailed = 224 };

// The categories a random find picks from, some twice.
constexpr std::array<int32_t, 13> kFindCategories = {
    0x21000020, 0x21000021, 0x21000022, 0x21000023, 0x21000024, 0x21000030, 0x21000030,
    0x21000040, 0x21000060, 0x21000061, 0x21000061, 0x21000062, 0x21000062};

// Covers equipment (7 to 9) and stacking items (6, 10 and 11).
bool is_item_type(int32_t type) { return type >= 6 && type <= 11; }

// Id classes (bits 24 to 31) a random find never yields.
bool findable_class(int32_t id) {
  // Shifting as unsigned keeps the class in 0 to 255: 0x21000020 gives 33, which is allowed.
  const int32_t id_class = static_cast<int32_t>(static_cast<uint32_t>(id) >> 24);
  return id_class != 0 && id_class != 1 && id_class != 38 && id_class != 41 && id_class != 42;
}

int32_t floor_level(const battle_t* battle) { return battle && battle->floor ? battle->floor->level : 0; }

// A new item of the record, as a thief finds it: equipment not worn, other
// items one piece.
data::item_t new_item(data::unit_record_t record) {
  data::item_t item(record, 0);
  if (item.is_equipment()) item.count_or_owner = 0;
  return item;
}

// An item the floor's drop table could hold, of a category drawn at random.
data::item_t random_find(battle_t* battle) {
  // The chance, the category and the record come from this local engine, while the item's own
  // rolls further down use the battle's racq.
  theft_engine_t engine;
  if (!engine.chance(config_double(kFindChanceConfig, kFindChanceDefault))) return {};
  const int32_t last = static_cast<int32_t>(kFindCategories.size()) - 1;
  // One category is drawn before the records are looked at; if no record of it can drop at this
  // level, the find comes back empty with no second draw.
  const int32_t category = kFindCategories[static_cast<size_t>(engine.between(0, last))];
  const int32_t level = floor_level(battle);
  std::vector<weighted_entry_t<data::unit_record_t>> candidates;
  for (const data::dropped_record_t record : data::drop_records()) {
    const int32_t id = record.id();
    if (id < 0 || !findable_class(id)) continue;
    const double rate = data::drop_rate(record, level);
    // The negated test drops a NaN rate as well as zero and negative ones.
    if (!(rate > 0.0)) continue;
    const data::unit_record_t unit = data::find_unit_record(id);
    if (!unit || !is_item_type(unit.type()) || unit.category() != category) continue;
    candidates.push_back({rate, unit});
  }
  if (candidates.empty()) return {};
  data::item_t item = new_item(engine.pick(candidates));
  if (!battle) return item;
  if (item.is_equipment()) {
    // Equipment is randomized only with a floor record at hand; without one it stays as new_item
    // made it.
    if (battle->floor && battle->floor_record()) item.randomize(battle->floor_record(), battle->racq);
  } else {
    item.set_count(item.unit.initial_stack());
    item.roll_identified(battle->racq);
  }
  return item;
}

// An item of the configured weighted list.
data::item_t configured_find(battle_t* battle) {
  if (!battle) return {};
  // The pick draws on the battle's ritem, so this find needs a battle. A pick with no record, or
  // of a type outside 6 to 11, gives an empty item, which steal_from_enemy sees as id 0.
  const data::unit_record_t record = data::find_unit_record(data::random_config_pick(false, battle->ritem));
  if (!record || !is_item_type(record.type())) return {};
  return new_item(record);
}

}  // namespace steal_local
using namespace steal_local;

bool steal_t::is_hit(participant_t& target) {
  unit::unit_t* victim = target.unit_ptr;
  unit::unit_t* thief = user ? user->unit_ptr : nullptr;
  if (!victim || !thief || victim->race_flag()) return false;
  // These tests run anew on each call; only the search for something stealable goes through
  // remembered.
  if (!may_steal_from(*thief, *victim) || !thief_has_room(*thief)) return false;
  return remembered(*this, *victim, [&] { return has_stealable(*victim, row, thief->race); });
}

// The two ways of stealing are passed to rob as member pointers: one works on the player's bag,
// the other on an enemy's items. Both end in hand_over.
bool steal_t::apply(act::subject_t& subject, participant_t& target) {
  return rob(*this, subject, target, &steal_t::steal_from_party, &steal_t::steal_from_enemy);
}

bool steal_t::steal_from_party(participant_t& target) {
  unit::unit_t& victim = *target.unit_ptr;
  unit::unit_t& thief = *user->unit_ptr;
  if (!victim.has_passive(kTheftGuardPassive)) {
    const bool special = is_special_thief(thief.race);
    data::inventory_t& bag = data::bag_for_write();
    std::vector<weighted_entry_t<size_t>> candidates;
    for (size_t i = 0; i < bag.size(); ++i) {
      const data::item_t& item = bag[i];
      if (!item.unit || item.sealed_and_worn()) continue;
      double weight = 0.0;
      // A special thief gives each item of kSpecialCategory the same weight and the rest none. For
      // others a worn item weighs 20, so beside a single loose item of weight 5 it has 20 of the
      // 25 parts.
      if (special)
        weight = item.unit.category() == kSpecialCategory ? 1.0 : 0.0;
      else
        weight = item.is_worn() ? kWornWeight : theft_weight(item.unit.category());
      if (weight > 0.0) candidates.push_back({weight, i});
    }
    if (!candidates.empty()) {
      const size_t chosen = theft_engine_t().pick(candidates);
      data::item_t& entry = bag[chosen];
      // Copied before the removal, since entry refers into the bag and may not outlive remove_one.
      // The copy is one unworn piece, whatever the size of the stack.
      data::item_t copy = entry;
      if (copy.is_equipment())
        copy.count_or_owner = 0;
      else
        copy.set_count(1);
      // A stack loses one piece; anything else leaves the bag, worn
      // equipment taken off first (and the party's passives with it).
      bag.remove_one(&entry, false);
      if (hand_over(target, copy, kStolenByFoe)) {
        if (ally_flags(victim) & kAllyPlayer) {
          if (auto* log = static_cast<log_t*>(unit::decision_log_of(victim).get()))
            update_tension(victim, *log, aura_suborders(*act, victim));
        }
        return true;
      }
    }
  }
  // Reached when the victim has the guard passive, when no item has a weight above 0, or when
  // hand_over refuses.
  push_unit_line<4>(*act, kStealFailed, thief);
  return false;
}

bool steal_t::steal_from_enemy(participant_t& target, unit::enemy_unit_t& enemy) {
  const bool special = is_special_thief(user->unit_ptr->race);
  // A special thief takes only carried items of kSpecialCategory. If nothing is taken, other
  // thieves try random_find first; configured_find is the last resort for both, and it does not
  // test the category.
  data::item_t item = enemy.take_item([special](const data::item_t& carried) {
    return carried.unit && (!special || carried.unit.category() == kSpecialCategory);
  });
  // The enemy's items may have gone since the hit test (an earlier row of
  // the same use): the thief may still find something.
  if (item.id == 0 && !special) item = random_find(system);
  if (item.id == 0) item = configured_find(system);
  if (item.id == 0) return false;
  // Set for a found item too, not only for one the enemy carried.
  if (ai_t* log = ai_of(enemy)) log->stolen = 1;
  return hand_over(target, item, kStolen);
}

bool steal_t::hand_over(participant_t& target, data::item_t item, int32_t message) {
  unit::unit_t& thief = *user->unit_ptr;
  // An ally-side thief stores the item in the bag; any other thief must be an enemy unit, which
  // receives the item itself before flee_after_theft runs. The target's item_taken is set only
  // once the item has its new place.
  if (ally_flags(thief) != 0) {
    if (item.is_worn()) return false;
    data::inventory_t& bag = data::bag_for_write();
    if (bag.can_add(item) != data::kItemAllowed) return false;
    // When the appraisal state already has this item id as identified, the copy is marked before
    // the insert, so the bag receives it as identified.
    const bool known =
        data::dungeon().get().appraisal.state_of(item.id) == data::lazy_state_map_t::kIdentified;
    if (known && !(item.flags & data::kItemIdentified)) item.set_identified(true);
    bag.insert(item);
    target.item_taken = 1;
    message_t line(kStolen, 0);
    line.replace_text(placeholder_item, item.display_name(), nullptr);
    push_message_line<4>(*act, line);
    return true;
  }
  unit::enemy_unit_t* enemy = enemy_of(thief);
  if (!enemy) return false;
  enemy->give_item(item);
  target.item_taken = 1;
  message_t line(message, 0);
  line.replace_text(placeholder_item, item.display_name(), nullptr);
  push_message_line<4>(*act, line);
  flee_after_theft(thief);
  return true;
}

}  // namespace plovik::battle::logic
