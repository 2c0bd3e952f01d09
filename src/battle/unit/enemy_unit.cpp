// The enemy unit: making it new or from its saved bytes, its level and HP
// over its own record, the pinch rule, the boss shuffle and what it carries.
#include "battle/unit/enemy_unit.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <utility>

#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "data/battle/btConfig.h"
#include "data/level_cost.h"
#include "data/tables.h"
#include "plib/pdl.h"

namespace plovik::battle::unit {
namespace enemy_unit_local {

constexpr uint32_t kEnemySpeedConfig = 75;
constexpr int32_t kEnemySpeedDefault = 2;
constexpr uint32_t kEnemyPinchLowConfig = 26;
constexpr double kEnemyPinchLowDefault = 0.1;
constexpr uint32_t kEnemyPinchHighConfig = 27;
constexpr double kEnemyPinchHighDefault = 0.4;
constexpr uint32_t kEnemyRandomItemConfig = 103;
constexpr double kEnemyRandomItemDefault = 0.0;
constexpr double kEnemyMaximumHpValue = 99999.0;  // set_hp values from here on mean the maximum

constexpr uint8_t kEnemyRaceFlag = 0x02;        // unit record +70
constexpr uint8_t kEnemyNoRandomItem = 0x80;    // unit record +70 of the initial race
constexpr uint8_t kEnemyFixedMaximumHp = 0x40;  // unit record +69

// Kinds that never get a random item when made.
constexpr uint32_t kEnemyNoItemTypes = type_word::kBoss | type_word::kMutant | type_word::kKeepsRace;

// Advances an engine as a unit's own shuffle does (the call counter and the
// millisecond clock of has_seeds_t).
void shuffle_ai_engine(Xorshift::xorshift_t<64>& engine) {
  // A temporary seed holder borrows the caller's engine through its `random` pointer, so the
  // shuffle step lands in that engine and the temporary can be dropped.
  has_seeds_t stepper(seed_words_t{});
  stepper.random = &engine;
  stepper.has_seeds_t::shuffle();
}

// The cost rule of a skill row: kind, fixed value, factor bits.
data::cost_rule_t take_cost_rule(const skill_row_t& row) {
  // The third amount stores the bits of a float. Bits 0x3F800000 mean 1.0, while a numeric
  // conversion would give 1065353216.
  return {row.amounts[0], row.amounts[1], std::bit_cast<float>(row.amounts[2])};
}

int32_t saturated_level(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace enemy_unit_local
using namespace enemy_unit_local;

// A new enemy is complete when this returns. A restored one still has its initial race and no
// follow flags until state() first decodes the record.
enemy_unit_t::enemy_unit_t(const unit_init_t& init) : npc_unit_t(init, false), record_(init.id) {
  if (!init.made_new) {
    // Decoded at the first access, which finishes the restore.
    record_.load_bytes(init.enemy_bytes);
    restore_pending_ = true;
    return;
  }
  make_new(init.start_level);
  follows = has_passive(passive_kind::kFollows);
  follow_state = follows ? -1 : 1;
}

enemy_unit_t::~enemy_unit_t() = default;

// The level is set before the HP because the full HP comes from the stats at that level. The item
// comes last, once the state is in place.
void enemy_unit_t::make_new(int32_t start_level) {
  shuffle();
  {
    enemy_state_t& s = state_for_write();
    s.base_level = start_level;
    data::level_state_t levels;
    data::apply_level(levels, start_level, kEnemyLevelCap, 0);
    s.levels = levels;
  }
  // At least 1, so that an enemy whose stats give no HP does not start below the pinch limit of 1.
  const double full = std::max(stats()[0], 1.0);
  state_for_write().hp = full;
  give_random_item();
}

void enemy_unit_t::give_random_item() {
  if (type & kEnemyNoItemTypes) return;
  if (initial_race && (initial_race.flags(record_byte::kUnit70) & kEnemyNoRandomItem)) return;
  if (current_race_flag() || !owner) return;
  const double p = config_double(kEnemyRandomItemConfig, kEnemyRandomItemDefault);
  // The owner's engine is drawn from only when the chance lies strictly between 0 and 1. With
  // 0.25, a draw of 0.2 gives an item and 0.3 does not; 0 and 1 decide without using a draw, which
  // affects the engine's later sequence.
  const bool rolled = p >= 1.0 || (p > 0.0 && owner->ritem.next_real() < p);
  if (!rolled) return;
  const int32_t id = data::random_config_pick(false, owner->ritem);
  // A picked id without a unit record gives no item.
  if (const data::unit_record_t record = data::find_unit_record(id)) give_item(data::item_t(record, 0));
}

// Runs once, from state(), right after the decode. The calls below come back to state() through
// settle(), but the record already counts as decoded, so they do not start the restore again.
void enemy_unit_t::finish_restore() {
  restore_pending_ = false;
  // The state is encoded again at the next save.
  record_.invalidate_bytes();
  // Copied out before change_race() writes the same field. 0 means the initial race, and an id
  // without a record leaves the race as it is.
  if (const int32_t changed = record_.get().changed_race; changed != 0)
    if (const data::unit_record_t record = data::find_unit_record(changed)) change_race(record, false);
  // Asked after the race change, because the shared passives are built from the current race.
  follows = has_passive(passive_kind::kFollows);
  follow_state = follows ? -1 : 1;
}

const enemy_state_t& enemy_unit_t::state() {
  // materialise() is true only for the call that decodes, so the restore hangs on that one result.
  // Code that decoded record_ directly would use it up and the restore would never finish.
  if (record_.materialise() && restore_pending_) finish_restore();
  return record_.get();
}

enemy_state_t& enemy_unit_t::state_for_write() {
  // Finishes a pending restore before the caller changes anything; for_write() alone would decode
  // without it. The bytes are marked stale at this call only, so a reference kept across a save
  // must not be written through.
  state();
  return record_.for_write();
}

bool enemy_unit_t::current_race_flag() const {
  return race && (race.flags(record_byte::kUnit70) & kEnemyRaceFlag);
}

// ---- Carried items and amount ----

void enemy_unit_t::give_item(const data::item_t& item) {
  if (item.id == 0) return;
  data::item_t carried = item;
  // The field holds a count or an owner depending on the item, so only equipment is cleared; other
  // items keep their count.
  if (carried.is_equipment()) carried.count_or_owner = 0;
  state_for_write().items.push_front(carried);
}

bool enemy_unit_t::any_item(const std::function<bool(const data::item_t&)>& predicate) {
  const std::deque<data::item_t>& items = state().items;
  return std::any_of(items.begin(), items.end(), predicate);
}

data::item_t enemy_unit_t::take_item(const std::function<bool(const data::item_t&)>& predicate) {
  const std::deque<data::item_t>& items = state().items;
  const auto found = std::find_if(items.begin(), items.end(), predicate);
  if (found == items.end()) return {};
  // The position is carried over to the writable list. Asking for that list only after a match
  // means a miss does not make the saved bytes stale.
  const size_t at = static_cast<size_t>(found - items.begin());
  std::deque<data::item_t>& owned = state_for_write().items;
  data::item_t taken = owned[at];
  owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(at));
  return taken;
}

std::deque<data::item_t> enemy_unit_t::drop_table() {
  // An enemy without items returns early and its saved bytes stay as they are.
  if (state().items.empty()) return {};
  return std::exchange(state_for_write().items, {});
}

int32_t enemy_unit_t::carried_amount(const skill_row_t& row) {
  // An amount of 0 counts as present, so an emptied enemy yields 0 here instead of the row's cost
  // again. A negative stored amount reads as 0.
  if (const std::optional<int32_t>& carried = state().carried) return std::max(*carried, 0);
  if (row.effect == kTakeEffect) return take_cost_rule(row).amount(level());
  return 0;
}

// An absent amount counts as 0 and a negative `amount` adds nothing. With 2147483000 carried,
// adding 1000 stops at 2147483647 and returns 647.
int32_t enemy_unit_t::add_carried(int32_t amount) {
  const std::optional<int32_t>& carried = state().carried;
  const int64_t before = carried ? std::max(*carried, 0) : 0;
  const int64_t after = std::min<int64_t>(before + std::max(amount, 0), INT32_MAX);
  if (after - before <= 0) return 0;
  state_for_write().carried = static_cast<int32_t>(after);
  return static_cast<int32_t>(after - before);
}

// The result is what really left the enemy, not what was asked for. Carrying 50, with a cost of 80
// and 100 wanted, the take is limited to 80, nothing is left and 50 is returned.
int32_t enemy_unit_t::take_carried(const skill_row_t& row, int32_t wanted) {
  if (row.effect != kTakeEffect) return 0;
  const int64_t had = carried_amount(row);
  const int64_t taken = std::min<int64_t>(std::max(wanted, 0), take_cost_rule(row).amount(level()));
  const int64_t left = std::max<int64_t>(had - taken, 0);
  if (had - left <= 0) return 0;
  // This also turns an absent amount into a stored one: with a cost of 80 and 30 wanted, 50 is
  // stored, and later calls work from that.
  state_for_write().carried = static_cast<int32_t>(left);
  return static_cast<int32_t>(had - left);
}

int32_t enemy_unit_t::take_all_carried() {
  // A copy, not a reference, because the field is set to 0 before the old amount is returned.
  const std::optional<int32_t> carried = state().carried;
  if (!carried || *carried <= 0) return 0;
  // Stored as 0 and not made absent, since carried_amount() would otherwise offer a take row's
  // cost once more.
  state_for_write().carried = 0;
  return *carried;
}

// ---- Slots ----

void enemy_unit_t::save(pdlWriter& out) {
  npc_unit_t::save(out);
  out.put_string("npc");
  // For a restored enemy that nothing has touched these are the loaded bytes unchanged.
  out.put_binary(record_.saved_bytes());
}

bool enemy_unit_t::is_present() { return !follow_marked(); }

int32_t enemy_unit_t::level() { return state().levels.level; }

int32_t enemy_unit_t::base_level() { return level(); }

int32_t enemy_unit_t::peak_level() { return state().levels.best_level; }

int32_t enemy_unit_t::level_cap() { return kEnemyLevelCap; }

level_result_t enemy_unit_t::set_level(int32_t new_level) {
  const int32_t old = level();
  if (new_level == old) return {};
  enemy_state_t& s = state_for_write();
  const level_result_t result =
      data::apply_level(s.levels, new_level, kEnemyLevelCap, new_level < old ? 1 : 0);
  // The base level shifts by the change that apply_level() really made: from level 10 with base 8,
  // reaching 15 gives base 13. The sum is done in 64 bits and clamped, so it cannot overflow.
  s.base_level = saturated_level(static_cast<int64_t>(s.base_level) + s.levels.level - old);
  if (result.code == 2) refresh();
  return result;
}

level_result_t enemy_unit_t::add_exp(int32_t) { return {}; }

int32_t enemy_unit_t::fix_exp(int32_t) { return 0; }

double enemy_unit_t::hp() { return state().hp; }

double enemy_unit_t::max_hp() {
  // `race` is read directly below, and a restored enemy has its changed race only after settling.
  settle();
  if (current_race_flag()) return base_max_hp();
  // HP above the stats raises the maximum with it: stats of 100 and HP of 130 give 130. A flagged
  // race, handled above, keeps its base maximum.
  return std::max(stats()[0], hp());
}

double enemy_unit_t::base_max_hp() {
  settle();
  if (race && (race.flags(record_byte::kUnit69) & kEnemyFixedMaximumHp)) return 1.0;
  return stats()[0];
}

int enemy_unit_t::set_hp(double value, bool limit, double maximum) {
  settle();
  // Replaced first, so that the comparisons below see the real maximum.
  if (value >= kEnemyMaximumHpValue) value = maximum;
  const bool fixed = race && (race.flags(record_byte::kUnit69) & kEnemyFixedMaximumHp);
  enemy_state_t& s = state_for_write();
  // With HP 40 and maximum 100, setting 150 stores 100 and returns 0 when limited, but stores 150
  // and returns 1 when not. Falls, and races with the fixed maximum, always take the unlimited
  // path.
  if (limit && value > s.hp && !fixed) {
    s.hp = std::min(value, maximum);
    return 0;
  }
  s.hp = value;
  return value > maximum ? 1 : 0;
}

// The maximum is worked out before the HP changes, so for an unflagged race it is at least the old
// HP.
int enemy_unit_t::set_hp(double value, bool limit) { return set_hp(value, limit, max_hp()); }

bool enemy_unit_t::in_pinch() {
  if (type & type_word::kBoss) return npc_unit_t::in_pinch();
  const double now = hp();
  if (now < 1.0) return true;
  // At least 1, which keeps the division below from dividing by zero.
  const double m = std::max(max_hp(), 1.0);
  const double ratio = std::max(1.0, std::min(m, now)) / m;
  const double lo = config_double(kEnemyPinchLowConfig, kEnemyPinchLowDefault);
  const double hi = config_double(kEnemyPinchHighConfig, kEnemyPinchHighDefault);
  double threshold = lo;
  // Runs from `lo` at level 1 to `hi` at level 100. With 0.1 and 0.4, level 50 gives 49 / 99 × 0.3
  // + 0.1, about 0.248, so 240 of 1000 HP is a pinch and 250 is not.
  if (lo != hi) threshold = static_cast<double>(level() - 1) / 99.0 * (hi - lo) + lo;
  // Levels above 100 stay at the level 100 value. The bounds are ordered first because the
  // configuration may put `lo` above `hi`, and std::clamp needs them in order.
  threshold = std::clamp(threshold, std::min(lo, hi), std::max(lo, hi));
  return threshold >= ratio;
}

speed_t enemy_unit_t::speed() {
  if (has_passive(passive_kind::kUnlimited)) return {0, true};
  // 0 marks the cache as empty, so a configured speed of 0 is looked up at every call. refresh()
  // empties it.
  if (speed_cache_ == 0) speed_cache_ = config_int(kEnemySpeedConfig, kEnemySpeedDefault);
  return {speed_cache_, false};
}

stats_t enemy_unit_t::bonus(const stats_t&) { return {}; }

void enemy_unit_t::add_bonus(stats_t&, const stats_t&) {}

std::shared_ptr<void> enemy_unit_t::extra_list() {
  return call_or(rules_table().extra_list, std::shared_ptr<void>{}, static_cast<unit_t&>(*this));
}

bool enemy_unit_t::change_race(data::unit_record_t new_race, bool keep) {
  // Without this a pending restore would run later and put the saved race over the new one.
  settle();
  bool changed = false;
  if (!(new_race == race)) {
    race = new_race;
    // The caches were built from the old race, so they go before anything asks for passives or
    // speed again.
    refresh();
    changed = true;
  }
  if (((type & type_word::kMutant) != 0) != keep) {
    type = keep ? type | type_word::kMutant : type & ~type_word::kMutant;
    refresh();
    changed = true;
  }
  if (!changed) return false;
  // Back at the initial race the field returns to 0, so finish_restore() has nothing to apply.
  state_for_write().changed_race = race_id() == initial_race_id() ? 0 : race_id();
  return true;
}

bool enemy_unit_t::race_flag() {
  settle();
  return current_race_flag() || has_own_entry(kMarkPassive);
}

bool enemy_unit_t::marked() { return has_own_entry(kMarkPassive); }

bool enemy_unit_t::race_flag_alt() { return race_flag(); }

bool enemy_unit_t::race_flag_own() {
  settle();
  // An initial race with the fixed maximum HP cancels the current race's flag here; only the mark
  // passive can then make the result true.
  const bool own_blocked = initial_race && (initial_race.flags(record_byte::kUnit69) & kEnemyFixedMaximumHp);
  if (current_race_flag() && !own_blocked) return true;
  return has_own_entry(kMarkPassive);
}

bool enemy_unit_t::follow_marked() {
  return call_or(rules_table().follow_marked, false, static_cast<unit_t&>(*this));
}

const data::passive_set_t& enemy_unit_t::shared_passives() {
  settle();
  if (!shared_cache_) {
    // The skill list may ask for the passives again while it is built; it
    // then takes its nested form, which asks nothing.
    const data::master_list_t skills = skill_list().list;
    const bool alternative = type & (type_word::kMutant | type_word::kKeepsRace);
    // Built once and kept until refresh(), so any change to `race` or to these type bits must be
    // followed by refresh(). The returned reference should not be held across one.
    data::npc_passive_set(shared_cache_, race, skills, alternative);
  }
  return *shared_cache_;
}

// Makes the saved bytes stale even if the caller changes nothing; own_passives() is the way to
// read without that.
data::condition_set_t& enemy_unit_t::own_passives_mut() { return state_for_write().own; }

const data::condition_set_t* enemy_unit_t::own_passives() { return &state().own; }

void enemy_unit_t::refresh() {
  // Both caches are emptied before the base class refreshes, so that nothing it recomputes can
  // pick up old values.
  shared_cache_.reset();
  speed_cache_ = 0;
  npc_unit_t::refresh();
}

void enemy_unit_t::shuffle() {
  if (!(type & type_word::kBoss)) return;
  has_seeds_t::shuffle();
  // The rules side knows where the engines are and is handed the function that steps one, so this
  // class needs no access to them.
  call_if(rules_table().shuffle_ai_engines, static_cast<unit_t&>(*this),
          std::function<void(Xorshift::xorshift_t<64>&)>(shuffle_ai_engine));
}

}  // namespace plovik::battle::unit
