// What a hit stirs: drains of TP and HP, conditions shaken off, the counter
// skill, and the race change, split and call the resolution carries out.
#include <cmath>
#include <map>
#include <memory>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack.h"
#include "battle/logic/attack/attack_lines.h"
#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/tables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace {

enum : int32_t {
  kDrainHpPassive = 19,
  kCounterPassive = 46,
  kCallPassive = 48,
  kSplitPassive = 49,
  kDrainTpPassive = 53,
  kCurePassive = 55,
  kShieldTpPassive = 68,
  kReleasePassive = 73,
  kTransformPassive = 81,
};

// Chance → summed counts, tried in ascending order.
using chances_t = std::map<double, uint32_t>;

// Tries each chance as often as its count until one succeeds.
bool try_chances(const chances_t& chances, int32_t rank) {
  // The map is walked from the lowest chance up and stops at the first success, so {0.1: 1, 0.3:
  // 2} takes between one and three draws. Changing the order or drawing on after a success would
  // shift the later draws of the same engine.
  for (const auto& [chance, count] : chances)
    for (uint32_t n = 0; n < count; ++n)
      if (dungeon_chance(chance, release_engine(rank))) return true;
  return false;
}

void report(act::action_t& act, unit::unit_t& unit, const std::vector<int32_t>& before) {
  if (resolve_hooks().condition_report)
    resolve_hooks().condition_report(act, unit, before, unit.passive_ids());
}

// Follows the same path as has_grapple_partner but returns an owning pointer, which keeps the
// partner alive while its passives are changed.
std::shared_ptr<unit::unit_t> grapple_partner(unit::unit_t& unit) {
  if (unit.hug) return unit.hug->held.lock();
  const std::shared_ptr<unit::hug_t> hug = unit.hugged_by.lock();
  return hug ? hug->holder.lock() : nullptr;
}

// A display id of kind 0x23 is no skill of its own.
bool shows_effect(data::skill_record_t skill) {
  const int32_t id = skill.value8();
  return id != 0 && (static_cast<uint32_t>(id) >> 24) != 0x23;
}

}  // namespace

bool cure_on_hit(act::action_t& act, unit::unit_t& unit, participant_t* victim, const uint8_t* params) {
  const int32_t rank = rank_of(unit);
  bool removed = false;
  std::vector<int32_t> before;
  const auto remove = [&](int32_t id) {
    unit::passive_change_t change = unit.remove_passive(id);
    if (!change.changed) return;
    // The ids are kept from the first removal alone, so one report covers everything removed here.
    if (!removed) before = std::move(change.ids_before);
    removed = true;
  };
  if (has_any_condition(unit)) {
    const bool keep_charm = params && (params[2] & 0x10);
    std::map<int32_t, chances_t> cures;
    unit.for_each_passive(kCurePassive, [&](data::passive_record_t e) {
      // Entries with the same condition and chance are summed, and each still gets its own draw
      // later.
      if (!(keep_charm && key(e) == kCharmCondition)) cures[key(e)][double(rate(e, rank))] += 1;
      return false;
    });
    // The held condition is tested before the chances, so a cure for something the unit does not
    // have uses no draw.
    for (const auto& [id, chances] : cures)
      if (has_own_entry(unit, id) && try_chances(chances, rank)) remove(id);
  }
  // Hiding ends without a chance test and needs no cure passive.
  if (has_own_entry(unit, condition_id::kHiding)) remove(condition_id::kHiding);
  if (removed) {
    if (victim) victim->recheck = 1;
    report(act, unit, before);
  }

  const std::shared_ptr<unit::unit_t> partner = grapple_partner(unit);
  if (partner) {
    chances_t chances;
    partner->for_each_passive(kReleasePassive, [&](data::passive_record_t e) {
      // The passive belongs to the partner, but its rate is chosen by the rank of the unit that
      // was hit.
      chances[double(rate(e, rank))] += 1;
      return false;
    });
    if (!chances.empty() && try_chances(chances, rank)) {
      // The hug condition is taken from the partner and reported separately; it does not count
      // towards the returned result.
      unit::passive_change_t change = partner->remove_passive(condition_id::kHug);
      if (change.changed) report(act, *partner, change.ids_before);
    }
  }
  return removed;
}

