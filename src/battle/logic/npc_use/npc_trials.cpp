// The candidate trials of a non-player use: which candidate comes next, its
// acceptance draw and whether it may be used at all.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "battle/logic/follow/follow.h"
#include "battle/logic/npc_use/npc_use_state.h"
#include "battle/logic/usability/skill_usability.h"
#include "battle/logic/use/participant.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/random.h"

namespace plovik::battle::logic {

namespace {

constexpr int32_t kBoostKind = 103;
constexpr int32_t kRowFactorKind = 93;
constexpr int32_t kAttackType = 2;
constexpr int32_t kRepairType = 3;
constexpr uint8_t kDoublesWhenBusy = 0x10;  // byte 83 bit 4

bool plain_with(const npc_candidate_t& c, uint8_t bit) {
  return (skill_byte(c, 80) & bit) && !(skill_byte(c, 80) & kFullPattern) &&
         !(skill_byte(c, 76) & kSpecial76);
}

// The index of the next candidate to try, or the list's size for none.
size_t next_candidate(const npc_use_state_t& s) {
  const auto& list = s.candidates;
  auto first = [&](auto pred) {
    return static_cast<size_t>(std::find_if(list.begin(), list.end(), pred) - list.begin());
  };
  // The opening skill goes first while it is left.
  if (s.preferred != 0) {
    const size_t opening = first([&s](const npc_candidate_t& c) { return c.id == s.preferred; });
    if (opening != list.size()) return opening;
  }
  if (s.blind)
    return first([](const npc_candidate_t& c) {
      return plain_with(c, kAimsAtUnit) && c.skill && c.skill.type() == kAttackType;
    });
  const size_t area = first([](const npc_candidate_t& c) { return plain_with(c, kAimsAtArea); });
  if (area != list.size()) return area;
  return first([](const npc_candidate_t& c) { return plain_with(c, kAimsAtUnit); });
}

// The kind-93 factor of the skill: the product of the entries that name it,
// for a skill with an attack or repair row.
double row_factor(unit::unit_t& unit, const npc_candidate_t& c) {
  if (!unit.has_passive(kRowFactorKind)) return 1.0;
  const auto rows = skill_rows(c.record);
  const bool weighed = std::any_of(rows.begin(), rows.end(), [](data::skill_record_t row) {
    return row.type() == kAttackType || row.type() == kRepairType;
  });
  if (!weighed) return 1.0;
  double factor = 1.0;
  for (const data::passive_record_t& entry : unit.passives_of(kRowFactorKind))
    if (entry.target() == c.id) factor *= entry.first_amount();
  return factor;
}

double acceptance_chance(npc_use_state_t& s, const npc_candidate_t& c) {
  double chance = c.weight / 100.0;
  for (const data::passive_record_t& entry : s.unit.passives_of(kBoostKind))
    if (entry.target() == c.id) chance += entry.first_amount();
  const int32_t turn = s.unit.owner ? s.unit.owner->turn : 0;
  if ((s.unit.type & kStubbornBit) && turn <= kOpeningTurns && s.unit.extra_action_state() != 0 &&
      ai_flag(s.unit) != 0)
    chance = std::min(chance + 0.25, std::max(chance, 0.75));
  if (incapacity(s.unit) != 0 && (skill_byte(c, 83) & kDoublesWhenBusy)) chance *= 2.0;
  return chance * row_factor(s.unit, c);
}

bool usable(npc_use_state_t& s, const npc_candidate_t& c) {
  if (!c.skill) return false;
  if (s.request.active()) {
    const participant_t self(std::static_pointer_cast<unit::unit_t>(s.unit.weak_from_this().lock()));
    if (!s.request.row_allowed(self, c.skill)) return false;
  }
  if (!skill_not_sealed(s.unit, c.skill)) return false;
  return !s.blind || c.skill.type() == kAttackType;
}

}  // namespace

bool run_trials(npc_use_state_t& s) {
  // Each pass removes a candidate or ends: the list's length caps the loop.
  for (size_t pass = 0, cap = s.candidates.size(); pass <= cap && !s.candidates.empty(); ++pass) {
    const size_t index = next_candidate(s);
    if (index >= s.candidates.size()) return false;
    const npc_candidate_t candidate = s.candidates[index];
    s.candidates.erase(s.candidates.begin() + static_cast<std::ptrdiff_t>(index));
    if (candidate.id != s.preferred && !Xorshift::chance(acceptance_chance(s, candidate), s.accept_draws))
      continue;
    if (!usable(s, candidate)) continue;
    if (aim_candidate(s, candidate)) {
      s.chosen = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace plovik::battle::logic
