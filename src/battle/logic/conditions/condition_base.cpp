// The landing test, the acceptance test and the giving of a condition, which
// every condition-giving kind shares.
#include <algorithm>
#include <bit>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/inventory.h"
#include "data/item.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace base_local {

constexpr uint32_t kRecheckChance = 38;
constexpr uint32_t kWeaponFloor = 9;
constexpr int32_t kWeaponDownMessage = 101;
constexpr uint8_t kValetRefuses42 = 0x04;
constexpr uint8_t kAnyKeyMatches42 = 0x80;
constexpr uint8_t kRecheck43 = 0x01;
constexpr uint8_t kCounted43 = 0x10;

bool is_player(const unit::unit_t& u) { return (ally_flags(u) & 0x01) != 0; }

// 0 the player, 1 a valet, 2 any other unit.
int32_t side_class(const unit::unit_t& u) {
  if (ally_flags(u) & 0x01) return 0;
  return (ally_flags(u) & 0x02) ? 1 : 2;
}

// The player's equipped weapons that can still lose a level.
template <class Visit>
void lowerable_weapons(unit::unit_t& player, data::inventory_t& bag, Visit visit) {
  // The limit is a negative level. With a configured 99, a weapon at -98 still passes and can drop
  // to -99, where this filter skips it.
  const int32_t floor = -config_int(kWeaponFloor, 99);
  for (data::item_t& item : bag)
    if (item.type() == data::kTypeWeapon && item.is_equipment() && item.owner() == player.initial_race_id() &&
        item.level() > floor)
      visit(item);
}

bool has_lowerable_weapon(unit::unit_t& player) {
  bool found = false;
  // The visitor only sets a flag, so the read-only bag is enough and the test does not go through
  // bag_for_write.
  lowerable_weapons(player, const_cast<data::inventory_t&>(data::bag()),
                    [&](data::item_t&) { found = true; });
  return found;
}

bool hug_free(unit::unit_t& u) {
  // A hug whose held unit no longer exists counts as free, because the lock then yields null. Both
  // directions matter: a unit may neither hold nor be held.
  const bool holds_one = u.hug && (u.hug->held.lock() != nullptr);
  return !holds_one && !u.hugged_by.lock();
}

}  // namespace base_local
using namespace base_local;

passive_entry_view_t passive_entry_view_t::of(data::passive_record_t row) {
  passive_entry_view_t v;
  v.key = row.target();
  v.key2 = row.value(0);
  v.key3 = row.value(1);
  v.min_count = row.value(2);
  v.rate_a = row.first_amount();
  v.rate_b = row.second_amount();
  // The integer field carries the bit pattern of a float, so its bits are reinterpreted; a numeric
  // cast would give a different value.
  v.rate_c = std::bit_cast<float>(row.value40());
  return v;
}

// Whether a resistance entry matches the condition.
bool resists(const passive_entry_view_t& entry, data::condition_record_t record) {
  // A catch-all entry covers just the conditions whose record opts in through flag 0x80; any other
  // condition needs an entry with its exact id.
  return entry.key == record.id() || (entry.key == kAnyKey && (record.flags42() & kAnyKeyMatches42));
}

// Contract for overrides as lands() reads it: negative fails, positive lands, and 0 leaves the
// outcome to the resistances. Under roll_only, 0 counts as landing.
int32_t base_add_condition_t::roll(participant_t&, int32_t) { return 0; }

bool base_add_condition_t::accepts(participant_t& target, data::condition_record_t record) {
  if (!record || !target.unit_ptr || target.unit_ptr->hp() < 1.0) return false;
  unit::unit_t& u = *target.unit_ptr;
  // Decided ahead of the general refusals, since this condition is a weapon level loss and depends
  // only on the player having a weapon above the floor.
  if (record.id() == condition_id::kWeaponDown) return is_player(u) && has_lowerable_weapon(u);
  if (u.race_flag()) return false;
  if ((record.flags42() & kValetRefuses42) && (ally_flags(u) & 0x02)) return false;
  if ((record.flags42() & kBad42) && u.has_passive(kCleansingPassive)) return false;
  if (record.id() == condition_id::kHug)
    return hug_free(u) && user && user->unit_ptr && hug_free(*user->unit_ptr);
  return true;
}

