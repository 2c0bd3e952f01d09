// The valet unit's entering and leaving, its HP over the status entry, its
// level over the valet record and its caches.
#include "battle/unit/valet_unit.h"

#include <algorithm>
#include <climits>

#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_chain.h"
#include "battle/unit/valet_generation.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/level.h"
#include "data/valet.h"
#include "plib/log.h"
#include "plib/pdl.h"

namespace plovik::battle::unit {
namespace valet_unit_local {

constexpr uint32_t kValetSpeedConfig = 75;
constexpr int32_t kValetSpeedDefault = 2;
constexpr uint32_t kValetMaxTpConfig = 3;
constexpr int32_t kValetMaxTpDefault = 1;
constexpr uint8_t kValetHpFloorFlag = 0x04;  // the difficulty keeps HP at 1 at least
// One ten-bit field of the packed word: the count needed at bit 0, the progress at bit 10, the
// further field at bit 20.
constexpr uint32_t kFollowUpFieldMask = 0x3FF;

// The follow-up record of a leaving valet: a pending id moves to the
// previous-id word, the count needed is cleared and the further field takes
// the progress less one.
void settle_follow_up(data::unit_ref_t& ref) {
  if (ref.id != 0 && ref.id != data::unit_ref_t::kNone) ref.previous = ref.id;
  const uint32_t packed = static_cast<uint32_t>(ref.packed);
  const uint32_t progress = packed >> 10 & kFollowUpFieldMask;
  // Wraps within ten bits: progress 5 gives 4, progress 0 gives 0x3FF.
  const uint32_t further = (progress - 1) & kFollowUpFieldMask;
  // Progress itself stays in place. A packed value of 0xC05 has progress 3 and becomes 0x200C00:
  // the low 5 is gone and the further field holds 2.
  ref.packed =
      static_cast<int32_t>((packed & ~(kFollowUpFieldMask | kFollowUpFieldMask << 20)) | further << 20);
  // With the id at 0 and the progress kept, settling the same record again changes nothing, which
  // matters because leave() can run twice.
  ref.id = 0;
}

// The own set of a unit without a status entry.
const data::condition_set_t& empty_own_set() {
  // Static, so the pointer that own_passives() gives out stays valid after the call.
  static const data::condition_set_t empty;
  return empty;
}

}  // namespace valet_unit_local
using namespace valet_unit_local;

// valet_id is taken from the race at construction and is const, so a later change of race still
// reaches the same valet record and status entry.
valet_unit_t::valet_unit_t(const unit_init_t& init)
    : npc_unit_t(init, false), valet_id(init.race ? init.race.id() : 0), order(init.valet_order) {
  ++valet_generation;
  if (valet_id == 0) {
    LogPrintf("valet unit 0x%08x: no race record; it has no status entry and reads 0 HP", id());
  } else {
    data::status_t& status = data::status();
    // Asked before entry(), which makes a missing entry; afterwards a new valet could not be told
    // from an old one.
    const bool existed = status.find_entry(valet_id) != nullptr;
    data::status_entry_t& entry = status.entry(valet_id);
    if (!existed) {
      if (data::valet_t* valet = data::find_valet_for_write(valet_id)) data::clamp_valet_exp(*valet, false);
      entry.hp = data::kFullHp;
    } else {
      // A valet never starts a battle dead.
      entry.hp = std::max(entry.hp, 0.0);
      // Fractions are lifted too: a stored 0.4 becomes 1, because anything below 1 counts as dead.
      if (entry.hp < 1.0) entry.hp = 1.0;
    }
    entry.bytes.present = false;
    status.touch();
  }
  registered = true;
  data::set_valet_active(valet_id, true);
  // The passive wins over the race the unit was made with or restored to: the bit is set again and
  // the caches built for another race are dropped.
  if (has_own_entry(kKeepRacePassive)) {
    type |= type_word::kKeepsRace;
    if (!(race == initial_race)) {
      race = initial_race;
      refresh();
    }
  } else {
    type &= ~type_word::kKeepsRace;
  }
  follows = has_passive(passive_kind::kFollows);
  follow_state = follows ? -1 : 1;
}

valet_unit_t::~valet_unit_t() {
  leave();
  ++valet_generation;
}

int32_t valet_unit_t::store_hp(double value) {
  // Read before the write, for the comparison at the end.
  const double before = hp();
  // Only an exact 0 is replaced. A value of -5 is stored as it is, and hp() reads it as 0.
  double stored = value == 0.0 ? kStoredZeroHp : value;
  if (owner && owner->difficulty && (owner->difficulty.flag_byte() & kValetHpFloorFlag) &&
      std::max(value, 0.0) < 1.0)
    stored = 1.0;
  if (valet_id != 0) {
    data::status_t& status = data::status();
    data::status_entry_t& entry = status.entry(valet_id);
    entry.hp = stored;
    entry.bytes.present = false;
    status.touch();
  }
  // Going from 3 to 0.5 advances the counter, from 3 to 2 does not. Both readings come from hp(),
  // so a unit already marked dead reads 0 twice and leaves the counter alone.
  if ((before >= 1.0) != (hp() >= 1.0)) ++valet_generation;
  return 0;
}

void valet_unit_t::leave() {
  // Only the first call decides `dead`. After retire() the destructor calls leave() again, when
  // the stored HP may already be full.
  if (registered) {
    registered = false;
    // Must be settled before the refill at the end of this method: from here on hp() answers 0 for
    // a dead valet although its status entry is full again.
    dead = hp() < 1.0;
  }
  remove_passive(kKeepRacePassive);
  // Only a run that has its record; leaving makes none.
  if (data::dung2_object()) settle_follow_up(data::dung2_unit_ref());
  if (hp() < 1.0 && valet_id != 0) data::set_valet_active(valet_id, false);
  if (valet_id != 0 && data::is_valet_alive(valet_id) < 1.0) data::set_valet_hp(valet_id, data::kFullHp);
}

// ---- Slots ----

void valet_unit_t::save(pdlWriter& out) {
  npc_unit_t::save(out);
  out.put_string("valet");
  out.put_uint(order);
}

int valet_unit_t::retire() {
  leave();
  clear_passives();
  return npc_unit_t::retire();
}

bool valet_unit_t::is_present() { return !follow_marked(); }

// A valet without a record counts as level 1, here and in peak_level().
int32_t valet_unit_t::level() {
  const data::valet_t* valet = data::find_valet(valet_id);
  return valet ? valet->level : 1;
}

int32_t valet_unit_t::base_level() { return level(); }

int32_t valet_unit_t::peak_level() {
  const data::valet_t* valet = data::find_valet(valet_id);
  return valet ? valet->best_level : 1;
}

int32_t valet_unit_t::level_cap() {
  if (!race) return data::default_level_cap();
  const int32_t lower = race.lower_level_cap();
  const int32_t higher = race.higher_level_cap();
  // Nothing to lift when the higher cap is not above the lower one, so the skill list is not asked
  // for.
  if (lower >= higher) return lower;
  const data::master_list_t& skills = skill_list().list;
  // The skill counts only with a nonzero flag. With caps of 50 and 70 the result is then 70,
  // otherwise 50.
  const bool lifted = std::any_of(skills.begin(), skills.end(), [](const data::master_grant_t& grant) {
    return grant.entry && grant.entry.skill() == kSecondCapSkill && grant.flag != 0;
  });
  return lifted ? higher : lower;
}

level_result_t valet_unit_t::set_level(int32_t new_level) {
  data::valet_t* valet = data::find_valet_for_write(valet_id);
  if (!valet) return {};
  // The last argument is 1 only for a drop: going from level 12 to 10 passes 1, from 12 to 12 or
  // 15 passes 0.
  const level_result_t result = data::apply_level(*valet, new_level, data::valet_level_cap_value(*valet),
                                                  new_level < valet->level ? 1 : 0);
  // Only a new best level refreshes the unit; climbing back to a level reached before keeps the
  // caches.
  if (result.code == 2) refresh();
  return result;
}

level_result_t valet_unit_t::add_exp(int32_t amount) {
  if (amount == 0) return {};
  data::valet_t* valet = data::find_valet_for_write(valet_id);
  if (!valet) return {};
  // Added in 64 bits and then clamped: 2147483000 plus 1000 ends at 2147483647 instead of
  // overflowing.
  const int64_t total = static_cast<int64_t>(valet->experience) + amount;
  const int32_t experience = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
  const level_result_t result = data::apply_exp(*valet, experience, data::valet_level_cap_value(*valet));
  if (result.code == 2) refresh();
  return result;
}

// Only a `reset` of exactly 1 passes true to the clamp. The result is the best level after
// clamping, or 0 without a record.
int32_t valet_unit_t::fix_exp(int32_t reset) {
  data::valet_t* valet = data::find_valet_for_write(valet_id);
  if (!valet) return 0;
  data::clamp_valet_exp(*valet, reset == 1);
  return valet->best_level;
}

double valet_unit_t::hp() {
  if (dead || valet_id == 0) return 0.0;
  // Reading creates nothing: a missing status object or entry gives 0, unlike store_hp(), which
  // makes the entry.
  data::status_t* status = data::status_object();
  const data::status_entry_t* entry = status ? status->find_entry(valet_id) : nullptr;
  return entry ? std::max(0.0, entry->hp) : 0.0;
}

// Neither form looks at the flag or the maximum, so the value is not limited to the maximum HP
// here.
int valet_unit_t::set_hp(double value, bool, double) { return store_hp(value); }

int valet_unit_t::set_hp(double value, bool) { return store_hp(value); }

speed_t valet_unit_t::speed() {
  if (has_passive(passive_kind::kUnlimited)) return {0, true};
  // 0 stands for "not read yet", so a configured speed of 0 is read again on each call.
  if (speed_cache_ == 0) speed_cache_ = config_int(kValetSpeedConfig, kValetSpeedDefault);
  return {speed_cache_, false};
}

// A valet adds nothing to its base stats, so add_bonus() leaves them untouched as well.
stats_t valet_unit_t::bonus(const stats_t&) { return {}; }

void valet_unit_t::add_bonus(stats_t&, const stats_t&) {}

std::shared_ptr<void> valet_unit_t::extra_list() {
  return call_or(rules_table().extra_list, std::shared_ptr<void>{}, static_cast<unit_t&>(*this));
}

bool valet_unit_t::change_race(data::unit_record_t new_race, bool keep) {
  bool changed = false;
  if (keep != ((type & type_word::kKeepsRace) != 0)) {
    type = keep ? type | type_word::kKeepsRace : type & ~type_word::kKeepsRace;
    // The bit alone can change the result of shared_passives(), so the caches go even when the
    // race stays the same.
    refresh();
    changed = true;
  }
  if (!(new_race == race)) {
    race = new_race;
    refresh();
    changed = true;
  }
  return changed;
}

// The fallback is false, so a valet counts as present when no rule answers.
bool valet_unit_t::follow_marked() {
  return call_or(rules_table().follow_marked, false, static_cast<unit_t&>(*this));
}

// The reference points into the cache, which refresh() resets; do not hold it across a refresh.
const data::passive_set_t& valet_unit_t::shared_passives() {
  if (!shared_cache_) {
    // The skill list may ask for the passives again while it is built; it
    // then takes its nested form, which asks nothing.
    const data::master_list_t& skills = skill_list().list;
    const bool alternative = type & (type_word::kMutant | type_word::kKeepsRace);
    data::valet_passive_set(shared_cache_, race, skills, alternative);
  }
  return *shared_cache_;
}

data::condition_set_t& valet_unit_t::own_passives_mut() {
  data::status_t& status = data::status();
  data::status_entry_t& entry = status.entry(valet_id);
  // Marked as changed before the caller has edited anything, since the edit goes through the
  // returned reference and nothing here sees it.
  entry.bytes.present = false;
  status.touch();
  return entry.passives;
}

// Never null: without a status object, a valet id or an entry the caller gets the shared empty
// set.
const data::condition_set_t* valet_unit_t::own_passives() {
  data::status_t* status = data::status_object();
  const data::status_entry_t* entry = status && valet_id != 0 ? status->find_entry(valet_id) : nullptr;
  return entry ? &entry->passives : &empty_own_set();
}

void valet_unit_t::refresh() {
  // Dropped before the base class refreshes, so that a call back from there cannot meet old
  // values.
  shared_cache_.reset();
  speed_cache_ = 0;
  npc_unit_t::refresh();
}

int32_t valet_unit_t::display_level() { return base_level(); }

const data::valet_t* valet_unit_t::valet_record() { return data::find_valet(valet_id); }

// ---- The party chain ----

std::shared_ptr<unit_t> valet_unit_t::previous(bool player_needs_hp, bool need_hp) {
  // The battle knows the chain's order; a unit without one has no neighbours.
  return owner ? owner->previous_in_chain(*this, player_needs_hp, need_hp) : nullptr;
}

std::shared_ptr<unit_t> valet_unit_t::next(bool alive_only) {
  return owner ? owner->next_in_chain(*this, alive_only) : nullptr;
}

has_unit_chain_t::chain_t valet_unit_t::chain() { return party_chain(*this); }

// Read at each call, whereas speed() keeps its configured value in the unit.
int32_t valet_max_tp() { return config_int(kValetMaxTpConfig, kValetMaxTpDefault); }

}  // namespace plovik::battle::unit
