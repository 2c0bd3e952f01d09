// Skill usability: fitness, kind-25 seals, the row's own conditions and costs.
#include "battle/logic/usability/skill_usability.h"

#include <cmath>

#include "battle/mode/battle_mode.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/queries.h"

namespace plovik::battle::unit {
namespace skill_usability_local {

// Answers whether a unit may act, use items or use a given skill row, without changing anything.
// Each question combines the unit's incapacity, the OR of its kind-25 seal words and, for a row,
// the row's own flag bits. skill_not_sealed is the shared gate for rows; can_use_skill and
// can_use_skill_dp run it first and then compare the cost with the player's MP or DP.
constexpr int32_t kSealKind = 25;
constexpr int32_t kKind40 = 40;
constexpr int32_t kIncapacityKind = 54;
constexpr int32_t kFirstIncapacityEntry = 0x24000004;
constexpr int32_t kSecondIncapacityEntry = 0x24000002;
// The cost that takes all remaining MP.
constexpr int8_t kAllMp = 127;
// The battle settings' flag: skills cost nothing.
constexpr uint8_t kFreeCostFlag = 0x02;

// Flag bytes of a skill row, as indexes from +76.
constexpr int kByte78 = 2;
constexpr int kByte80 = 4;
constexpr int kByte81 = 5;
constexpr int kByte82 = 6;
constexpr int kByte83 = 7;

// The OR of the seal words of every kind-25 passive; none: `any` false.
struct seals_t {
  bool any = false;
  uint32_t flags = 0;
};

seals_t seals_of(unit_t& unit) {
  seals_t seals;
  unit.for_each_passive(kSealKind, [&](data::passive_record_t row) {
    seals.any = true;
    seals.flags |= static_cast<uint32_t>(row.target());
    return false;
  });
  return seals;
}

// Matches by condition id under any kind; a unit without a set of its own has no entry.
bool has_own_entry(unit_t& unit, int32_t id) {
  const data::condition_set_t* own = unit.own_passives();
  if (!own) return false;
  for (const auto& [kind, entry] : *own)
    if (entry.condition_id == id) return true;
  return false;
}

// Which seal bits close the row: each seal class against its row bit.
bool row_sealed(uint32_t flags, data::skill_record_t skill) {
  struct class_t {
    uint32_t seal;
    int byte;
    uint8_t bit;
  };
  static constexpr class_t kClasses[] = {{seal::kRow80Bit7, kByte80, 0x80},
                                         {seal::kRow81Bit0, kByte81, 0x01},
                                         {seal::kRow81Bit3, kByte81, 0x08},
                                         {seal::kRow81Bit2, kByte81, 0x04}};
  for (const class_t& c : kClasses)
    if ((flags & c.seal) && (skill.flags(c.byte) & c.bit)) return true;
  if ((flags & seal::kHarmful) && data::is_harmful_skill(skill)) return true;
  return (flags & seal::kEffectOne) && skill.type() == 1;
}

// The whole HP, 0 when dead: compared as doubles, so a huge or NaN value
// never goes through an integer conversion.
double whole_hp(double hp) { return hp < 1.0 ? 0.0 : std::trunc(hp); }

bool free_cost(const unit_t& unit) {
  const battle_t* battle = unit.owner;
  return battle && battle->difficulty && (battle->difficulty.flag_byte() & kFreeCostFlag);
}

}  // namespace skill_usability_local
using namespace skill_usability_local;

// Idle means neither holding another unit nor being held by one.
bool is_idle(const unit_t& unit) { return !unit.hug && unit.hugged_by.expired(); }

// Returns 0 for a fit unit and 1 for the race flag, which takes precedence. A kind-54 passive
// gives 2, plus 1 for the first entry and 2 for the second, so both together give 5.
int32_t incapacity(unit_t& unit) {
  if (unit.race_flag()) return 1;
  if (!unit.has_passive(kIncapacityKind)) return 0;
  const bool first = has_own_entry(unit, kFirstIncapacityEntry);
  const bool second = has_own_entry(unit, kSecondIncapacityEntry);
  return 2 + (first ? 1 : 0) + (second ? 2 : 0);
}

bool can_act(unit_t& unit) {
  if (unit.race_flag() || incapacity(unit) != 0) return false;
  if (seals_of(unit).flags & seal::kAct) return false;
  return is_idle(unit);
}

bool can_use_any_skill(unit_t& unit) {
  if (incapacity(unit) != 0) return false;
  // Only the full set of kAllSkills bits closes every skill; a partial set is left to row_sealed,
  // which judges row by row.
  return (seals_of(unit).flags & seal::kAllSkills) != seal::kAllSkills;
}

// Incapacity codes 1 to 5 pass through unchanged, which leaves 6 free to mean sealed. It needs
// every act and skill bit at once.
int32_t all_sealed_code(unit_t& unit) {
  if (const int32_t code = incapacity(unit)) return code;
  constexpr uint32_t kEverything = seal::kAct | seal::kAllSkills;
  return (seals_of(unit).flags & kEverything) == kEverything ? 6 : 0;
}

bool can_use_items(unit_t& unit) { return !(seals_of(unit).flags & seal::kItems); }

bool skill_not_sealed(unit_t& unit, data::skill_record_t skill) {
  // The null test must come first, as the checks below read the row's flag bytes.
  if (!skill || !can_use_any_skill(unit)) return false;
  const seals_t seals = seals_of(unit);
  if (seals.any && row_sealed(seals.flags, skill)) return false;
  const bool needs_40 = skill.flags(kByte81) & 0x80;
  const bool forbids_40 = skill.flags(kByte82) & 0x01;
  if (needs_40 || forbids_40) {
    // With the kind-40 passive only the forbidding bit matters, without it only the needing bit. A
    // row with both bits is refused either way.
    if (unit.has_passive(kKind40) ? forbids_40 : needs_40) return false;
  }
  if ((skill.flags(kByte83) & 0x04) && !is_idle(unit)) return false;
  // Both sides drop their fractions: 99.7 of 100 counts as 99 and is refused, while 100.2 of 100.9
  // counts as full.
  if ((skill.flags(kByte78) & 0x40) && whole_hp(unit.hp()) < std::trunc(unit.max_hp())) return false;
  return true;
}

bool can_use_skill(unit_t& unit, data::skill_record_t skill) {
  if (!skill_not_sealed(unit, skill)) return false;
  if (free_cost(unit)) return true;
  const int32_t mp = player_mp();
  // An all-MP row costs what is left but at least 1, so it passes with 30 MP and fails with 0.
  const int32_t cost = skill.count() == kAllMp ? (mp >= 1 ? mp : 1) : skill.count();
  return mp >= cost;
}

bool can_use_skill_dp(unit_t& unit, data::skill_record_t skill) {
  if (!skill_not_sealed(unit, skill)) return false;
  const int32_t cost = skill.level_value();
  // A zero cost passes whatever the DP. The free-cost setting is not consulted here, unlike in
  // can_use_skill.
  return cost == 0 || player_dp_raw() >= cost;
}

}  // namespace plovik::battle::unit
