/*
 * Reads and changes the level and experience of valets, within the level table and a level cap.
 * The setters share one path: change_level finds the writable valet, works out its cap and hands
 * both to apply_level or apply_exp. The cap comes from two values in the unit record; the higher
 * one counts only when a learned entry carries the lifting skill, which depends on level and rank.
 * The experience queries read the same valet without changing it.
 */
#include "data/level.h"

#include <algorithm>
#include <climits>

#include "data/battle/btConfig.h"
#include "data/tables.h"
#include "data/youriki.h"

namespace plovik::data {
namespace {

// The cap rule: the second cap when it is higher and the lifting skill is learned.
int32_t cap_of(unit_record_t unit, bool lifted) {
  if (!unit) return default_level_cap();
  const int32_t first = unit.lower_level_cap();
  const int32_t second = unit.higher_level_cap();
  // Caps of 50 and 70 give 70 when lifted, else 50; caps of 70 and 50 give 70 either way.
  return first < second && lifted ? second : first;
}

bool lifts_cap(int32_t unit_id, int32_t level, int32_t rank) {
  const master_record_t master = find_master_record(unit_id);
  if (!master) return false;
  for (int n = 0; n < master_record_t::kEntries; ++n) {
    const master_entry_t entry = master.entry(n);
    if (entry.skill() == kSecondCapSkill && is_learned(entry, level, rank)) return true;
  }
  return false;
}

// Added in 64 bits and then clamped, so values near the int32 limits stop there instead of
// overflowing.
int32_t saturated_sum(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t saturated_difference(int32_t a, int32_t b) {
  const int64_t difference = static_cast<int64_t>(a) - b;
  return static_cast<int32_t>(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
}

template <class F>
level_change_t change_level(int32_t id, F change) {
  // An unknown id returns an empty result without calling `change`. The cap is worked out from the
  // level before the change.
  valet_t* valet = find_valet_for_write(id);
  if (!valet) return {};
  return change(*valet, valet_level_cap_value(*valet));
}

}  // namespace

// end_level has two meanings. In a level entry it is the first level no longer covered: 10 and 20
// cover levels 10 to 19. With kByRank as first level it is the lowest rank needed: 3 means rank 3
// and above.
bool is_learned(master_entry_t entry, int32_t level, int32_t rank) {
  if (entry.skill() == 0) return false;
  if (entry.first_level() <= level && level < entry.end_level()) return true;
  return entry.first_level() == master_entry_t::kByRank && rank >= entry.end_level();
}

master_list_t learned_entries(int32_t unit_id, int32_t level, int32_t rank) {
  return master_levels(unit_id, level, rank);
}

master_list_t valet_learned_entries(int32_t unit_id) {
  const valet_t* valet = find_valet(unit_id);
  return learned_entries(unit_id, valet ? valet->level : 0, get_valet_youriki_rank(unit_id));
}

// Setting 6 falls back to setting 7, and that to 99.
int32_t default_level_cap() { return battle::config_int(6, battle::config_int(7, 99)); }

int32_t valet_level_cap_value(const valet_t& valet) {
  return get_valet_max_level(valet.unit_id, valet.level, get_valet_youriki_rank(valet.unit_id));
}

int32_t get_valet_max_level(unit_record_t unit) {
  if (!unit) return default_level_cap();
  const valet_t* valet = find_valet(unit.id());
  // Without a valet the record's minimum level stands in, read as a signed byte: 0xFF is -1.
  const int32_t level = valet ? valet->level : static_cast<int8_t>(unit.valet_min_level());
  return get_valet_max_level(unit.id(), level, get_valet_youriki_rank(unit.id()));
}

int32_t get_valet_max_level(int32_t unit_id, int32_t level, int32_t rank) {
  const unit_record_t unit = find_unit_record(unit_id);
  if (!unit) return default_level_cap();
  // Comparing the caps first spares the search through the master entries when the second cap
  // could not apply.
  return cap_of(unit, unit.lower_level_cap() < unit.higher_level_cap() && lifts_cap(unit_id, level, rank));
}

// For callers that already hold the learned entries: the list is searched instead of the master
// record.
int32_t get_valet_max_level(unit_record_t unit, const master_list_t& learned) {
  const bool lifted = std::any_of(learned.begin(), learned.end(),
                                  [](const master_grant_t& g) { return g.entry.skill() == kSecondCapSkill; });
  return cap_of(unit, lifted);
}

level_change_t set_valet_level(int32_t id, int32_t level) { return set_valet_level(id, level, false); }

level_change_t set_valet_level(int32_t id, int32_t level, bool reset_exp) {
  return change_level(id,
                      [&](valet_t& v, int32_t cap) { return apply_level(v, level, cap, reset_exp ? 1 : 0); });
}

level_change_t set_valet_exp(int32_t id, int32_t experience) {
  return change_level(id, [&](valet_t& v, int32_t cap) { return apply_exp(v, experience, cap); });
}

level_change_t add_valet_exp(int32_t id, int32_t amount) {
  // The sum saturates, so a huge amount ends at INT32_MAX rather than wrapping to a negative
  // value.
  return change_level(
      id, [&](valet_t& v, int32_t cap) { return apply_exp(v, saturated_sum(v.experience, amount), cap); });
}

// Keeps the experience inside the span of the current level: thresholds of 100 and 150 allow 100
// to 149. The best level only rises.
void clamp_valet_exp(level_state_t& valet, bool reset) {
  if (reset) valet.experience = 0;
  const int32_t low = level_exp(valet.level);
  const int32_t next = level_exp(saturated_sum(valet.level, 1));
  // INT_MIN is not decremented, as that would overflow, and `high` is kept at or above `low`
  // because std::clamp requires it.
  const int32_t high = std::max(low, next == INT_MIN ? next : next - 1);
  valet.experience = std::clamp(valet.experience, low, high);
  valet.best_level = std::max(valet.best_level, valet.level);
}

int32_t get_remain_exp(int32_t id) {
  const valet_t* valet = find_valet(id);
  // At the cap nothing remains to be earned, whatever the table holds for the next level.
  if (!valet || valet->level >= valet_level_cap_value(*valet)) return 0;
  const int32_t next = level_exp(saturated_sum(valet->level, 1));
  if (next == INT_MAX) return 0;
  return std::max(0, saturated_difference(next, valet->experience));
}

// The full width of a level, regardless of experience already held and of the cap. A missing valet
// or a level below 1 counts as level 1, which compares row 2 with the threshold of level 1. Past
// the last row the answer is 0.
int32_t get_tender_exp(int32_t id) {
  const valet_t* valet = find_valet(id);
  const int32_t level = std::max(valet ? valet->level : 0, 1);
  table_t& table = get_table(table_id::level);
  const int64_t row = static_cast<int64_t>(level) + 1;
  if (row >= static_cast<int64_t>(table.size())) return 0;
  const int32_t total = level_record_t(table.at(static_cast<size_t>(row))).experience();
  const int32_t base = level_exp(level);
  if (total == INT_MAX || base == INT_MAX) return 0;
  return std::max(0, saturated_difference(total, base));
}

}  // namespace plovik::data
