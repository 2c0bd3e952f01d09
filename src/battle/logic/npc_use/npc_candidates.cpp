// The candidate skills of a non-player use: the skill list, the opening
// skill, the reach test and the expanded families.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "battle/logic/helpers/skill_filters.h"
#include "battle/logic/npc_use/npc_use_state.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/participant.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/tables.h"

namespace plovik::battle::logic {

namespace {

// Builds and reshapes the list of skills a unit may use, held in the shared state.
// gather_candidates has to run first, as it fills both the candidates and the reach radius.
// choose_opening then looks for its skill among those candidates and may set s.preferred.
// reach_allows reads the radius and the preferred skill, so it belongs after both. expand_families
// swaps one family entry for its members.
constexpr int32_t kOpeningKind = 98;
constexpr int32_t kFamilyType = 40;
constexpr int32_t kFamilySize = 4;
constexpr int32_t kUnsetId = INT32_MIN;

// A unit without an owner counts as being on turn 0, so the opening's turn limit does not exclude
// it.
int32_t battle_turn(const unit::unit_t& unit) { return unit.owner ? unit.owner->turn : 0; }

bool enemy_in_radius(unit::unit_t& unit, int32_t radius) {
  if (!unit.owner) return false;
  for (const auto& [id, other] : unit.owner->units) {
    // Only other foes with at least 1.0 hp count; one at 0.5 is passed over.
    if (!other || other.get() == &unit || other->hp() < 1.0 || !foe_flags(*other) || other->race_flag())
      continue;
    if (within_distance(radius, unit, other->area())) return true;
  }
  return false;
}

}  // namespace

npc_candidate_t make_candidate(int32_t id, float weight) {
  npc_candidate_t c{id, weight, first_row_of(id), data::find_skill_record(id)};
  // Each record stands in for the other when one lookup finds nothing. With neither found both
  // stay empty, which is why users of a candidate test them first.
  if (!c.skill) c.skill = c.record;
  if (!c.record) c.record = c.skill;
  return c;
}

bool drop_skill(npc_candidates_t& list, int32_t id) {
  const auto gone =
      std::remove_if(list.begin(), list.end(), [id](const npc_candidate_t& c) { return c.id == id; });
  // Compared before the erase, which invalidates the iterator.
  const bool any = gone != list.end();
  list.erase(gone, list.end());
  return any;
}

bool has_skill(const npc_candidates_t& list, int32_t id) {
  return std::any_of(list.begin(), list.end(), [id](const npc_candidate_t& c) { return c.id == id; });
}

void gather_candidates(npc_use_state_t& s) {
  const unit::skill_list_t& list = s.unit.skill_list();
  s.reach_radius = list.reach;
  // Stays null without an active request, and the loop below then lets every grant through.
  std::unique_ptr<participant_t> self;
  if (s.request.active()) {
    self = std::make_unique<participant_t>(
        std::static_pointer_cast<unit::unit_t>(s.unit.weak_from_this().lock()));
  }
  s.candidates.reserve(list.list.size());
  for (const data::master_grant_t& grant : list.list) {
    const npc_candidate_t c = make_candidate(grant.entry.skill(), grant.entry.factor());
    if (self && !s.request.row_allowed(*self, c.skill)) continue;
    s.candidates.push_back(c);
  }
}

void choose_opening(npc_use_state_t& s) {
  if (battle_turn(s.unit) >= kOpeningTurns || !s.unit.has_passive(kOpeningKind)) return;
  // A copy of the stream: the roll does not advance the one in the log.
  Xorshift::xorshift_t<64> draws = s.log.stream3;
  bool drawn = false;
  double draw = 0.0;
  for (const data::passive_record_t& entry : s.unit.passives_of(kOpeningKind)) {
    if (!has_skill(s.candidates, entry.target())) continue;
    const double chance = entry.first_amount();
    if (chance < 1.0) {
      // One draw serves all entries, made only when a chance below 1 is met. With chances 0.3 and
      // 0.6 a draw of 0.5 fails the first and picks the second, so the second wins on 0.3 to 0.6
      // only.
      if (!drawn) draw = draws.next_real();
      drawn = true;
      if (!(chance > draw)) continue;
    }
    s.preferred = entry.target();
    return;
  }
}

bool reach_allows(npc_use_state_t& s) {
  // A radius of INT_MAX means no limit, and an opening skill already chosen skips the distance
  // test.
  if ((race_flags(s.unit) & kActsWithoutReach) || s.reach_radius == INT_MAX || s.preferred != 0) return true;
  // These units are measured against any living foe in the radius, not against s.target.
  if (ally_flags(s.unit) & 0x02) return enemy_in_radius(s.unit, s.reach_radius);
  // The battle system gives no consent of its own: a target out of reach ends the attempt.
  return within_distance(s.reach_radius, s.unit, s.target.area());
}

void expand_families(npc_use_state_t& s) {
  if (!(race_flags(s.unit) & kExpandsFamilies)) return;
  const auto family = std::find_if(s.candidates.begin(), s.candidates.end(), [](const npc_candidate_t& c) {
    return c.skill && c.skill.type() == kFamilyType;
  });
  // Only the first family in the list is expanded; a member that is itself a family stays as it
  // is.
  if (family == s.candidates.end()) return;
  const npc_candidate_t head = *family;
  npc_candidates_t members;
  for (int i = 0; i < kFamilySize; ++i) {
    const int32_t id = head.skill.int_param(i);
    if (id == 0 || id == kUnsetId) continue;
    // The slot's weight is scaled by the family's: 0.5 under a family weight of 2.0 becomes 1.0.
    float weight = head.skill.real_param(i);
    // A family without a weight of its own leaves its members' weights.
    if (!std::isnan(head.weight)) weight *= head.weight;
    members.push_back(make_candidate(id, weight));
  }
  // The members take the family's own place, keeping the list order. If all four slots are unset,
  // the family simply disappears.
  const auto at = s.candidates.erase(family);
  s.candidates.insert(at, members.begin(), members.end());
}

}  // namespace plovik::battle::logic