// The caller must pass a target with a unit, since it is used unchecked here. The order matters:
// full resistance refuses first, then the player's recheck, then the kind's own roll, and last the
// draw against the summed resistance.
bool base_add_condition_t::lands(participant_t& target, data::condition_record_t record, bool roll_only) {
  const int32_t id = record.id();
  if (roll_only) return roll(target, id) >= 0;
  unit::unit_t& u = *target.unit_ptr;
  double r = 0.0;
  for (const data::passive_record_t row : u.passives_of(kResistPassive)) {
    const passive_entry_view_t entry = passive_entry_view_t::of(row);
    if (!resists(entry, record)) continue;
    const float value = entry.by_rank(target.rank);
    // A single entry of 1.0 or more is immunity, which neither roll() nor the user's boosts can
    // overturn. Smaller entries add up, so 0.2 and 0.3 give 0.5.
    if (value >= 1.0f) return false;
    r += value;
  }
  // A player who already holds the condition gets an extra configured chance to be spared when it
  // is given again.
  if (is_player(u) && ((record.flags43() & kRecheck43) || (record.flags42() & (kBad42 | kAnyKeyMatches42))) &&
      id != condition_id::kWeaponDown && holds_id(u.passive_ids(), id) &&
      condition_roll(config_double(kRecheckChance, 0.0), u))
    return false;
  if (const int32_t k = roll(target, id); k != 0) return k > 0;
  if (r > 0.0 && user && user->unit_ptr->has_passive(kBoostPassive)) {
    // Each boost is taken from the original sum, so their order does not matter. With r0 = 0.5 and
    // a rate of 2, r loses 1 × 0.5 / 2 = 0.25, which halves it; a second such boost brings it to
    // 0. A zero rate is skipped because it is the divisor.
    const double r0 = r;
    for (const data::passive_record_t row : user->unit_ptr->passives_of(kBoostPassive)) {
      const passive_entry_view_t entry = passive_entry_view_t::of(row);
      if ((entry.key == kAnyKey || entry.key == id) && entry.rate_a != 0.0f)
        r -= (entry.rate_a - 1.0) * r0 / entry.rate_a;
    }
  }
  // r is the chance to resist, so a successful draw means the condition does not land.
  return !condition_roll(r, u);
}

void base_add_condition_t::set_decision_flags(unit::unit_t& u, int32_t id, bool fresh, bool same_class) {
  if (u.is_player()) return;
  // Called ahead of the log reads below, with its result unused; either log pointer may still be
  // null and is tested.
  decision_log_of(u);
  if (id == condition_id::kSlowed && fresh) {
    if (u.ai_log) u.ai_log->ai_flag = 0;
    if (u.plain_log) u.plain_log->ai_flag = 0;
  }
  if (id == condition_id::kSided && fresh && same_class && u.ai_log) u.ai_log->cond_flag = 1;
}

base_add_condition_t::give_result_t base_add_condition_t::give(act::subject_t* subject, participant_t& target,
                                                               data::condition_record_t record,
                                                               int32_t variant, int32_t turns, int32_t extra,
                                                               bool force_reaction, const act::text_t& first,
                                                               const act::text_t& second) {
  unit::unit_t& u = *target.unit_ptr;
  const int32_t id = record.id();
  // Weapon loss is never stored as a condition: it lowers each eligible weapon by one level with a
  // line apiece, and returns before the counting, flags and reports below.
  if (id == condition_id::kWeaponDown) {
    bool added = false;
    if (!is_player(u)) return {true, false};
    lowerable_weapons(u, data::bag_for_write(), [&](data::item_t& item) {
      message_t message(kWeaponDownMessage, 0);
      message.replace_text(battle::placeholder_item, item.display_name(), nullptr);
      const act::text_t line = to_string_t(message.str());
      if (!line.empty()) act->push_show_log<4>(line);
      item.set_level(item.level() - 1);
      added = true;
    });
    // One refresh after the loop covers all the lowered weapons.
    if (added) u.refresh();
    return {true, added};
  }
  unit::unit_t* source = user ? user->unit_ptr : nullptr;
  const put_result_t put = put_condition(u, record, variant, turns, extra, source);
  if (put.added && user) {
    if (id == condition_id::kHug) user->hug_started = 1;
    if (record.flags43() & kCounted43) {
      // Zero means nothing counted yet; otherwise the lowest id wins. Ids 30 and then 12 leave 12
      // with a count of 2, which bad_condition_t::after_compute uses for its message.
      if (target.counted_condition == 0 || id < target.counted_condition) target.counted_condition = id;
      ++target.counted_count;
    }
  }
  const bool now = holds_id(u.passive_ids(), id);
  // Compares the ids from before the change with those held now, so renewing a held condition is
  // not fresh.
  const bool fresh = !holds_id(put.before, id) && now;
  set_decision_flags(u, id, fresh, source && side_class(*source) == side_class(u));
  // The first line is shown even if nothing was added, while the second needs an actual addition.
  if (!first.empty()) act->push_show_log<4>(first);
  if (!second.empty() && put.added) act->push_show_log<4>(second);
  if (put.hug_began && source) act->push<act::begin_hug_so>(source->id(), u.id(), false);
  report_condition(*act, subject, target, record, put.before, force_reaction);
  return {true, put.added};
}

}  // namespace plovik::battle::logic
