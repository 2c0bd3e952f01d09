/*
 * Collects the passive rows that apply to a unit, an item or the party into multimaps keyed by
 * kind, then answers queries and stat changes from them. The add_ functions append to a set the
 * caller owns, and the builders combine them. The party set is cached here and recognised by its
 * address, which decides whether queries may bring in the status object's conditions. Changes to
 * the player, the bag or worn items reach the cached set only after invalidate_passives drops it;
 * the next party_passives call then rebuilds it.
 */
#include "data/passive_set.h"

#include <algorithm>

#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/level.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"
#include "data/youkon.h"

namespace plovik::data {
namespace {

// Row flag (+44): counts while the item is worn by another unit.
constexpr uint8_t kRowWornByOther = 0x02;
// Row flag (+44): the required skill must be missing instead.
constexpr uint8_t kRowSkillInverted = 0x04;
// Record flags (+68) of the party set's bag walk.
constexpr uint32_t kUnitOtherWearerRows = 0x20;
constexpr uint32_t kUnitValetBagRows = 0x400;
// The one kind that party_passives takes over from equipment worn by units other than the player.
constexpr info::passive kValetBagKind{61};
// Record byte +72: the unit never takes the default passive.
constexpr uint8_t kUnitNoDefaultPassive = 0x04;
// youkon_passive_id keeps the level in one byte.
constexpr int32_t kMaxYoukonLevel = 0xFF;

struct party_cache_t {
  passive_set_ptr set;
  int32_t generation = 0;
};
party_cache_t& party_cache() {
  static party_cache_t cache;
  return cache;
}

bool learned_holds(const master_list_t& learned, int32_t skill) {
  return std::any_of(learned.begin(), learned.end(),
                     [skill](const master_grant_t& g) { return g.entry.skill() == skill; });
}

// The status object's conditions stand in for a missing extra set of the party
// set; without a status object the party set answers alone.
const condition_set_t* party_extra(const passive_set_t& set, const condition_set_t* extra) {
  if (!is_party_set(set)) return extra;
  status_t* status = status_object();
  if (!status) return nullptr;
  return extra ? extra : &status->get().passives;
}

bool condition_has_kind(const condition_set_t* extra, info::passive kind) {
  return extra && extra->find(kind) != extra->end();
}

void add_youkon_passives(passive_set_t& set, int32_t unit_id) {
  for (int32_t kind = 1; kind <= 3; ++kind) {
    // Levels add up: level 3 of kind 2 brings the rows of ids 0x2C010201, 0x2C010202 and
    // 0x2C010203. The clamp keeps the level out of the kind's bits, as 0x100 with kind 2 would
    // give the id of kind 3, level 0. Zero or less adds nothing.
    const int32_t levels = std::min(get_valet_youkon(unit_id, kind), kMaxYoukonLevel);
    for (int32_t level = 1; level <= levels; ++level) add_passives(set, youkon_passive_id(kind, level), 1);
  }
}

// A valet unit's set for the stat forms: its rows at its level and rank, its
// youkon passives, no default passive.
passive_set_ptr stat_set_of(int32_t unit_id) {
  passive_set_ptr set;
  if (const unit_record_t unit = find_unit_record(unit_id)) {
    valet_passive_set(set, unit, valet_learned_entries(unit_id), false);
  } else {
    // valet_passive_set would leave the set empty for a null record, so the rows filed under the
    // bare id are gathered by hand.
    set = new_passive_set();
    add_unit_passives(*set, unit_id, valet_learned_entries(unit_id));
    add_youkon_passives(*set, unit_id);
  }
  return set;
}

}  // namespace

// ---- Building sets ----

passive_set_ptr new_passive_set() { return std::make_shared<passive_set_t>(); }

// A count is stored on the entry rather than repeated as entries, so readers must multiply by it
// or loop over it. An id without rows adds nothing.
void add_passives(passive_set_t& set, int32_t id, uint32_t count) {
  for (passive_record_t row : passive_rows(id))
    set.emplace(info::passive{row.kind()}, passive_entry_t{passive_t{row.id(), row.key(), row}, count});
}

// Property 2 also gives 0, as do values outside 1 to 9; callers must test for 0 before or-ing in a
// bit, or they would look up a bogus id.
int32_t refine_passive_id(int32_t property) {
  static constexpr int32_t kPassives[10] = {0,          0x24010002, 0,          0x24000001, 0x24000002,
                                            0x24000003, 0x24000004, 0x24000006, 0x24000005, 0x24000008};
  return property >= 1 && property <= 9 ? kPassives[property] : 0;
}

void add_held_passives(passive_set_t& set, const item_t& item, int32_t owner, bool as_worn) {
  if (!item.unit) return;
  const uint32_t flags = unit_item_flags(item.unit);
  // Such an item counts whoever wears it, and a stack counts once per piece: five pieces give
  // count 5. Returning here keeps worn equipment from adding its rows a second time below.
  if (flags & kUnitHeldPassives) {
    const int32_t count = item.is_equipment() ? 1 : std::max(item.count(), 1);
    add_passives(set, item.id, static_cast<uint32_t>(count));
    return;
  }
  if (!item.is_equipment()) return;
  if (as_worn || item.owner() == owner) {
    // Worn by the owner, or treated so, all its rows apply. Worn by somebody else, only rows
    // flagged for that case do, and only if the item's record permits it; equipment nobody wears
    // falls through.
    add_passives(set, item.id, 1);
  } else if (item.owner() != 0 && (flags & kUnitOtherWearerRows)) {
    for (passive_record_t row : passive_rows(item.id))
      if (row.flags() & kRowWornByOther)
        set.emplace(info::passive{row.kind()}, passive_entry_t{passive_t{row.id(), row.key(), row}, 1});
  }
}

void add_refine_passives(passive_set_t& set, const item_t& item, int32_t owner, bool as_worn) {
  if (!item.unit || !item.has_slots()) return;
  // Unlike held rows, refine rows have no exception for another wearer.
  if (!as_worn && item.owner() != owner) return;
  const int32_t bit = item.is_weapon() ? kWeaponRefineBit : kProtectorRefineBit;
  if (item.has_special()) add_passives(set, kSpecialPassive | bit, 1);
  for (int32_t property = 1; property <= 9; ++property) {
    // Equal properties in both slots become one addition with count 2. A weapon with property 4
    // twice adds 0x24000002 | 0x800000 = 0x24800002 with count 2.
    const uint32_t slots = (item.append[0] == property ? 1u : 0u) + (item.append[1] == property ? 1u : 0u);
    const int32_t passive = refine_passive_id(property);
    if (slots > 0 && passive != 0) add_passives(set, passive | bit, slots);
  }
}

passive_set_ptr item_passives(const item_t& item, int32_t owner, bool as_worn) {
  passive_set_ptr set = new_passive_set();
  add_held_passives(*set, item, owner, as_worn);
  add_refine_passives(*set, item, owner, as_worn);
  return set;
}

passive_set_ptr item_held_passives(const item_t& item, int32_t owner, bool as_worn) {
  passive_set_ptr set = new_passive_set();
  add_held_passives(*set, item, owner, as_worn);
  return set;
}

// Builds a temporary set on each call, so callers asking for several kinds do better to keep the
// result of item_passives.
passive_counts_t item_passive_counts(const item_t& item, info::passive kind, int32_t owner, bool as_worn) {
  return count_by_key(kind, *item_passives(item, owner, as_worn));
}

void add_unit_passives(passive_set_t& set, int32_t unit_id, const master_list_t& learned) {
  for (passive_record_t row : passive_rows(unit_id)) {
    if (const int32_t skill = row.required_skill(); skill != 0) {
      const bool inverted = row.flags() & kRowSkillInverted;
      // Skips a normal row when the skill is missing and an inverted row when it is present. Rows
      // that require no skill bypass the test.
      if (learned_holds(learned, skill) == inverted) continue;
    }
    set.emplace(info::passive{row.kind()}, passive_entry_t{passive_t{row.id(), row.key(), row}, 1});
  }
}

const passive_set_ptr& build_unit_passive_set(passive_set_ptr& set, unit_record_t unit,
                                              const master_list_t& learned, bool add_default) {
  // A held set is returned even if the unit or learned list differs from the one it was built for,
  // so the caller must reset the pointer to get a new one. A null unit yields an empty set, which
  // is then held as well.
  if (set) return set;
  set = new_passive_set();
  if (!unit) return set;
  add_unit_passives(*set, unit.id(), learned);
  if (add_default && !(unit.flags(4) & kUnitNoDefaultPassive)) add_passives(*set, kDefaultUnitPassive, 1);
  return set;
}

const passive_set_ptr& valet_passive_set(passive_set_ptr& set, unit_record_t unit,
                                         const master_list_t& learned, bool add_default) {
  // This check cannot be left to build_unit_passive_set: without it, a held set would receive the
  // youkon passives again on each call.
  if (set) return set;
  build_unit_passive_set(set, unit, learned, add_default);
  if (unit) add_youkon_passives(*set, unit.id());
  return set;
}

// ---- The party set ----

const passive_set_ptr& party_passives() {
  party_cache_t& cache = party_cache();
  if (cache.set) return cache.set;
  passive_set_ptr set = new_passive_set();
  const int32_t player = get_ivalue(kActivePlayer);
  // Added without the required-skill test that add_unit_passives makes, so the player's rows all
  // count.
  add_passives(*set, player, 1);
  if (get_ivalue(kPassiveOverrideWhen) == player) add_passives(*set, get_ivalue(kPassiveOverrideUnit), 1);
  // A scratch set: these items are evaluated as their wearer sees them, and just the rows of
  // kValetBagKind are copied into the party set afterwards.
  passive_set_t valet_rows;
  for (const item_t& item : bag()) {
    add_held_passives(*set, item, player, false);
    add_refine_passives(*set, item, player, false);
    if (item.unit && (unit_item_flags(item.unit) & kUnitValetBagRows) && item.is_worn() &&
        item.owner() != player)
      add_held_passives(valet_rows, item, item.owner(), false);
  }
  auto [first, last] = valet_rows.equal_range(kValetBagKind);
  for (auto it = first; it != last; ++it) set->emplace(it->first, it->second);
  // Stored only once complete. The returned reference is to the cache's own pointer, which
  // invalidation empties, so a caller that needs the set beyond that must copy the shared pointer.
  cache.set = std::move(set);
  return cache.set;
}

void invalidate_passives() {
  party_cache_t& cache = party_cache();
  const uint32_t next = static_cast<uint32_t>(cache.generation) + 1;
  // The addition is unsigned because the signed counter may wrap past its maximum. From -1 the
  // next value would be 0, so 1 is taken instead.
  cache.generation = cache.generation == -1 ? 1 : static_cast<int32_t>(next);
  cache.set.reset();
  if (status_t* status = status_object()) {
    constexpr std::array<int32_t, 3> kReset = {0, -1, 0};
    // The status object is touched only if the totals really change, so repeated invalidations do
    // not mark it again.
    if (status->passive_totals != kReset) {
      status->passive_totals = kReset;
      status->touch();
    }
  }
}

// Leaves the generation and the status object's totals as they are, so caches that compare
// generations will not notice.
void release_party_passives() { party_cache().set.reset(); }

int32_t passive_generation() { return party_cache().generation; }

void set_passive_generation(int32_t generation) { party_cache().generation = generation; }

bool is_party_set(const passive_set_t& set) {
  const passive_set_ptr& cached = party_cache().set;
  return cached && cached.get() == &set;
}

// ---- Queries ----

bool has_kind(info::passive kind, const passive_set_t& set) { return set.find(kind) != set.end(); }

bool has_passive(info::passive kind, const passive_set_t& set, const condition_set_t* extra) {
  return has_kind(kind, set) || condition_has_kind(party_extra(set, extra), kind);
}

bool passives_any(info::passive kind, const passive_set_t& set, passive_predicate_t predicate) {
  auto [first, last] = set.equal_range(kind);
  // A row with count 3 is offered three times, which matters to a predicate that keeps state or
  // draws a random number. A count of 0 offers it never.
  for (auto it = first; it != last; ++it)
    for (uint32_t n = 0; n < it->second.count; ++n)
      if (predicate(it->second.passive.row)) return true;
  return false;
}

// Uses `extra` exactly as given; party_passives_any is the form that lets the status object's
// conditions stand in.
bool passives_any2(info::passive kind, const passive_set_t& set, const condition_set_t* extra,
                   passive_predicate_t predicate) {
  if (passives_any(kind, set, predicate)) return true;
  if (!extra) return false;
  auto [first, last] = extra->equal_range(kind);
  for (auto it = first; it != last; ++it)
    if (it->second.passive && predicate(it->second.passive)) return true;
  return false;
}

bool party_passives_any(info::passive kind, const passive_set_t& set, const condition_set_t* extra,
                        passive_predicate_t predicate) {
  return passives_any2(kind, set, party_extra(set, extra), predicate);
}

passive_counts_t count_by_key(info::passive kind, const passive_set_t& set) {
  passive_counts_t counts;
  auto [first, last] = set.equal_range(kind);
  // Entries from different sources that share a row are summed: counts 1 and 2 of the same row
  // give 3.
  for (auto it = first; it != last; ++it)
    if (it->second.passive.row) counts[it->second.passive.row] += it->second.count;
  return counts;
}

passive_counts_t count_by_key(info::passive kind, const passive_set_t& set, const condition_set_t* extra) {
  passive_counts_t counts = count_by_key(kind, set);
  if (!extra) return counts;
  // Conditions carry no count, so each entry with a row adds 1 to whatever the set already gave
  // that row.
  auto [first, last] = extra->equal_range(kind);
  for (auto it = first; it != last; ++it)
    if (it->second.passive) counts[it->second.passive] += 1;
  return counts;
}

passive_counts_t party_count_by_key(info::passive kind, const passive_set_t& set,
                                    const condition_set_t* extra) {
  return count_by_key(kind, set, party_extra(set, extra));
}

// Kind 56 is listed, its target being the condition id that advance_conditions compares; kind 1,
// whose target is a stat index, answers false.
bool refers_to_target(info::passive kind) {
  switch (kind) {
    case 2:
    case 3:
    case 22:
    case 23:
    case 32:
    case 50:
    case 55:
    case 56:
    case 62:
    case 63:
    case 95:
      return true;
    default:
      return false;
  }
}

// Looks at the set alone; conditions are not consulted, even for the party set.
bool has_target(info::passive kind, int32_t target, const passive_set_t& set) {
  auto [first, last] = set.equal_range(kind);
  return std::any_of(first, last, [target](const auto& entry) {
    return entry.second.passive.row && entry.second.passive.row.target() == target;
  });
}

// ---- Stat passives ----

unit_stats_t apply_stat_passives(const unit_stats_t& stats, const passive_set_t& set) {
  unit_stats_t result = stats;
  auto [first, last] = set.equal_range(kStatPassive);
  for (auto it = first; it != last; ++it) {
    const passive_record_t row = it->second.passive.row;
    if (!row) continue;
    const int32_t stat = row.target();
    // Targets outside 0 to 3 are skipped, as they would index past the four stats.
    if (stat < 0 || stat > 3) continue;
    // Taken from the input, not the running result, so rows do not compound and their order does
    // not matter. Base 100 with second amount 0.25, first amount 10 and count 2 gains (25 + 10) *
    // 2 = 70, giving 170.
    const double base = stats[static_cast<size_t>(stat)];
    result[static_cast<size_t>(stat)] +=
        (static_cast<double>(row.second_amount()) * base + static_cast<double>(row.first_amount())) * it->second.count;
  }
  return result;
}

// The same formula for a single value, counting just the rows that target stat 0; the percentage
// part again uses the unchanged input.
double apply_value_passives(double value, const passive_set_t& set) {
  double result = value;
  auto [first, last] = set.equal_range(kStatPassive);
  for (auto it = first; it != last; ++it) {
    const passive_record_t row = it->second.passive.row;
    if (row && row.target() == 0)
      result += (static_cast<double>(row.second_amount()) * value + static_cast<double>(row.first_amount())) *
                it->second.count;
  }
  return result;
}

// Gathers the unit's set afresh on each call, so level or youkon changes show at once, at the cost
// of the lookups.
double apply_unit_passives(double value, int32_t unit_id) {
  return apply_value_passives(value, *stat_set_of(unit_id));
}

unit_stats_t apply_unit_passives(const unit_stats_t& stats, unit_record_t unit,
                                 const master_list_t& learned) {
  // Starts null so that valet_passive_set really builds it. The default passive is left out, and a
  // null unit leaves the stats unchanged.
  passive_set_ptr set;
  valet_passive_set(set, unit, learned, false);
  return apply_stat_passives(stats, *set);
}

}  // namespace plovik::data