// Takes TP from a player hit by another unit's own-class attack, unless a shield passive blocks it
// or a floor object is behind the blow. The attacker gains nothing from it.
void attack_t::drain_tp(act::subject_t& subject, participant_t& victim, participant_t&, const blow_t& blow) {
  unit::unit_t& vu = *victim.unit_ptr;
  if (!own_class(row, *user->unit_ptr) || object_record() || !(blow.amount > 0.0) || &victim == user) return;
  if (!blow.source.has(kDrainTpPassive) || vu.has_passive(kShieldTpPassive) || !vu.is_player()) return;
  int32_t s = 0;
  blow.source.any(kDrainTpPassive, [&](data::passive_record_t e) {
    // Each entry draws for itself and the successes add up: entries of 5 and 3 that both succeed
    // drain 8.
    if (dungeon_chance(rate_a(e), kDrainEngine)) s += key(e);
    return false;
  });
  if (s <= 0) return;
  const int32_t t = unit::player_tp();
  unit::set_player_tp(t - s);
  change_gauge(false, t - s, t, 2, subject, victim, -s);
  push_amount_line(*act, kTpDrainLine, vu, s);
  const data::unit_record_t record = subject.subject_record ? subject.subject_record : vu.race;
  if (!reacting_record(record)) return;
  if (const int32_t code = tp_message(t, t - s)) subject.reactions.push_back(code);
}

void attack_t::drain_hp(participant_t& victim, participant_t& attacker, const blow_t& blow) {
  unit::unit_t& vu = *victim.unit_ptr;
  unit::unit_t& au = *attacker.unit_ptr;
  if (!own_class(row, *user->unit_ptr) || object_record() || au.hp() < 1.0 || !(blow.amount > 0.0)) return;
  if (aloof_record(vu.race) || &victim == user || !blow.source.has(kDrainHpPassive)) return;
  // Other rows step the drain engine once ahead of the entries' draws, so moving this line would
  // change which draws the entries get.
  if (!normal_attack_row(row)) dungeon_step(kDrainEngine);
  const int32_t r = (foe_flags(vu) & 0x04) ? 2 : victim.rank;
  double s = 0.0;
  blow.source.any(kDrainHpPassive, [&](data::passive_record_t e) {
    // An entry with key 0 works for every attack, any other key for normal attacks alone.
    if (!blow.normal_attack && key(e) != 0) return false;
    double x = rate(e, r);
    // For a scaled blow `key3` is a percentage of the chance: a rate of 0.5 with 50 becomes 0.25.
    if (blow.scaled) x *= key3(e) / 100.0;
    // `key2` is the percentage of the damage recovered: 10 on a blow of 84 adds 8.4, which is
    // rounded down to 8 after summing. A sum between 0 and 1 still heals 1.
    if (dungeon_chance(x, kDrainEngine)) s += key2(e) * blow.amount / 100.0;
    return false;
  });
  if (!(s > 0.0)) return;
  const double heal = std::max(std::floor(s), 1.0);
  const double now = current_hp(attacker);
  set_gauge(21, now + heal, attacker);
  change_hp(now + heal, now, subject_of(*act, au), attacker, heal);
  push_amount_line(*act, kGainLine, au, act::to_int32(heal));
}

