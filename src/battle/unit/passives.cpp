// What a unit reads from its passive sets: presence tests and collections,
// the scale, granted ids and extra-action state, stats, the attack record
// and reach, and the changes to its own set.
#include <algorithm>

#include "battle/unit/unit.h"
#include "data/dungeon.h"
#include "data/growth.h"
#include "data/passive_set.h"
#include "data/tables.h"

namespace plovik::battle::unit {
namespace passives_local {

constexpr int32_t kPlainReach = 0x22000001;    // an attack skill without a record
constexpr int32_t kNaturalReach = 0x220000F1;  // no attack skill
constexpr uint8_t kOpenReach = 0x40;
constexpr uint8_t kFlagged43a = 0x20;
constexpr uint8_t kFlagged43b = 0x40;
constexpr size_t kMaskCache = 1;  // status_t::passive_totals: speed, kind-16 mask, reach

info::passive kind_of(int32_t kind) { return info::passive{kind}; }

passive_change_t from_removal(data::condition_removal_t removal) {
  return {removal.removed, std::move(removal.ids), {}};
}

// An entry without a granting record never qualifies. a asks for bit 0x20 and b for bit 0x40; with
// both set either bit is enough, and with neither set nothing matches. Flags of 0x40 pass for b
// but fail when only a is asked.
bool flagged(const data::condition_entry_t& entry, bool a, bool b) {
  if (!entry.condition) return false;
  const uint8_t flags = entry.condition.flags43();
  return (a && (flags & kFlagged43a)) || (b && (flags & kFlagged43b));
}

// Walks every entry, because the set is keyed by kind and offers no lookup by id.
bool holds_id(const data::condition_set_t& set, int32_t id) {
  return std::any_of(set.begin(), set.end(), [id](const auto& e) { return e.second.condition_id == id; });
}

// Files the entry as the last of its kind; then, per granting record, only
// the strongest entry of that kind stays (the earliest among equals), again
// as the last of its kind.
void add_strongest(data::condition_set_t& set, const data::condition_entry_t& entry) {
  const info::passive key = data::condition_key(entry);
  set.emplace(key, entry);
  auto [first, last] = set.equal_range(key);
  // The new entry is the only one under its key, so there is nothing to compare.
  if (std::next(first) == last) return;
  // The end of the range doubles as "none found yet". The loop always replaces it, since the entry
  // just filed matches its own granting record.
  auto best = last;
  for (auto it = first; it != last; ++it)
    if (it->second.condition == entry.condition && (best == last || it->second.turns > best->second.turns))
      best = it;
  // Copied out before the erase loop, which removes the entry best points to.
  const data::condition_entry_t kept = best->second;
  for (auto it = first; it != last;)
    it = it->second.condition == entry.condition ? set.erase(it) : std::next(it);
  // Filed at the end of its key's range, behind the entries of other granting records. With
  // strengths 3, 5 and 5 from one record, the first 5 is the one that stays.
  set.emplace(key, kept);
}

// Turns count as well, so two entries that differ only in strength are not the same.
bool same_entry(const data::condition_entry_t& a, const data::condition_entry_t& b) {
  return a.condition_id == b.condition_id && a.value == b.value && a.passive == b.passive &&
         a.condition == b.condition && a.turns == b.turns;
}

}  // namespace passives_local
using namespace passives_local;

// ---- Presence and collections ----

bool unit_t::has_passive(int32_t kind) {
  return data::has_passive(kind_of(kind), shared_passives(), own_passives());
}

std::vector<data::passive_record_t> unit_t::passives_of(int32_t kind) {
  std::vector<data::passive_record_t> rows;
  for_each_passive(kind, [&](data::passive_record_t row) {
    rows.push_back(row);
    return false;
  });
  return rows;
}

// The predicate steers the walk: false goes on to the next row, true ends it and becomes the
// result. Collectors therefore return false throughout, while some_unbounded uses the result as
// its answer.
bool unit_t::for_each_passive(int32_t kind, data::passive_predicate_t predicate) {
  return data::party_passives_any(kind_of(kind), shared_passives(), own_passives(), predicate);
}

// Only the unit's own set is listed, not the party's shared one; a unit without a set gives an
// empty list.
std::vector<int32_t> unit_t::passive_ids() {
  const data::condition_set_t* own = own_passives();
  return own ? data::condition_ids(*own) : std::vector<int32_t>{};
}

std::vector<int32_t> unit_t::sorted_passive_ids() {
  std::vector<int32_t> ids;
  collect_passive_ids(ids);
  // Sorting comes first because std::unique drops only neighbouring duplicates: 7, 3, 7 becomes 3,
  // 7, 7 and then 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// A row can grant two ids, its target and its first value, and 0 in either place means none.
// Duplicates are left in; sorted_passive_ids removes them.
void unit_t::collect_passive_ids(std::vector<int32_t>& out) {
  for_each_passive(passive_kind::kGrants, [&](data::passive_record_t row) {
    if (row.target() != 0) out.push_back(row.target());
    if (row.value(0) != 0) out.push_back(row.value(0));
    return false;
  });
}

// The largest amount counts, not the sum: rows of 1.5 and 2.0 give 2.0. Without a row the scale is
// a neutral 1; with rows the search starts at 0, so negative amounts alone give 0.
float unit_t::passive_scale() {
  if (!has_passive(passive_kind::kScale)) return 1.0f;
  float largest = 0.0f;
  for_each_passive(passive_kind::kScale, [&](data::passive_record_t row) {
    largest = std::max(largest, row.first_amount());
    return false;
  });
  return largest;
}

// Adds up the same rows from which passive_scale takes the largest, so 1.5 and 2.0 give 3.5 here.
float unit_t::aura_strength() {
  if (!has_passive(passive_kind::kScale)) return 1.0f;
  float strength = 0.0f;
  for_each_passive(passive_kind::kScale, [&](data::passive_record_t row) {
    strength += row.first_amount();
    return false;
  });
  return strength;
}

std::vector<std::pair<int32_t, float>> unit_t::passive_skill_list() {
  std::vector<std::pair<int32_t, float>> skills;
  if (!has_passive(passive_kind::kSkillList)) return skills;
  // Worked out once, as every skill in the list carries the same scale.
  const float scale = passive_scale();
  for_each_passive(passive_kind::kSkillList, [&](data::passive_record_t row) {
    if (row.target() != 0) skills.emplace_back(row.target(), scale);
    return false;
  });
  return skills;
}

namespace passives_local {
// Whether some entry of the kind has a first parameter of 0 or less.
bool some_unbounded(unit_t& unit, int32_t kind) {
  return unit.for_each_passive(kind, [](data::passive_record_t row) { return row.target() <= 0; });
}
}  // namespace passives_local

// 0 means no extra action, or one cancelled by an unbounded block; 1 means some extra-action row
// is unbounded, -1 that all are bounded. A bounded block cancels nothing: a block with target 3
// leaves the state as it is.
int32_t unit_t::extra_action_state() {
  if (!has_passive(passive_kind::kExtraAction)) return 0;
  if (has_passive(passive_kind::kExtraActionBlock) && some_unbounded(*this, passive_kind::kExtraActionBlock))
    return 0;
  return some_unbounded(*this, passive_kind::kExtraAction) ? 1 : -1;
}

// The mirror of extra_action_state with the signs swapped: an unbounded block gives -1, a bounded
// one 1. When both kinds have an unbounded row, each cancels the other and both states are 0.
int32_t unit_t::slow_state() {
  if (!has_passive(passive_kind::kExtraActionBlock)) return 0;
  if (has_passive(passive_kind::kExtraAction) && some_unbounded(*this, passive_kind::kExtraAction)) return 0;
  return some_unbounded(*this, passive_kind::kExtraActionBlock) ? -1 : 1;
}

int32_t unit_t::kind16_mask() {
  data::status_t& status = data::status();
  int32_t& mask = status.passive_totals[kMaskCache];
  // -1 marks a mask not worked out yet, because 0 is a real result here: no row set a bit. The
  // speed and reach slots of the same array use 0 as their marker instead. Targets 1 and 4 combine
  // to 5.
  if (mask == -1) {
    int32_t bits = 0;
    for_each_passive(passive_kind::kReveal, [&](data::passive_record_t row) {
      bits |= row.target();
      return false;
    });
    mask = bits;
  }
  return mask;
}

// ---- Stats ----

const stats_t& unit_t::base_stats() {
  const int32_t now = level();
  // Level and type decide the figures, so a change in either rebuilds the cache. The returned
  // reference points into that cache, and a later rebuild overwrites what it shows.
  if (stat_cache.level != now || stat_cache.type != type) {
    stat_cache.stats = data::unit_stats_at_level(now, type & type_word::kKeepsRace, type & type_word::kMutant,
                                                 type & type_word::kMutant2, initial_race);
    stat_cache.level = now;
    stat_cache.type = type;
  }
  return stat_cache.stats;
}

stats_t unit_t::passive_stat_bonus(const stats_t& base) {
  // One walk: without kind-1 entries it visits nothing and the bonus stays 0.
  stats_t bonus{};
  for_each_passive(passive_kind::kStat, [&](data::passive_record_t row) {
    // The target is the index of the stat to raise; an index outside the array is skipped. The
    // second amount is a share of the base and the first a flat addition: base 40 with amounts 0.5
    // and 3 adds 23. Shares never build on each other, as each is taken from the base.
    const int32_t p = row.target();
    if (p >= 0 && p < static_cast<int32_t>(bonus.size()))
      bonus[static_cast<size_t>(p)] +=
          row.second_amount() * base[static_cast<size_t>(p)] + row.first_amount();
    return false;
  });
  return bonus;
}

stats_t unit_t::stats() {
  // Copied, so the steps below work on fixed figures even if the cache behind base_stats is
  // rebuilt.
  const stats_t base = base_stats();
  const stats_t bonus = passive_stat_bonus(base);
  stats_t out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = base[i] + bonus[i];
  // Receives the plain base beside the running total, so that a bonus can be reckoned from stats
  // the passives have not raised yet.
  add_bonus(out, base);
  // Comes last, so no negative bonus can bring the first stat below 1. The other stats have no
  // lower limit here.
  out[0] = std::max(out[0], 1.0);
  return out;
}

// ---- Attack and reach ----

const attack_record_t& unit_t::attack_record() {
  const bool h = has_passive(passive_kind::kAttackSkill);
  // A weapon taken up in place of another gives its own attack while kind
  // 94 stays present: a change of the party's passives drops the record too.
  const int32_t generation = data::passive_generation();
  if (h != attack_cache.kind94 || generation != attack_cache.generation) {
    attack_cache.kind94 = h;
    attack_cache.generation = generation;
    attack_cache.record.reset();
  }
  if (!attack_cache.record) {
    auto record = std::make_unique<attack_record_t>();
    if (h) {
      for_each_passive(passive_kind::kAttackSkill, [&](data::passive_record_t row) {
        // A row with target 0 names no skill and is passed over; the first row that does name one
        // ends the walk.
        if (row.target() == 0) return false;
        record->skill_id = row.target();
        return true;
      });
    }
    record->skill = data::find_skill_record(record->skill_id);
    // The lookup's answer counts only when its id is the one asked for; any other record is
    // treated as no skill.
    if (record->skill && record->skill.id() != record->skill_id) record->skill = {};
    record->reach_id = record->skill ? record->skill.value12() : kPlainReach;
    // Stored only once complete. The reference returned below stays good until a later call finds
    // the kind's presence or the generation changed and drops the record.
    attack_cache.record = std::move(record);
  }
  return *attack_cache.record;
}

reach_t unit_t::attack_range_ex(int32_t& target_range) {
  reach_t reach;
  reach.kind86 =
      data::party_count_by_key(kind_of(passive_kind::kReachShape), shared_passives(), own_passives());
  // True with or without an attack skill. player_unit_t sets it to false when worn equipment
  // supplies the reach, and has_attack_range relies on that difference.
  reach.natural = true;
  const attack_record_t& attack = attack_record();
  if (attack.skill) {
    reach.open = attack.skill.flags(record_byte::kSkill80) & kOpenReach;
    reach.reach_id = attack.skill.value12();
    target_range = attack.skill.range_id();
  } else {
    // No skill gives kNaturalReach here, not the kPlainReach that attack_record put in its own
    // reach_id.
    reach.open = true;
    reach.reach_id = kNaturalReach;
    target_range = 0;
  }
  return reach;
}

reach_summary_t unit_t::reach_summary() {
  reach_t reach = attack_range();
  return {reach.reach_id, std::move(reach.kind86), reach.fourth};
}

// ---- Changes to the own set ----

passive_change_t unit_t::add_passive(data::condition_record_t granting, double strength) {
  data::condition_set_t& set = own_passives_mut();
  passive_change_t change;
  // Taken before anything is filed, so the caller can tell old ids from new. A null record returns
  // with this list filled and changed still false.
  change.ids_before = data::condition_ids(set);
  if (!granting) return change;
  for (const data::passive_record_t row : data::passive_rows(granting.id())) {
    data::condition_entry_t entry;
    entry.condition_id = granting.id();
    entry.value = row.key();
    entry.passive = row;
    entry.condition = granting;
    // The strength goes into turns, the value add_strongest compares. All rows of one call share
    // it, so rows under the same key leave a single entry.
    entry.turns = strength;
    add_strongest(set, entry);
    change.changed = true;
  }
  return change;
}

passive_change_t unit_t::remove_passive(int32_t id) {
  return from_removal(data::remove_condition(own_passives_mut(), id));
}

passive_change_t unit_t::wear_passive() {
  return from_removal(data::remove_condition_turn(own_passives_mut(), passive_id::kWearing));
}

passive_change_t unit_t::remove_marked_passives() {
  return from_removal(data::remove_cleansable_conditions(own_passives_mut()));
}

passive_change_t unit_t::clear_passives() { return from_removal(data::clear_conditions(own_passives_mut())); }

passive_change_t unit_t::copy_flagged_passives(unit_t& other, bool a, bool b) {
  passive_change_t change;
  const data::condition_set_t* source = other.own_passives();
  data::condition_set_t& set = own_passives_mut();
  change.ids_before = data::condition_ids(set);
  if (!source) return change;
  // Copied first: the other unit may be this one.
  std::vector<data::condition_entry_t> copies;
  for (const auto& [kind, entry] : *source)
    if (flagged(entry, a, b)) copies.push_back(entry);
  for (const data::condition_entry_t& entry : copies) {
    add_strongest(set, entry);
    change.added.push_back(entry.condition_id);
  }
  // One granting record can bring several flagged entries with the same id, so the list is reduced
  // to distinct ids.
  std::sort(change.added.begin(), change.added.end());
  change.added.erase(std::unique(change.added.begin(), change.added.end()), change.added.end());
  change.changed = !copies.empty();
  return change;
}

// Tells whether copy_flagged_passives with the same arguments would bring at least one id this
// unit does not hold. Strength is not compared, and a unit without a set of its own holds nothing.
bool unit_t::lacks_flagged_passives(unit_t& other, bool a, bool b) {
  const data::condition_set_t* source = other.own_passives();
  if (!source) return false;
  const data::condition_set_t* own = own_passives();
  return std::any_of(source->begin(), source->end(), [&](const auto& e) {
    return flagged(e.second, a, b) && !(own && holds_id(*own, e.second.condition_id));
  });
}

passive_change_t unit_t::take_transferable_passives(unit_t& other) {
  // Moving a set into itself would have no meaning, so the call ends before either set is opened
  // for writing.
  if (&other == this) return {};
  const bool exclude_kept = type & type_word::kValet;
  data::condition_transfer_t moved =
      data::transfer_conditions(other.own_passives_mut(), own_passives_mut(), exclude_kept);
  return {moved.moved, std::move(moved.other_ids), {}};
}

passive_change_t unit_t::copy_passives_from(unit_t& other) {
  passive_change_t change;
  if (&other == this) return change;
  const data::condition_set_t* source = other.own_passives();
  static const data::condition_set_t kEmpty;
  // A missing source counts as an empty set, so copying from such a unit clears this one's
  // passives.
  const data::condition_set_t& from = source ? *source : kEmpty;
  data::condition_set_t& set = own_passives_mut();
  // An identical set is left alone and reported as unchanged, without ids. The comparison runs in
  // order, so equal entries filed in a different order count as a change.
  const bool same = std::equal(
      set.begin(), set.end(), from.begin(), from.end(),
      [](const auto& x, const auto& y) { return x.first == y.first && same_entry(x.second, y.second); });
  if (same) return change;
  change.ids_before = data::condition_ids(set);
  change.changed = true;
  set = from;
  return change;
}

}  // namespace plovik::battle::unit
