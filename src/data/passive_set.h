// Passive sets: the btPassive rows that apply to a unit, keyed by passive
// kind, each with the number of times it counts. The party's set is built
// from the active player, the bag and the valets' bag equipment, cached, and
// rebuilt after invalidate_passives; the generation counter tells other
// caches that it changed. Condition sets hold the timed conditions of a unit
// (the player's live in the status object) and run down turn by turn.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/growth.h"
#include "data/queries.h"
#include "data/records.h"

namespace plovik::info {

// The kind of a btPassive row (its field at +12).
enum passive : int32_t {};

// The row handed to predicates.
using passiveinf_t = data::passive_record_t;

}  // namespace plovik::info

namespace plovik::data {

class item_t;  // data/item.h

// Ordered multimap: kind lookups by bisection, equal keys kept in insertion order.
template <class K, class V>
using multimap_ex = std::multimap<K, V>;

struct passive_t {
  int32_t id = 0;
  int32_t value = 0;
  passive_record_t row;
};

struct passive_entry_t {
  passive_t passive;
  uint32_t count = 1;  // how many times the row applies (a stack, equal slots)
};

using passive_set_t = multimap_ex<info::passive, passive_entry_t>;
using passive_set_ptr = std::shared_ptr<passive_set_t>;

// Rows grouped by row (table order), with their summed counts.
struct passive_row_less {
  bool operator()(passive_record_t a, passive_record_t b) const { return a.data() < b.data(); }
};
using passive_counts_t = std::map<passive_record_t, uint32_t, passive_row_less>;

// A predicate over rows, called without owning or copying the callable.
class passive_predicate_t {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, passive_predicate_t>>>
  passive_predicate_t(F&& f)  // NOLINT: converts from any callable
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, info::passiveinf_t row) -> bool {
          return (*static_cast<std::remove_reference_t<F>*>(o))(row);
        }) {}
  bool operator()(info::passiveinf_t row) const { return call_(object_, row); }

 private:
  void* object_;
  bool (*call_)(void*, info::passiveinf_t);
};

// ---- Condition sets ----

struct condition_entry_t {
  int32_t condition_id = 0;
  int32_t value = 0;
  passive_record_t passive;      // the condition's first row whose +4 equals value, or none
  condition_record_t condition;  // the btCondition record, or none
  double turns = 0.0;            // remaining turns
};
using condition_set_t = multimap_ex<info::passive, condition_entry_t>;

// An entry for (condition id, value) with its rows looked up; the key to file it
// under is its passive row's kind (0 without a row).
condition_entry_t make_condition_entry(int32_t condition_id, int32_t value, double turns);
info::passive condition_key(const condition_entry_t& entry);
condition_set_t::iterator add_condition(condition_set_t& set, int32_t condition_id, int32_t value,
                                        double turns);

struct condition_removal_t {
  bool removed = false;
  std::vector<int32_t> ids;  // sorted distinct ids before the first removal; empty when nothing went
};
struct condition_transfer_t {
  bool moved = false;
  std::vector<int32_t> ids;        // this set's ids before the first move
  std::vector<int32_t> other_ids;  // the other set's ids before the first move
};

// One turn of the unit: `kind56` are the unit's kind-56 counts; `halving` says
// the unit has passive 0x24000009.
condition_removal_t advance_conditions(condition_set_t& set, const passive_counts_t& kind56, bool halving);
condition_removal_t remove_condition_turn(condition_set_t& set, int32_t condition_id);
condition_removal_t remove_condition(condition_set_t& set, int32_t condition_id);
condition_removal_t remove_cleansable_conditions(condition_set_t& set);
condition_removal_t clear_conditions(condition_set_t& set);
condition_transfer_t transfer_conditions(condition_set_t& set, condition_set_t& other, bool exclude_kept);
bool has_transferable_condition(const condition_set_t& set, bool exclude_kept);
std::vector<int32_t> condition_ids(const condition_set_t& set);

// ---- Building sets ----

passive_set_ptr new_passive_set();
// Every btPassive row of `id`, one entry each under its kind.
void add_passives(passive_set_t& set, int32_t id, uint32_t count);