// Answers a hit with the skill of each counter passive, in two passes over its rows: damage first,
// then conditions. HP is changed here directly rather than through deal, so a counter sets off no
// drains or further counters.
void attack_t::counter(participant_t& victim, participant_t& attacker, double amount) {
  unit::unit_t& vu = *victim.unit_ptr;
  unit::unit_t& au = *attacker.unit_ptr;
  if (item || object_record() || !(amount > 0.0) || (params[1] & 0x02)) return;
  // An attacker marked by note_kept, directly or through the chain, is not countered.
  if (const ai_t* log = npc_log(au); log && log->hit_ref >= 1) return;
  for (const data::passive_record_t& entry : vu.passives_of(kCounterPassive)) {
    const data::skill_record_t skill = data::find_skill_record(key(entry));
    if (!skill) continue;
    const int32_t announce = key2(entry);
    std::shared_ptr<bool> first;
    std::shared_ptr<bool> second;
    const auto announce_line = [&](unit::unit_t& named) {
      // Both announcements start hidden, as it is not yet known whether the skill will do
      // anything; an empty text gives a null flag.
      auto skip = std::make_shared<bool>(true);
      message_t message(announce, 0);
      return push_line(*act, to_string_t(unit::coloured_name(message, named).str()), skip) ? skip : nullptr;
    };
    if (announce != 0) {
      first = announce_line(au);
      second = announce_line(vu);
    }
    bool logged = false;
    bool added = false;
    bool struck = false;
    for (const data::skill_record_t& part : skill_rows(skill)) {
      if (part.type() != 2) continue;
      amount_args_t args;
      // The roles turn round: the unit that was hit is now the user and the attacker its target.
      args.user = &victim;
      args.source = passive_source_t(&vu);
      args.target = &attacker;
      args.row = part;
      // Read again for each row, so a second damage row starts from the HP the first one left.
      args.target_hp = current_hp(attacker);
      const double dealt = compute_amount(args).amount;
      const double now = args.target_hp;
      set_gauge(21, now - dealt, attacker);
      act::subject_t& shown = subject_of(*act, au);
      change_hp(now - dealt, now, shown, attacker, -dealt);
      if (dealt > 0.0)
        if (ai_t* log = npc_log(au)) log->hurt_by |= side_word(vu);
      // Damage turns negative, so 12 dealt gives -12 and takes the wording for a change below 1.
      const int32_t change = act::to_int32(-dealt);
      act::text_t line;
      if (!battle::text(1, skill.id()).empty() && shows_effect(skill) && change < 1) {
        message_t message(kNamedCounterLine, 0);
        unit::coloured_name(message, au)
            .replace_num(std::abs(change))
            .replace_col(L"[]")
            .replace_skill(skill.id());
        line = to_string_t(message.str());
      } else {
        line = amount_line(change < 1 ? kSmallDamageLine : kGainLine, au, change);
      }
      // The push stands first in the expression; behind `logged ||` it would be skipped once a
      // line had been written. The delivery of conditions below follows the same rule.
      logged = push_line(*act, line) || logged;
      if (dealt > 0.0 && reacting_record(au.race) && au.hp() < 1.0) shown.reactions.push_back(kFellReaction);
      struck = true;
    }
    for (const data::skill_record_t& part : skill_rows(skill)) {
      if (part.type() != 4) continue;
      condition_t given(act, &victim, use, part, {});
      added = given.deliver(&subject_of(*act, au), attacker, victim, nullptr) || added;
    }
    // Exactly one of the two announcements is written.
    if (logged || added) {
      // Clearing a flag shows its line: the one naming the victim when it has text, otherwise the
      // one naming the attacker. If no line was logged and no condition added, both stay hidden.
      if (second && (!first || *first))
        *second = false;
      else if (first)
        *first = false;
    }
    if (struck && shows_effect(skill)) act->push<act::singly_so>(skill.value8(), au.id(), au.area());
  }
}

// Records the new race on the victim for the resolution to apply. The first entry whose limit is
// reached and whose unit record exists wins; an unknown id falls through to the next entry.
void check_transform(participant_t& victim) {
  unit::unit_t& vu = *victim.unit_ptr;
  if (vu.hp() < 1.0 || !vu.has_passive(kTransformPassive)) return;
  // At 30 of 100 HP the ratio is 0.3, which meets a limit of 0.5. A ratio equal to the limit also
  // counts here, unlike in check_split.
  const double ratio = current_hp(victim) / victim.hp;
  vu.for_each_passive(kTransformPassive, [&](data::passive_record_t e) {
    if (!(ratio <= rate_a(e))) return false;
    const data::unit_record_t record = data::find_unit_record(key(e));
    if (!record) return false;
    victim.transform_to = record;
    return true;
  });
}

