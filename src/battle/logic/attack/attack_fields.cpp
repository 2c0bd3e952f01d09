/*
 * Answers the questions the attack rules ask about units, rows and conditions, from record bytes,
 * side flags and the unit's live state. Most answers are plain reads; fetching a decision log is
 * the exception, since it makes sure the log exists first.
 */
#include "battle/logic/attack/attack_fields.h"

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "data/tables.h"

namespace plovik::battle::logic {

data::unit_record_t race_of(unit::unit_t& unit) { return unit.race; }

int32_t rank_of(unit::unit_t& unit) {
  // The boss bit is tested first because a boss has foe flags too. The result also picks a
  // passive's rate by rank, so it has to stay within 0 to 2.
  const uint8_t foe = foe_flags(unit);
  return (foe & 0x02) ? 2 : foe != 0 ? 1 : 0;
}

bool own_class(data::skill_record_t row, unit::unit_t& user) {
  const uint8_t bit = class_swap_record(user.race) ? 0x02 : 0x01;
  return row_param_byte(row, 0) & bit;
}

bool is_npc(unit::unit_t& unit) { return !unit.is_player() && dynamic_cast<unit::npc_unit_t*>(&unit); }

ai_t* npc_log(unit::unit_t& unit) {
  if (!is_npc(unit)) return nullptr;
  // Called for its effect: it fills the `ai_log` that the next line reads.
  unit::decision_log_of(unit);
  return unit.ai_log.get();
}

uint32_t side_word(unit::unit_t& unit) { return uint32_t{ally_flags(unit)} | uint32_t{foe_flags(unit)} << 8; }

bool is_bad_condition(int32_t condition_id) {
  const data::condition_record_t record = data::find_condition_record(condition_id);
  return record && (field_at<uint8_t>(record, 42) & 0x08);
}

bool has_any_condition(unit::unit_t& unit) {
  const data::condition_set_t* own = unit.own_passives();
  if (!own) return false;
  // The set can also hold entries with condition id 0, which do not count as conditions.
  for (const auto& entry : *own)
    if (entry.second.condition_id != 0) return true;
  return false;
}

bool has_grapple_partner(unit::unit_t& unit) {
  // A unit that holds another is judged by that hold alone; `hugged_by` is looked at when it holds
  // nobody. An expired partner counts as none.
  if (unit.hug) return !unit.hug->held.expired();
  const std::shared_ptr<unit::hug_t> hug = unit.hugged_by.lock();
  return hug && !hug->holder.expired();
}

}  // namespace plovik::battle::logic