// An item's contributions for a unit `owner` (as worn: as if owner wore it).
void add_held_passives(passive_set_t& set, const item_t& item, int32_t owner, bool as_worn);
void add_refine_passives(passive_set_t& set, const item_t& item, int32_t owner, bool as_worn);
// A new set with both contributions, or with the held one only.
passive_set_ptr item_passives(const item_t& item, int32_t owner, bool as_worn);
passive_set_ptr item_held_passives(const item_t& item, int32_t owner, bool as_worn);
passive_counts_t item_passive_counts(const item_t& item, info::passive kind, int32_t owner, bool as_worn);

// The passive of an append property 1..9 (0 for none), before the weapon or
// protector bit is or-ed in.
int32_t refine_passive_id(int32_t property);
constexpr int32_t kSpecialPassive = 0x24010001;
constexpr int32_t kDefaultUnitPassive = 0x24010003;
constexpr int32_t kWeaponRefineBit = 0x800000;
constexpr int32_t kProtectorRefineBit = 0x400000;
constexpr int32_t youkon_passive_id(int32_t kind, int32_t level) {
  return static_cast<int32_t>(0x2C010000u | static_cast<uint32_t>(kind) << 8 | static_cast<uint32_t>(level));
}

// A unit's own rows: a row with a required skill applies when `learned` holds
// it (or, with the row's flag 0x04, when it does not).
void add_unit_passives(passive_set_t& set, int32_t unit_id, const master_list_t& learned);
// Builds `set` once (a held set is returned as it is); with `add_default` and
// without flag 0x04 in the record's byte +72 the default passive joins.
const passive_set_ptr& build_unit_passive_set(passive_set_ptr& set, unit_record_t unit,
                                              const master_list_t& learned, bool add_default);
// The shared set of an enemy: its race's rows for its learned list and, as
// above, the default passive.
inline const passive_set_ptr& npc_passive_set(passive_set_ptr& set, unit_record_t unit,
                                              const master_list_t& learned, bool add_default) {
  return build_unit_passive_set(set, unit, learned, add_default);
}
// The same, plus the passives of the valet's youkon levels.
const passive_set_ptr& valet_passive_set(passive_set_ptr& set, unit_record_t unit,
                                         const master_list_t& learned, bool add_default);

// ---- The party set ----

// The cached party set, built on first use.
const passive_set_ptr& party_passives();
// Drops the cache, advances the generation (never back to 0) and resets the
// status object's passive totals.
void invalidate_passives();
// Drops the cache without a new generation (the game reset).
void release_party_passives();
int32_t passive_generation();
// Continues the counter from a value (tests start it next to its wrap).
void set_passive_generation(int32_t generation);
bool is_party_set(const passive_set_t& set);

// ---- Queries ----

// With the party set the status object's conditions stand in for a missing
// extra set; without a status object the extra set is ignored.
bool has_passive(info::passive kind, const passive_set_t& set, const condition_set_t* extra = nullptr);
bool has_kind(info::passive kind, const passive_set_t& set);
// The predicate runs count times per entry of the kind, then (any2) once per
// extra entry of the kind with a row; true at the first true answer.
bool passives_any(info::passive kind, const passive_set_t& set, passive_predicate_t predicate);
bool passives_any2(info::passive kind, const passive_set_t& set, const condition_set_t* extra,
                   passive_predicate_t predicate);
bool party_passives_any(info::passive kind, const passive_set_t& set, const condition_set_t* extra,
                        passive_predicate_t predicate);
passive_counts_t count_by_key(info::passive kind, const passive_set_t& set);
passive_counts_t count_by_key(info::passive kind, const passive_set_t& set, const condition_set_t* extra);
passive_counts_t party_count_by_key(info::passive kind, const passive_set_t& set,
                                    const condition_set_t* extra = nullptr);
bool refers_to_target(info::passive kind);
bool has_target(info::passive kind, int32_t target, const passive_set_t& set);

// ---- Stat passives (kind 1) ----

constexpr info::passive kStatPassive{1};

unit_stats_t apply_stat_passives(const unit_stats_t& stats, const passive_set_t& set);
double apply_value_passives(double value, const passive_set_t& set);
// The unit's set (valet level and youriki rank giving its learned list) applied to stat 0.
double apply_unit_passives(double value, int32_t unit_id);
unit_stats_t apply_unit_passives(const unit_stats_t& stats, unit_record_t unit, const master_list_t& learned);

}  // namespace plovik::data
