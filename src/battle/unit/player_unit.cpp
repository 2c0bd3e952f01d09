/*
 * Answers for the player unit from the game state, not from fields of its own: level and
 * experience come from the player section, HP, own passives and derived totals from the status
 * object. Speed and equipment reach are worked out on demand and stored there, with 0 meaning not
 * known yet. The equipment bonus is cached in the unit. Level changes reported with code 2 end in
 * refresh, which drops that bonus and invalidates the passives.
 */
#include "battle/unit/player_unit.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_chain.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/item_stats.h"
#include "data/passive_set.h"
#include "data/queries.h"

namespace plovik::battle::unit {
namespace {

constexpr uint32_t kLevelCapConfig = 5;
constexpr int kLevelCapDefault = 100;
constexpr int32_t kPlayerKind = 0;  // data::max_level's kind of the player
constexpr int32_t kWeaponType = 7;

// The status object's derived values (data::status_t::passive_totals).
constexpr size_t kSpeedCache = 0;
constexpr size_t kReachCache = 2;

constexpr int32_t kBaseSpeed = 2;
constexpr int32_t kFloorSpeedFrom = 3;  // a floor's speed counts from this value up
// Stored when no equipment row matches. Being different from 0, it lets the cache remember that
// answer too, so the search is not repeated.
constexpr int32_t kNoEquipmentReach = 0x22FFFFFF;
constexpr int32_t kEquipmentTargetRange = 0x220000F0;
constexpr int32_t kHungerPassive = 0x2400001E;  // granted while the floor speeds up hunger

// Stores a derived value in the status object, marking it changed.
void store_total(size_t index, int32_t value) {
  data::status_t& status = data::status();
  status.touch();
  status.passive_totals[index] = value;
}

}  // namespace

player_unit_t::player_unit_t(const unit_init_t& init) : unit_t(init) { decision_log_of(*this); }

player_unit_t::~player_unit_t() = default;

int player_unit_t::retire() {
  if (owner && owner->screen) {
    std::shared_ptr<void> kept = call_or(rules_table().pc_figure_object, std::shared_ptr<void>(), *this);
    owner->screen->attach_to_actor(id(), std::move(kept));
  }
  return object_t::retire();
}

std::vector<reaction_t> player_unit_t::reaction(int32_t occasion, int32_t) {
  std::vector<reaction_t> out;
  add_reactions(out, occasion, 0);
  return out;
}

void player_unit_t::add_reactions(std::vector<reaction_t>& out, int32_t occasion, int32_t) {
  if (accepts(occasion)) object_t::add_reactions(out, occasion, 0);
}

// ---- Level and experience ----

int32_t player_unit_t::level() { return data::player().level; }
int32_t player_unit_t::base_level() { return data::player().level; }
int32_t player_unit_t::peak_level() { return data::player().best_level; }
int32_t player_unit_t::level_cap() { return config_int(kLevelCapConfig, kLevelCapDefault); }

// Ignores the level and returns an empty result; the player's level is set through set_pc_level.
level_result_t player_unit_t::set_level(int32_t) { return {}; }

level_result_t player_unit_t::add_exp(int32_t amount) {
  if (amount == 0) return {};
  const int32_t cap = level_cap();
  data::level_state_t& record = data::player_section().for_write();
  // Added in 64 bits and then clamped, as the int32 sum could overflow: 2147483000 plus 1000 ends
  // at 2147483647.
  const int64_t sum = static_cast<int64_t>(record.experience) + amount;
  const int32_t experience = static_cast<int32_t>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
  const level_result_t result = data::apply_exp(record, experience, cap);
  if (result.code == 2) refresh();
  return result;
}

// Forces the experience into the span of the current level. If level_exp gives 100 for this level
// and 250 for the next, 90 becomes 100 and 300 becomes 249. A reset of 1 starts from 0 and goes
// through the same limits.
int32_t player_unit_t::fix_exp(int32_t reset) {
  data::level_state_t& record = data::player_section().for_write();
  if (reset == 1) record.experience = 0;
  const int64_t lo = data::level_exp(record.level);
  // The last value before the next level's threshold; at INT_MAX the level is not raised, since
  // adding 1 would overflow.
  const int64_t hi =
      static_cast<int64_t>(data::level_exp(record.level == INT_MAX ? INT_MAX : record.level + 1)) - 1;
  // When both thresholds are equal, hi falls one below lo; the inner max lifts it back, and the
  // experience becomes lo.
  record.experience =
      static_cast<int32_t>(std::max(lo, std::min(std::max(lo, hi), int64_t{record.experience})));
  record.best_level = std::max(record.best_level, record.level);
  return record.best_level;
}

level_result_t player_unit_t::set_pc_level(int32_t new_level) {
  // This limit comes from data::max_level, while add_exp uses the configured level_cap.
  const int32_t cap = data::max_level(kPlayerKind);
  const level_result_t result = data::apply_level(data::player_section().for_write(), new_level, cap, 0);
  if (result.code == 2) refresh();
  return result;
}

// ---- Attribute, HP and points ----

int32_t player_unit_t::attribute() {
  // Compares owners with the current race, unlike equipment_reach, which uses the initial one. The
  // first matching weapon in bag order decides.
  const int32_t wearer = race_id();
  for (const data::item_t& item : data::bag())
    if (item.is_equipment() && item.unit && item.unit.type() == kWeaponType && item.owner() == wearer)
      return item.unit.attribute();
  return base_attribute();
}

double player_unit_t::hp() { return data::status().get().hp; }

int player_unit_t::set_hp(double value, bool, double) {
  set_player_hp(*this, value);
  return 0;
}

int player_unit_t::set_hp(double value, bool) {
  set_player_hp(*this, value);
  return 0;
}

// Only reads: a stored value above its limit stays stored, and just the answer is cut down.
point_limits_t player_unit_t::points_within(const point_limits_t& limits) {
  return {clamp_to_hp(limits.hp), player_mp_clamped(limits.mp), player_tp_clamped(limits.tp),
          player_dp(limits.dp)};
}

// ---- Reach and speed ----

int32_t player_unit_t::equipment_reach() {
  const int32_t cached = data::status().passive_totals[kReachCache];
  if (cached != 0) return cached;
  int32_t reach = kNoEquipmentReach;
  if (has_passive(passive_kind::kEquipmentReach)) {
    // The equipment worn by the unit as it was made, whatever it turned into.
    const std::array<int32_t, 3> worn = data::bag().equipment_of(initial_race_id());
    // A row's target and first two values are matched against the worn equipment, and its third
    // value is the reach. The first row that matches wins.
    for_each_passive(passive_kind::kEquipmentReach, [&](data::passive_record_t row) {
      if (!data::equipment_matches({row.target(), row.value(0), row.value(1)}, worn)) return false;
      reach = row.value(2);
      return true;
    });
  }
  store_total(kReachCache, reach);
  return reach;
}

reach_t player_unit_t::attack_range_ex(int32_t& target_range) {
  const int32_t reach_id = equipment_reach();
  // Worn equipment takes precedence; the attack skill or natural reach counts only when no
  // equipment row matched.
  if (reach_id == kNoEquipmentReach) return unit_t::attack_range_ex(target_range);
  reach_t reach;
  reach.open = false;
  reach.reach_id = reach_id;
  reach.kind86 =
      data::party_count_by_key(info::passive{passive_kind::kReachShape}, shared_passives(), own_passives());
  reach.natural = false;
  target_range = kEquipmentTargetRange;
  return reach;
}

bool player_unit_t::has_attack_range() {
  const int32_t cached = data::status().passive_totals[kReachCache];
  // With nothing cached the full reach is asked for, and natural is false only when equipment
  // supplied it.
  if (cached == 0) return !attack_range().natural;
  return cached != kNoEquipmentReach;
}

speed_t player_unit_t::speed() {
  // Checked before the cache and never stored there, so the cached number stays a plain count of
  // moves.
  if (has_passive(passive_kind::kUnlimited)) return {0, true};
  const int32_t cached = data::status().passive_totals[kSpeedCache];
  if (cached != 0) return {cached, false};
  int32_t moves = kBaseSpeed;
  // A floor value of 3 or more replaces the base of 2. Passive rows then raise the result to the
  // largest target instead of adding to it: floor 3 with rows 2 and 4 gives 4.
  if (owner && owner->general && owner->general->extra >= kFloorSpeedFrom) moves = owner->general->extra;
  for_each_passive(passive_kind::kSpeed, [&](data::passive_record_t row) {
    moves = std::max(moves, row.target());
    return false;
  });
  store_total(kSpeedCache, moves);
  return {moves, false};
}

// ---- Equipment bonus ----

stats_t player_unit_t::bonus(const stats_t& base) {
  const int32_t generation = data::passive_generation();
  // The bonus depends on the base stats as well as on the passives, so a change in either makes it
  // again.
  if (!bonus_cache || bonus_cache->generation != generation || bonus_cache->base != base) {
    auto fresh = std::make_unique<bonus_cache_t>();
    fresh->generation = generation;
    fresh->base = base;
    fresh->bonus = data::equipment_stats(base, race_id(), data::bag(), nullptr, true);
    bonus_cache = std::move(fresh);
  }
  return bonus_cache->bonus;
}

void player_unit_t::add_bonus(stats_t& stats, const stats_t& base) {
  const stats_t extra = bonus(base);
  for (size_t i = 0; i < stats.size(); ++i) stats[i] += extra[i];
}

// ---- Passive sets ----

const data::passive_set_t& player_unit_t::shared_passives() { return *data::party_passives(); }

data::condition_set_t& player_unit_t::own_passives_mut() { return data::status().for_write().passives; }

// Never null for the player, so the null checks in the base class do not apply here.
const data::condition_set_t* player_unit_t::own_passives() { return &data::status().get().passives; }

void player_unit_t::collect_passive_ids(std::vector<int32_t>& out) {
  unit_t::collect_passive_ids(out);
  // This id comes from the battle's state and has no passive row behind it, so walks over the sets
  // do not find it on that account.
  if (owner && owner->accel_hungry) out.push_back(kHungerPassive);
}

// The old bonus and derived passives are dropped first, so the base class's refresh does not start
// from them.
void player_unit_t::refresh() {
  bonus_cache.reset();
  data::invalidate_passives();
  unit_t::refresh();
}

// ---- The party chain ----

std::shared_ptr<unit_t> player_unit_t::previous(bool, bool) { return {}; }

// The player heads the chain, so the next member is the first valet; without a battle there is
// none.
std::shared_ptr<unit_t> player_unit_t::next(bool alive_only) {
  return owner ? owner->first_in_chain(alive_only) : nullptr;
}

has_unit_chain_t::chain_t player_unit_t::chain() { return party_chain(*this); }

}  // namespace plovik::battle::unit
