// The passive filters of a non-player use's candidates: the health band
// (117), the passive and state conditions (87, 122), the follow rule and the
// side-count chance (118).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/npc_use/npc_use_state.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {

namespace {

// Thins out s.candidates according to the unit's passives. filter_by_passives runs five filters
// over the same list, and each can only remove skills, so a later filter sees what the earlier
// ones left. The rule filters first collect ids in a set and remove them together through
// remove_set, which also consults the tracked skills in the log. Random outcomes come from
// s.filter_draws, and those of the state rule are remembered in the log's scratch map.
constexpr int32_t kHealthBandKind = 117;
constexpr int32_t kPassiveRuleKind = 87;
constexpr int32_t kStateRuleKind = 122;
constexpr int32_t kSideCountKind = 118;
constexpr double kTenThousandths = 10000.0;

// Removes the set's skills, or with a tracking entry only those also tracked.
void remove_set(npc_use_state_t& s, const std::set<int32_t>& removal, bool tracking) {
  // The mark is set even when the removal set is empty.
  if (tracking) s.log.tracking = 1;
  for (const int32_t id : removal)
    if (!tracking || s.log.tracked.count(id)) drop_skill(s.candidates, id);
}

void filter_health_band(npc_use_state_t& s) {
  if (!s.unit.has_passive(kHealthBandKind)) return;
  const double maximum = s.unit.max_hp();
  // Health above the maximum counts as full. A maximum of 0 or less gives ratio 0, which fails a
  // band starting at 0 because the lower bound is exclusive.
  const double ratio = maximum > 0.0 ? std::min(s.unit.hp(), maximum) / maximum : 0.0;
  // The lower bound is excluded and the upper included: a band of 0.25 to 0.5 admits 0.5 but not
  // 0.25, so adjoining bands do not overlap. A skill named by several entries must satisfy all of
  // them.
  for (const data::passive_record_t& entry : s.unit.passives_of(kHealthBandKind))
    if (!(entry.first_amount() < ratio && ratio <= entry.second_amount()))
      drop_skill(s.candidates, entry.target());
}

// Entry: passive id (+16), skill id, selector, tracking flag.
void filter_passive_rule(npc_use_state_t& s) {
  if (!s.unit.has_passive(kPassiveRuleKind)) return;
  std::set<int32_t> removal;
  bool tracking = false;
  for (const data::passive_record_t& entry : s.unit.passives_of(kPassiveRuleKind)) {
    const bool held = s.unit.has_own_entry(entry.target());
    // A set selector removes the skill while the passive is held, a clear one while it is missing.
    if (entry.value(1) ? held : !held) removal.insert(entry.value(0));
    // One flagged entry switches the whole set to tracking, including ids collected from unflagged
    // entries.
    if (entry.value(2)) tracking = true;
  }
  remove_set(s, removal, tracking);
}

bool state_flag(npc_use_state_t& s, bool selector) {
  // Allies read the second byte, others the lowest. For 0x0002 an ally gets false, and another
  // unit gets true without the selector but false with it, as bit 0 is clear.
  const uint32_t value = s.log.decision_value;
  if (ally_flags(s.unit)) return ((value >> 8) & 0xFF) != 0;
  return selector ? (value & 0x01) != 0 : (value & 0xFF) != 0;
}

// Entry: skill id (+16), tracking flag, selector, chance (+32).
void filter_state_rule(npc_use_state_t& s) {
  if (!s.unit.has_passive(kStateRuleKind)) return;
  std::set<int32_t> removal;
  bool tracking = false;
  for (const data::passive_record_t& entry : s.unit.passives_of(kStateRuleKind)) {
    const int32_t id = entry.target();
    // Read before the state is tested, so an entry that removes nothing still turns tracking on.
    if (entry.value(0)) tracking = true;
    if (!state_flag(s, entry.value(1) != 0)) {
      // The state does not hold, so the skill goes without a roll and nothing is cached.
      removal.insert(id);
      continue;
    }
    if (!(entry.first_amount() > 0.0f)) continue;
    // One outcome per skill for the rest of the turn.
    auto cached = s.log.scratch.find(id);
    // The cache is keyed by skill alone: if two entries name one skill with chances 0.2 and 0.9,
    // the first roll decides for both, and the second draws nothing.
    if (cached == s.log.scratch.end())
      cached =
          s.log.scratch.emplace(id, Xorshift::chance(entry.first_amount(), s.filter_draws) ? 1 : 0).first;
    // The chance is that of losing the skill, not of keeping it.
    if (cached->second) removal.insert(id);
  }
  remove_set(s, removal, tracking);
}

// Valets beside a target that follows leave out what the follow rule bars: attacks.
void filter_follow_rule(npc_use_state_t& s) {
  if (!(ally_flags(s.unit) & 0x02) || !s.target.follow_marked()) return;
  s.candidates.erase(std::remove_if(s.candidates.begin(), s.candidates.end(),
                                    [](const npc_candidate_t& c) { return c.skill && c.skill.type() == 2; }),
                     s.candidates.end());
}

int32_t own_side_count(npc_use_state_t& s) {
  if (!s.unit.owner) return 0;
  // The side is taken from the unit's own foe flags. The unit itself is not left out of the count
  // below.
  const bool hostile = foe_flags(s.unit) != 0;
  int32_t count = 0;
  for (const auto& [id, other] : s.unit.owner->units) {
    if (!other || (race_flags(*other) & kNotCountedOnSide)) continue;
    if (hostile ? foe_flags(*other) != 0 : ally_flags(*other) != 0) ++count;
  }
  return count;
}

template <class T>
T entry_field(const data::passive_record_t& entry, size_t offset) {
  T value{};
  // Copying the bytes reads the field at any offset without relying on its alignment.
  std::memcpy(&value, entry.data() + offset, sizeof value);
  return value;
}

// Entry: skill id (+16); distance factors at +20 and +22 and count factors at
// +24 to +30 (16-bit, ten-thousandths); count factors for 5 to 8 as floats from +32.
double side_count_chance(const data::passive_record_t& entry, int32_t distance, int32_t count) {
  double a = 1.0;
  if (distance <= 1)
    a = entry_field<int16_t>(entry, 20) / kTenThousandths;
  else if (distance == 2)
    a = entry_field<int16_t>(entry, 22) / kTenThousandths;
  // A count of 0, as given without an owner, reads the factor for 1, and more than 8 reads that
  // for 8. Count 3 reads offset 28, count 6 offset 36. From distance 3 on the distance factor
  // stays 1.0; at distance 1 a stored 5000 gives 0.5, and with a count factor of 0.4 the chance is
  // 0.2.
  const int32_t n = std::clamp(count, 1, 8);
  const double b = n <= 4 ? entry_field<int16_t>(entry, 24 + 2 * static_cast<size_t>(n - 1)) / kTenThousandths
                          : entry_field<float>(entry, 32 + 4 * static_cast<size_t>(n - 5));
  return a * b;
}

void filter_side_count(npc_use_state_t& s) {
  if (!s.unit.has_passive(kSideCountKind)) return;
  const auto entries = s.unit.passives_of(kSideCountKind);
  const bool names_one = std::any_of(entries.begin(), entries.end(), [&](const data::passive_record_t& e) {
    return has_skill(s.candidates, e.target());
  });
  // Without a named candidate there is no roll, and the distance and side count are not worked
  // out.
  if (!names_one) return;
  const int32_t distance = manhattan_distance(s.unit.area(), s.target.area());
  const int32_t count = own_side_count(s);
  for (const data::passive_record_t& entry : entries) {
    const int32_t id = entry.target();
    // Tested again for each entry because an earlier one may have removed the skill. After a
    // success only that skill is left, so entries naming others are skipped without a draw.
    if (!has_skill(s.candidates, id)) continue;
    if (Xorshift::chance(side_count_chance(entry, distance, count), s.filter_draws)) {
      s.candidates.erase(std::remove_if(s.candidates.begin(), s.candidates.end(),
                                        [id](const npc_candidate_t& c) { return c.id != id; }),
                         s.candidates.end());
    } else {
      // The has_skill test above guarantees a match, so the iterator can be erased without
      // comparing it to the end.
      const auto first = std::find_if(s.candidates.begin(), s.candidates.end(),
                                      [id](const npc_candidate_t& c) { return c.id == id; });
      s.candidates.erase(first);
    }
  }
}

}  // namespace

void filter_by_passives(npc_use_state_t& s) {
  filter_health_band(s);
  filter_passive_rule(s);
  filter_state_rule(s);
  filter_follow_rule(s);
  // Runs last so that it rolls only for skills the other filters kept; moved earlier, it could
  // reduce the list to a skill that they then remove.
  filter_side_count(s);
}

}  // namespace plovik::battle::logic
