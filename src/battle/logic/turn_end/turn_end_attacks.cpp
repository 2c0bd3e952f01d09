// The attacks of the turn-end effects: a held unit's periodic squeeze by its
// holder, and the harmful zones lying under a unit.
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/attack/attack.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/logic/use/participant.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/queries.h"
#include "data/records.h"

namespace plovik::battle::logic {
namespace {

// The effect code of an attack row, and the record (and effect row) of the
// harmful zone.
constexpr int32_t kAttackCode = 2;
constexpr int32_t kZoneRecord = 1014;

std::shared_ptr<unit::unit_t> shared_unit(unit::unit_t& unit) {
  return std::static_pointer_cast<unit::unit_t>(unit.weak_from_this().lock());
}

data::skill_record_t attack_row(int32_t id) {
  const data::skill_record_t row = data::find_skill_record(id);
  return row && row.id() == id && row.type() == kAttackCode ? row : data::skill_record_t{};
}

// The unit that squeezes a held unit: its holder while both stand, else the
// unit itself.
std::shared_ptr<unit::unit_t> periodic_attacker(unit::unit_t& unit) {
  if (const std::shared_ptr<unit::hug_t> hug = unit.hugged_by.lock())
    if (std::shared_ptr<unit::unit_t> holder = hug->holder.lock()) return holder;
  return shared_unit(unit);
}

std::optional<double> periodic_attack(unit::unit_t& unit, int32_t row_id) {
  const data::skill_record_t row = attack_row(row_id);
  const std::shared_ptr<unit::unit_t> self = shared_unit(unit);
  if (!row || !self) return std::nullopt;
  participant_t user(periodic_attacker(unit));
  participant_t target(self);
  return attack_outside_use(user, target, row);
}

// Every zone object on the unit's cell hits it once, as the zone's own row.
std::vector<double> zone_attacks(unit::unit_t& unit) {
  std::vector<double> hits;
  system_t::implement_t* battle = unit.owner;
  const std::shared_ptr<unit::unit_t> self = shared_unit(unit);
  const data::skill_record_t row = attack_row(kZoneRecord);
  if (!battle || !self || !row) return hits;
  for (const auto& object : battle->lowers.objects_at(cell_of(unit))) {
    if (!object || object->race_id() != kZoneRecord) continue;
    participant_t user(self);
    participant_t target(self);
    if (const std::optional<double> amount = attack_outside_use(user, target, row, object->race))
      hits.push_back(*amount);
  }
  return hits;
}

}  // namespace

void register_turn_end_attacks() {
  turn_end_hooks().periodic_attack = &periodic_attack;
  turn_end_hooks().zone_attacks = &zone_attacks;
}

}  // namespace plovik::battle::logic