void attack_t::check_split(participant_t& victim) {
  unit::unit_t& vu = *victim.unit_ptr;
  if (!(params[0] & 0x01) || vu.hp() < 1.0 || !vu.has_passive(kSplitPassive)) return;
  // A unit with bit 0x04 in either side's flags does not split.
  if ((foe_flags(vu) & 0x04) || (ally_flags(vu) & 0x04)) return;
  const double ratio = std::max(current_hp(victim) / victim.hp, 0.0);
  vu.for_each_passive(kSplitPassive, [&](data::passive_record_t e) {
    if (!(ratio < rate_a(e))) return false;
    const data::unit_record_t record = data::find_unit_record(key(e));
    if (!record) return false;
    if (!victim.split_list) victim.split_list = std::make_unique<participant_t::unit_rows_t>();
    victim.split_list->push_back(record);
    victim.split_list->push_back(record);  // one split makes two pieces
    // The share of the limit that is left: 0.2 under a limit of 0.5 gives 0.4. The divisor is
    // above zero, because the ratio is at least 0 and below it.
    victim.split_ratio = ratio / rate_a(e);
    victim.split_passive = e;
    return true;
  });
}

// Lets a surviving computer-controlled unit call others after a blow from an attacker with ally
// bit 0x01, at a chance that depends on the `hit_mark` in its decision log.
void attack_t::check_call(participant_t& victim, participant_t& attacker) {
  unit::unit_t& vu = *victim.unit_ptr;
  if (!(ally_flags(*attacker.unit_ptr) & 0x01) || vu.hp() < 1.0 || !vu.has_passive(kCallPassive)) return;
  ai_t* log = npc_log(vu);
  if (!log) return;
  const int32_t n = log->hit_mark;
  vu.for_each_passive(kCallPassive, [&](data::passive_record_t e) {
    const int32_t low = min_count(e);
    if (n < low) return false;
    const double b = rate_b(e);
    const double c = rate(e, 2);
    double chance = b;
    if (b != c) {
      // The chance moves from `b` at the minimum count to `c` at `rate_a`: with 0.2, 0.8, a
      // minimum of 2, `rate_a` 6 and 4 hits, t is 0.5 and the chance 0.5. Equal bounds take `c` at
      // once, which avoids a division by zero.
      const double t = rate_a(e) == low ? 1.0 : (n - low) / (rate_a(e) - low);
      chance = b + (c - b) * t;
    }
    if (!dungeon_chance(chance, kCallEngine)) return false;
    if (!victim.call_list) victim.call_list = std::make_unique<participant_t::unit_rows_t>();
    for (int32_t id : {key(e), key2(e), key3(e)})
      if (const data::unit_record_t record = data::find_unit_record(id)) victim.call_list->push_back(record);
    // With no known unit among the three ids the entry counts as failed, and the next one is
    // tried.
    if (victim.call_list->empty()) return false;
    // The mark is reset by a successful call alone; after a failed draw it stands for the next
    // hit.
    log->hit_mark = 0;
    return true;
  });
}

int32_t attack_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row) {
  // A user with ally bit 0x02 passes over a charmed candidate unless the row's third parameter
  // byte allows it.
  if ((ally_flags(user) & 0x02) && !(row_param_byte(row, 2) & 0x08) &&
      has_own_entry(candidate, kCharmCondition))
    return 1;
  // While the user is in a grapple, normal attacks and rows with bit 0x40 in byte 76 are
  // unsuitable whoever the candidate is.
  if ((normal_attack_row(row) || (row_flag_byte(row, 76) & 0x40)) && has_grapple_partner(user)) return 1;
  return 0;
}

}  // namespace plovik::battle::logic
